// What an input audio file really holds, read from its bytes rather than believed from its header:
// audio cut short, a header that cannot be true, a FLAC frame that does not decode, samples that
// are not numbers.
#pragma once

#include "Failure.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace VorlaRender
{
/** How many frames a file's header claims, and how many its bytes hold. */
struct Extent
{
    juce::int64 claimed = 0;
    juce::int64 held = 0;
};

/** Fails, naming `name`, where a WAV's or AIFF's header claims what cannot be true: a chunk
    running past the end of the file (JUCE's readers would allocate what it claims), or audio data
    running past the end of its own container as well. Any other file passes. Call it before a
    reader parses the header. */
void checkHeader (juce::InputStream& stream, const juce::String& name);

/** Checks the file that `reader` was opened on, read again through `stream`, and returns what it
    holds. Fails, naming `name`, where the header cannot be true (audio data running past its own
    container and the file) or the audio is damaged (a FLAC frame that does not decode, lost sync,
    a checksum that does not match). */
Extent checkExtent (juce::InputStream& stream, const juce::AudioFormatReader& reader, const juce::String& name);

/** `frames` at `rate` as seconds with two decimals ("1.00 s"). */
juce::String seconds (juce::int64 frames, double rate);

/** Counts the samples that are not finite numbers (NaN, Inf) and remembers the first. */
struct NonFiniteSamples
{
    juce::int64 count = 0;
    juce::int64 firstFrame = -1;
    int firstChannel = 0;

    /** Looks at the first `n` frames of `buffer`, which start at frame `position` of the file. */
    void add (const juce::AudioBuffer<float>& buffer, int n, juce::int64 position) noexcept;
};
} // namespace VorlaRender
