// vorla-render's audio files: the input checked and opened, filtered through the plug-in into the
// output, with the levels measured on the way.
#pragma once

#include "InputCheck.h"
#include "Options.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace VorlaRender
{
/** Peak and RMS of everything added. */
struct Levels
{
    float peak = 0.0f;
    double sumSquares = 0.0;
    juce::int64 count = 0;

    void add (const juce::AudioBuffer<float>& buffer, int n);
    /** "peak -3.1 dBFS, RMS -18.0 dBFS". */
    juce::String describe() const;
};

/** An input file Vorla can filter, and the format its output is written in (the input's). */
struct Input
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioFormat* format = nullptr;
    int channels = 0;
    double rate = 0.0;
    /** What the header claims and what the file holds: only what it holds is rendered. */
    Extent extent;

    /** "header says 2.00 s, the file holds 1.00 s: rendered 1.00 s" where the file is short of
        its header, else empty. */
    juce::String shortfall() const;
};

/** Opens the options' input, refusing a file Vorla cannot filter and an output that would
    overwrite it or name another format. */
Input openInput (juce::AudioFormatManager& formats, const Options& o);

/** Filters the whole input through `plugin` into the options' output, written through a
    temporary file; `in` and `out` measure the levels. Fails, writing nothing, on samples that are
    not numbers. */
void filterFile (Input& input, juce::AudioPluginInstance& plugin, const Options& o, Levels& in, Levels& out);
} // namespace VorlaRender
