// vorla-render's command line.
#pragma once

#include "FactoryPresets.h"

#include <juce_core/juce_core.h>

namespace VorlaRender
{
/** What the command line asks for. */
struct Options
{
    juce::File input, output, plugin, stateIn, stateOut, plot, presetFolder;
    juce::StringArray settings;
    const FactoryPresets::Preset* preset = nullptr;
    int block = 512;
    bool list = false, listPresets = false;
};

/** Reads the arguments (without the program's name); prints help or the version and exits when
    asked, and fails on anything it cannot use. */
Options parse (const juce::StringArray& args);
} // namespace VorlaRender
