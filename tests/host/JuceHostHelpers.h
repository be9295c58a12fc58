// The built bundle loaded through JUCE's own VST3 hosting, as a JUCE-based DAW loads it.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace vorla::test
{
inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate = 48000.0, int blockSize = 512)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, VORLA_PLUGIN_BUNDLE);

    if (types.size() != 1)
    {
        ADD_FAILURE() << "expected one plug-in in " << VORLA_PLUGIN_BUNDLE << ", found " << types.size();
        return {};
    }

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

inline juce::AudioProcessorParameter* find (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (100) == name)
            return p;

    ADD_FAILURE() << "no parameter " << name;
    return nullptr;
}
} // namespace vorla::test
