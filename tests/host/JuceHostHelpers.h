// The built bundles loaded through JUCE's own VST3 and LV2 hosting, as a JUCE-based DAW loads them.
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

#ifdef VORLA_LV2_BUNDLE
/** JUCE's LV2 hosting, with the build's bundle loaded; instances may not outlive it. */
inline juce::LV2PluginFormat& lv2Format()
{
    static juce::LV2PluginFormat format;
    static const bool loaded = []
    {
        const auto folder = juce::File (VORLA_LV2_BUNDLE).getParentDirectory().getFullPathName();
        format.searchPathsForPlugins (juce::FileSearchPath (folder), false, false);
        return true;
    }();
    juce::ignoreUnused (loaded);
    return format;
}

inline std::unique_ptr<juce::AudioPluginInstance> loadLv2Plugin (double sampleRate = 48000.0, int blockSize = 512)
{
    // JUCE's LV2 hosting always reads the system folders first, and lilv keeps the first bundle
    // with a URI, so an installed copy would be tested instead of the build's.
    for (const auto* folder : { "/usr/lib/lv2", "/usr/local/lib/lv2", "/usr/lib64/lv2", "/usr/local/lib64/lv2" })
    {
        if (juce::File (folder).getChildFile ("Vorla.lv2").exists())
        {
            ADD_FAILURE() << folder << "/Vorla.lv2 is installed and would stand in for the build's bundle";
            return {};
        }
    }

    juce::OwnedArray<juce::PluginDescription> types;
    lv2Format().findAllTypesForFile (types, "urn:drex:vorla");

    if (types.size() != 1)
    {
        ADD_FAILURE() << "expected urn:drex:vorla beside " << VORLA_LV2_BUNDLE << ", found " << types.size();
        return {};
    }

    juce::String error;
    auto instance = lv2Format().createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}
#endif

inline juce::AudioProcessorParameter* find (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (100) == name)
            return p;

    ADD_FAILURE() << "no parameter " << name;
    return nullptr;
}
} // namespace vorla::test
