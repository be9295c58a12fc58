#include "PluginEditor.h"
#include "PluginProcessor.h"

VorlaAudioProcessorEditor::VorlaAudioProcessorEditor (VorlaAudioProcessor& p)
    : AudioProcessorEditor (p), audioProcessor (p)
{
    setWantsKeyboardFocus (true);
    applyGuiSize();
}

VorlaAudioProcessorEditor::~VorlaAudioProcessorEditor() = default;

void VorlaAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2c2e33));
}

void VorlaAudioProcessorEditor::applyGuiSize()
{
    const float s = audioProcessor.guiSize.load();
    setSize (static_cast<int> (204.0f * s), static_cast<int> (379.0f * s));
}
