// vorla-render's factory presets: applied to the hosted plug-in, or written as .vstpreset files.
#pragma once

#include "FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace VorlaRender
{
/** Every parameter to its default, then the preset's values, as --set would set them. */
void applyPreset (juce::AudioPluginInstance& plugin, const FactoryPresets::Preset& preset);

/** Each factory preset as a .vstpreset file, from the plug-in itself: its class ID and its
    component and controller states as it writes them for a host. */
void writeVst3Presets (const juce::File& bundle, const juce::File& folder);
} // namespace VorlaRender
