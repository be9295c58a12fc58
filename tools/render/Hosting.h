// The built Vorla.vst3 hosted for vorla-render: loading, settings, states and files.
#pragma once

#include "Failure.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/vst/ivstcomponent.h>

#include <functional>
#include <optional>

namespace VorlaRender
{
/** The bundle's plug-in, prepared for `channels` channels at `rate` in blocks of `block`. */
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, double rate, int block, int channels);
/** The plug-in's parameter with this ID, or nullptr. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& id);
/** The plug-in's own parameters: the 24 before the host's bypass and MIDI controllers. */
juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin);
/** Whether the parameter is an on/off switch. */
bool isSwitch (const juce::String& id);
/** A number as typed, with "k" for thousands ("2.5k"); empty when the text is anything else. */
std::optional<double> number (juce::String text);
/** Sets `ID=VALUE` through the plug-in's own text conversion, refusing what it cannot mean. */
void applySetting (juce::AudioPluginInstance& plugin, const juce::String& setting);
/** The plug-in's VST3 component. */
Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& plugin);
/** The state as the plug-in writes it into a DAW's project. */
juce::MemoryBlock componentState (juce::AudioPluginInstance& plugin);
/** Restores `bytes`, a state as a DAW keeps it; false, with nothing changed, when Vorla refuses it. */
bool restoreState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& bytes);
/** Lets an interrupt, a termination or a hang-up remove the temporary file being written before
    the program ends as the signal says (where the signal is not ignored). */
void removePartFilesOnSignals();
/** Writes `file` through a temporary file beside it, renamed when complete. */
void writeAtomically (const juce::File& file, const std::function<bool (const juce::File&)>& write);
void writeBytes (const juce::File& file, const void* data, size_t size);
} // namespace VorlaRender
