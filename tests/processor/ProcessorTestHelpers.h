#pragma once

#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace vorla::test
{
inline juce::RangedAudioParameter& param (VorlaAudioProcessor& p, const juce::String& id)
{
    auto* parameter = p.parameters.getParameter (id);
    EXPECT_NE (parameter, nullptr) << id;
    return *parameter;
}

/** Sets a parameter from its plain value, as a host or the editor would. */
inline void setPlain (VorlaAudioProcessor& p, const juce::String& id, float plainValue)
{
    auto& parameter = param (p, id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
}

inline float plainValue (VorlaAudioProcessor& p, const juce::String& id)
{
    auto& parameter = param (p, id);
    return parameter.convertFrom0to1 (parameter.getValue());
}

/** Moves every parameter away from its default, so a restore has something to change. */
inline void moveEveryParameter (VorlaAudioProcessor& p)
{
    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue() > 0.5f ? 0.2f : 0.8f);
}

inline juce::MemoryBlock saveState (VorlaAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

inline juce::String xmlTextOf (const juce::MemoryBlock& blob)
{
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8,
                                   static_cast<int> (blob.getSize()) - 9);
}
} // namespace vorla::test
