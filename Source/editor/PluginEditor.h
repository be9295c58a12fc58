#pragma once

#include "BinaryData.h"
#include "FreqResponse.h"
#include "KnobLabel.h"
#include "PanelArtwork.h"
#include "PanelLayout.h"
#include "Widgets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class VorlaAudioProcessor;

/** The plug-in's editor: the 204x379 panel, shown at the processor's scale (1 or 1.5), with the
    response display, nine toggles, sixteen knobs and fourteen value labels bound to the
    parameters.
*/
class VorlaAudioProcessorEditor : public juce::AudioProcessorEditor,
                                  public juce::Button::Listener,
                                  public juce::Slider::Listener
{
public:
    explicit VorlaAudioProcessorEditor (VorlaAudioProcessor&);
    ~VorlaAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    /** Only the size toggle acts here; the others work through their attachments. */
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;

    /** Sizes the editor, the display and the size toggle from the processor's guiSize. */
    void applyGuiSize();

    /** An embedded image by resource name ("knob_low_png"), with its copies drawn at larger scales. */
    static ScaledImage strip (const char* resourceName) { return PanelArtwork::load (resourceName); }

    /** The nine toggles: the size switch, the cut filters, the bands and the shelf switches. */
    struct Switches
    {
        static VLToggle band (const char* name, ScaledImage image, int b)
        {
            return { name, std::move (image), PanelLayout::columnX[b], PanelLayout::bandToggleY };
        }

        static VLToggle at (const char* name, ScaledImage image, PanelLayout::Point p)
        {
            return { name, std::move (image), p.x, p.y };
        }

        VLToggle size = at ("size", strip ("toggle_size_png"), PanelLayout::sizeToggle);
        VLToggle loPass = at ("loPass", strip ("toggle_lp_png"), PanelLayout::lpToggle);
        VLToggle hiPass = at ("hiPass", strip ("toggle_hp_png"), PanelLayout::hpToggle);
        VLToggle low = band ("low", strip ("toggle_low_png"), 0);
        VLToggle loMid = band ("loMid", strip ("toggle_lomid_png"), 1);
        VLToggle hiMid = band ("hiMid", strip ("toggle_himid_png"), 2);
        VLToggle high = band ("high", strip ("toggle_high_png"), 3);
        VLToggle loShelf = at ("loShelf", strip ("switch_shelf_png"), PanelLayout::loShelfSwitch);
        VLToggle hiShelf = at ("hiShelf", strip ("switch_shelf_png"), PanelLayout::hiShelfSwitch);

        juce::Array<VLToggle*> all { &size, &loPass, &hiPass, &low, &loMid, &hiMid, &high, &loShelf, &hiShelf };
    };

    /** The sixteen knobs: frequency, Q and level of each band, then the cut filters. */
    struct Knobs
    {
        static ScaledImage bandStrip (int b)
        {
            switch (b)
            {
                case 0: return strip ("knob_low_png");
                case 1: return strip ("knob_lomid_png");
                case 2: return strip ("knob_himid_png");
                default: return strip ("knob_high_png");
            }
        }

        /** A band knob in column `b` and row `row` (frequency, Q, level); only level is linear. */
        static VLKnob band (const char* name, int b, int row)
        {
            return { name, bandStrip (b), PanelLayout::knobX[b], PanelLayout::knobRowY[row], row < 2 };
        }

        static VLKnob cut (const char* name, PanelLayout::Point at)
        {
            return { name, strip ("knob_cut_png"), at.x, at.y, true };
        }

        VLKnob freqLow = band ("freqLow", 0, 0), freqLoMid = band ("freqLoMid", 1, 0),
               freqHiMid = band ("freqHiMid", 2, 0), freqHigh = band ("freqHigh", 3, 0);
        VLKnob qLow = band ("qLow", 0, 1), qLoMid = band ("qLoMid", 1, 1), qHiMid = band ("qHiMid", 2, 1),
               qHigh = band ("qHigh", 3, 1);
        VLKnob gainLow = band ("gainLow", 0, 2), gainLoMid = band ("gainLoMid", 1, 2),
               gainHiMid = band ("gainHiMid", 2, 2), gainHigh = band ("gainHigh", 3, 2);
        VLKnob freqHp = cut ("freqHp", PanelLayout::hpFreqKnob), freqLp = cut ("freqLp", PanelLayout::lpFreqKnob);
        VLKnob orderHp { "orderHp", strip ("knob_order_hp_png"), PanelLayout::hpOrderKnob.x, PanelLayout::hpOrderKnob.y,
                         false };
        VLKnob orderLp { "orderLp", strip ("knob_order_lp_png"), PanelLayout::lpOrderKnob.x, PanelLayout::lpOrderKnob.y,
                         false };

        juce::Array<VLKnob*> all { &freqLow, &freqLoMid, &freqHiMid, &freqHigh, &qLow,   &qLoMid, &qHiMid,  &qHigh,
                                   &gainLow, &gainLoMid, &gainHiMid, &gainHigh, &freqHp, &freqLp, &orderHp, &orderLp };
    };

    /** The fourteen value labels under the knobs, with their layout table. */
    struct KnobLabels
    {
        int labelWidth = PanelLayout::labelWidth;
        int labelHeight = PanelLayout::labelHeight;
        int columnX[4] = { PanelLayout::columnX[0], PanelLayout::columnX[1], PanelLayout::columnX[2],
                           PanelLayout::columnX[3] };
        int rowY[4] = { PanelLayout::labelRowY[0], PanelLayout::labelRowY[1], PanelLayout::labelRowY[2],
                        PanelLayout::labelRowY[3] };

        /** Rows: frequency (whole hertz, "k" for thousands), Q (two places), level (one), cut frequency. */
        VLKnobLabel label (const char* name, int column, int row) const
        {
            static constexpr int decimals[4] = { 0, 2, 1, 0 };
            return { name, columnX[column], rowY[row], labelWidth, labelHeight, decimals[row] };
        }

        VLKnobLabel freqLow = label ("freqLow", 0, 0), freqLoMid = label ("freqLoMid", 1, 0),
                    freqHiMid = label ("freqHiMid", 2, 0), freqHigh = label ("freqHigh", 3, 0);
        VLKnobLabel qLow = label ("qLow", 0, 1), qLoMid = label ("qLoMid", 1, 1), qHiMid = label ("qHiMid", 2, 1),
                    qHigh = label ("qHigh", 3, 1);
        VLKnobLabel gainLow = label ("gainLow", 0, 2), gainLoMid = label ("gainLoMid", 1, 2),
                    gainHiMid = label ("gainHiMid", 2, 2), gainHigh = label ("gainHigh", 3, 2);
        VLKnobLabel freqHp = label ("freqHp", 0, 3), freqLp = label ("freqLp", 3, 3);

        juce::Array<VLKnobLabel*> all { &freqLow, &freqLoMid, &freqHiMid, &freqHigh,  &qLow,     &qLoMid, &qHiMid,
                                        &qHigh,   &gainLow,   &gainLoMid, &gainHiMid, &gainHigh, &freqHp, &freqLp };
    };

    VorlaAudioProcessor& audioProcessor;
    /** The 1x panel; painted through backgroundArt, which also holds the copies drawn larger. */
    juce::Image background;
    VLMultiImage backgroundArt;
    VLFreqResponse freqResponse;
    std::unique_ptr<Switches> switches;
    std::unique_ptr<Knobs> knobs;
    std::unique_ptr<KnobLabels> knobLabels;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachments;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::ButtonAttachment> buttonAttachments;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorlaAudioProcessorEditor)
};
