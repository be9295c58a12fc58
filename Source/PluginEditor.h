#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VorlaAudioProcessor;

/** The plug-in's editor: a 204x379 panel, shown at the processor's scale (1 or 1.5). */
class VorlaAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit VorlaAudioProcessorEditor (VorlaAudioProcessor&);
    ~VorlaAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;

    /** Sizes the editor from the processor's current guiSize. */
    void applyGuiSize();

private:
    VorlaAudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorlaAudioProcessorEditor)
};
