#pragma once

#include "KnobLabel.h"
#include "PanelLayout.h"
#include "PluginProcessor.h"
#include "Widgets.h"

#include <memory>

/** One band's controls in its column of the panel, each bound to the band's own parameter: its
    switch, its frequency, Q and level knobs with their value labels and, on the two outer bands,
    its shelf switch. */
class BandControls
{
public:
    /** Sits in `column` (0 "Low" to 3 "High") of the panel. */
    BandControls (const VorlaAudioProcessor::BandParameters& parameters, int column);

    /** Calls `f` with every widget of the group: switch, knobs, labels, then the shelf switch. */
    template <typename Function>
    void forEachWidget (Function&& f)
    {
        f (toggle);
        f (freq);
        f (q);
        f (gain);
        f (freqLabel);
        f (qLabel);
        f (gainLabel);

        if (shelf != nullptr)
            f (*shelf);
    }

    VLToggle toggle;
    VLKnob freq, q, gain;
    VLKnobLabel freqLabel, qLabel, gainLabel;
    std::unique_ptr<VLToggle> shelf;

private:
    BandControls (const VorlaAudioProcessor::BandParameters& parameters, int column, const juce::String& name);

    juce::ButtonParameterAttachment toggleAttachment;
    juce::SliderParameterAttachment freqAttachment, qAttachment, gainAttachment;
    juce::SliderParameterAttachment freqLabelAttachment, qLabelAttachment, gainLabelAttachment;
    std::unique_ptr<juce::ButtonParameterAttachment> shelfAttachment;

    JUCE_DECLARE_NON_COPYABLE (BandControls)
};

/** A cut filter's controls, bound to its parameters: its switch, its frequency knob with its
    value label, and its slope knob. */
class CutControls
{
public:
    /** Where the filter's controls sit and what they are called ("Hp" or "Lp"). */
    struct Layout
    {
        const char* suffix;
        const char* toggleName;
        PanelLayout::Point toggle, freqKnob, orderKnob;
        /** The column whose label slot, in the bottom row, shows the frequency. */
        int labelColumn;
    };

    static const Layout highPassLayout, lowPassLayout;

    CutControls (const VorlaAudioProcessor::CutParameters& parameters, const Layout& layout);

    /** Calls `f` with every widget of the group: switch, knobs, label. */
    template <typename Function>
    void forEachWidget (Function&& f)
    {
        f (toggle);
        f (freq);
        f (order);
        f (freqLabel);
    }

    VLToggle toggle;
    VLKnob freq, order;
    VLKnobLabel freqLabel;

private:
    juce::ButtonParameterAttachment toggleAttachment;
    juce::SliderParameterAttachment freqAttachment, orderAttachment, freqLabelAttachment;

    JUCE_DECLARE_NON_COPYABLE (CutControls)
};
