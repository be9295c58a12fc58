#include "ControlGroups.h"

#include "PanelArtwork.h"

namespace
{
/** Label rows: frequency, Q, level, then the cut filters' frequency. */
enum LabelRow
{
    freqRow,
    qRow,
    gainRow,
    cutRow
};

VLKnobLabel label (const juce::String& name, int column, LabelRow row)
{
    static constexpr int decimals[] = { 0, 2, 1, 0 };
    return { name,
             PanelLayout::columnX[column],
             PanelLayout::labelRowY[row],
             PanelLayout::labelWidth,
             PanelLayout::labelHeight,
             decimals[row] };
}

/** The embedded image "<prefix><name in lower case>_png". */
ScaledImage art (const char* prefix, const juce::String& name)
{
    return PanelArtwork::load ((prefix + name.toLowerCase() + "_png").toRawUTF8());
}

/** A band's name as the editor's own names start with it: "loMid" for "LoMid". */
juce::String lowerFirst (const juce::String& name)
{
    return name.substring (0, 1).toLowerCase() + name.substring (1);
}
} // namespace

//==============================================================================
BandControls::BandControls (const VorlaAudioProcessor::BandParameters& parameters, int column)
    : BandControls (parameters, column, ParameterIds::bandNames[column])
{
}

BandControls::BandControls (const VorlaAudioProcessor::BandParameters& parameters, int column, const juce::String& name)
    : toggle (lowerFirst (name), art ("toggle_", name), PanelLayout::columnX[column], PanelLayout::bandToggleY),
      freq ("freq" + name, art ("knob_", name), PanelLayout::knobX[column], PanelLayout::knobRowY[freqRow], true),
      q ("q" + name, art ("knob_", name), PanelLayout::knobX[column], PanelLayout::knobRowY[qRow], true),
      gain ("gain" + name, art ("knob_", name), PanelLayout::knobX[column], PanelLayout::knobRowY[gainRow], false),
      freqLabel (label (freq.getName(), column, freqRow)),
      qLabel (label (q.getName(), column, qRow)),
      gainLabel (label (gain.getName(), column, gainRow)),
      shelf (parameters.shelf == nullptr
                 ? nullptr
                 : std::make_unique<VLToggle> (lowerFirst (parameters.shelf->getParameterID()),
                                               PanelArtwork::load ("switch_shelf_png"), PanelLayout::columnX[column],
                                               PanelLayout::shelfSwitchY)),
      toggleAttachment (parameters.enabled, toggle),
      freqAttachment (parameters.freq, freq),
      qAttachment (parameters.q, q),
      gainAttachment (parameters.gain, gain),
      freqLabelAttachment (parameters.freq, freqLabel),
      qLabelAttachment (parameters.q, qLabel),
      gainLabelAttachment (parameters.gain, gainLabel),
      shelfAttachment (shelf == nullptr ? nullptr
                                        : std::make_unique<juce::ButtonParameterAttachment> (*parameters.shelf, *shelf))
{
}

//==============================================================================
const CutControls::Layout CutControls::highPassLayout {
    "Hp", "hiPass", PanelLayout::hpToggle, PanelLayout::hpFreqKnob, PanelLayout::hpOrderKnob, 0
};
const CutControls::Layout CutControls::lowPassLayout {
    "Lp", "loPass", PanelLayout::lpToggle, PanelLayout::lpFreqKnob, PanelLayout::lpOrderKnob, 3
};

CutControls::CutControls (const VorlaAudioProcessor::CutParameters& parameters, const Layout& layout)
    : toggle (layout.toggleName, art ("toggle_", layout.suffix), layout.toggle.x, layout.toggle.y),
      freq ("freq" + juce::String (layout.suffix), PanelArtwork::load ("knob_cut_png"), layout.freqKnob.x,
            layout.freqKnob.y, true),
      order ("order" + juce::String (layout.suffix), art ("knob_order_", layout.suffix), layout.orderKnob.x,
             layout.orderKnob.y, false),
      freqLabel (label (freq.getName(), layout.labelColumn, cutRow)),
      toggleAttachment (parameters.enabled, toggle),
      freqAttachment (parameters.freq, freq),
      orderAttachment (parameters.order, order),
      freqLabelAttachment (parameters.freq, freqLabel)
{
}
