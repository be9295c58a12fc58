// Renders every panel widget on the background, bound to a processor's parameters, at both
// sizes, to PNG: the way to look at the artwork and the widgets together.
// Usage: vorla-snapshot OUTPUT_DIR

#include "BinaryData.h"
#include "KnobLabel.h"
#include "PanelLayout.h"
#include "PluginProcessor.h"
#include "Widgets.h"

#include <iostream>

namespace
{
using Attachments = juce::AudioProcessorValueTreeState;

juce::Image image (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

/** The panel's widgets on the background, without the response display. */
class WidgetBoard : public juce::Component
{
public:
    WidgetBoard (VorlaAudioProcessor& p, float scale) : processor (p)
    {
        using namespace PanelLayout;
        const char* bands[4] = { "Low", "LoMid", "HiMid", "High" };
        const std::pair<const char*, int> knobStrips[4] = {
            { BinaryData::knob_low_png, BinaryData::knob_low_pngSize },
            { BinaryData::knob_lomid_png, BinaryData::knob_lomid_pngSize },
            { BinaryData::knob_himid_png, BinaryData::knob_himid_pngSize },
            { BinaryData::knob_high_png, BinaryData::knob_high_pngSize }
        };
        const std::pair<const char*, int> toggleStrips[4] = {
            { BinaryData::toggle_low_png, BinaryData::toggle_low_pngSize },
            { BinaryData::toggle_lomid_png, BinaryData::toggle_lomid_pngSize },
            { BinaryData::toggle_himid_png, BinaryData::toggle_himid_pngSize },
            { BinaryData::toggle_high_png, BinaryData::toggle_high_pngSize }
        };
        const auto cut = image (BinaryData::knob_cut_png, BinaryData::knob_cut_pngSize);
        const auto shelf = image (BinaryData::switch_shelf_png, BinaryData::switch_shelf_pngSize);

        for (int b = 0; b < 4; ++b)
        {
            const juce::String band (bands[b]);
            const auto strip = image (knobStrips[b].first, knobStrips[b].second);
            addKnob ("Freq_" + band, strip, knobX[b], knobRowY[0], true);
            addKnob ("Q_" + band, strip, knobX[b], knobRowY[1], true);
            addKnob ("Gain_" + band, strip, knobX[b], knobRowY[2], false);
            addToggle ("Band_" + band, image (toggleStrips[b].first, toggleStrips[b].second), columnX[b], bandToggleY);
            addLabel ("Freq_" + band, columnX[b], labelRowY[0], 0);
            addLabel ("Q_" + band, columnX[b], labelRowY[1], 2);
            addLabel ("Gain_" + band, columnX[b], labelRowY[2], 1);
        }

        addKnob ("Freq_HP", cut, hpFreqKnob.x, hpFreqKnob.y, true);
        addKnob ("Freq_LP", cut, lpFreqKnob.x, lpFreqKnob.y, true);
        addKnob ("Order_HP", image (BinaryData::knob_order_hp_png, BinaryData::knob_order_hp_pngSize), hpOrderKnob.x,
                 hpOrderKnob.y, false);
        addKnob ("Order_LP", image (BinaryData::knob_order_lp_png, BinaryData::knob_order_lp_pngSize), lpOrderKnob.x,
                 lpOrderKnob.y, false);
        addLabel ("Freq_HP", columnX[0], labelRowY[3], 0);
        addLabel ("Freq_LP", columnX[3], labelRowY[3], 0);
        addToggle ("Band_HP", image (BinaryData::toggle_hp_png, BinaryData::toggle_hp_pngSize), hpToggle.x, hpToggle.y);
        addToggle ("Band_LP", image (BinaryData::toggle_lp_png, BinaryData::toggle_lp_pngSize), lpToggle.x, lpToggle.y);
        addToggle ("LoShelf", shelf, loShelfSwitch.x, loShelfSwitch.y);
        addToggle ("HiShelf", shelf, hiShelfSwitch.x, hiShelfSwitch.y);
        addToggle ({}, image (BinaryData::toggle_size_png, BinaryData::toggle_size_pngSize), sizeToggle.x,
                   sizeToggle.y);
        toggles.getLast()->setToggleState (scale > 1.0f, juce::dontSendNotification);

        setSize (static_cast<int> (width * scale), static_cast<int> (height * scale));

        for (auto* widget : placed)
        {
            widget->scale = scale;
            dynamic_cast<juce::Component*> (widget)->setBounds (widget->placedBounds());
        }
    }

    void paint (juce::Graphics& g) override
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }

private:
    void addKnob (const juce::String& id, juce::Image strip, int x, int y, bool logarithmic)
    {
        auto* knob = knobs.add (new VLKnob (id, strip, x, y, logarithmic));
        sliderAttachments.add (new Attachments::SliderAttachment (processor.parameters, id, *knob));
        addAndMakeVisible (*knob);
        placed.add (knob);
    }

    void addLabel (const juce::String& id, int x, int y, int decimals)
    {
        auto* label =
            labels.add (new VLKnobLabel (id, x, y, PanelLayout::labelWidth, PanelLayout::labelHeight, decimals));
        sliderAttachments.add (new Attachments::SliderAttachment (processor.parameters, id, *label));
        addAndMakeVisible (*label);
        placed.add (label);
    }

    void addToggle (const juce::String& id, juce::Image strip, int x, int y)
    {
        auto* toggle = toggles.add (new VLToggle (id, strip, x, y));

        if (id.isNotEmpty())
            buttonAttachments.add (new Attachments::ButtonAttachment (processor.parameters, id, *toggle));

        addAndMakeVisible (*toggle);
        placed.add (toggle);
    }

    VorlaAudioProcessor& processor;
    juce::Image background = image (BinaryData::background_png, BinaryData::background_pngSize);
    juce::OwnedArray<VLKnob> knobs;
    juce::OwnedArray<VLKnobLabel> labels;
    juce::OwnedArray<VLToggle> toggles;
    juce::Array<PlaceableWidget*> placed;
    juce::OwnedArray<Attachments::SliderAttachment> sliderAttachments;
    juce::OwnedArray<Attachments::ButtonAttachment> buttonAttachments;
};

void setPlain (VorlaAudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

bool save (juce::Component& board, const juce::File& file)
{
    const auto snapshot = board.createComponentSnapshot (board.getLocalBounds(), true, 1.0f);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (snapshot, out);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: vorla-snapshot OUTPUT_DIR\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    dir.createDirectory();

    VorlaAudioProcessor defaults, busy;

    // A working setting: every band on, values spread over their ranges.
    for (const char* id : { "Band_Low", "Band_HiMid", "Band_HP", "HiShelf" })
        setPlain (busy, id, 1.0f);

    setPlain (busy, "Freq_Low", 80.0f);
    setPlain (busy, "Gain_Low", 4.5f);
    setPlain (busy, "Freq_LoMid", 420.0f);
    setPlain (busy, "Q_LoMid", 2.4f);
    setPlain (busy, "Gain_LoMid", -3.5f);
    setPlain (busy, "Freq_HiMid", 2500.0f);
    setPlain (busy, "Gain_HiMid", 2.0f);
    setPlain (busy, "Freq_High", 12000.0f);
    setPlain (busy, "Gain_High", -6.0f);
    setPlain (busy, "Freq_HP", 35.0f);
    setPlain (busy, "Order_HP", 3.0f);
    setPlain (busy, "Order_LP", 6.0f);

    for (float scale : { 1.0f, 1.5f })
    {
        const auto suffix = juce::String (scale > 1.0f ? "large" : "normal");
        WidgetBoard plain (defaults, scale), working (busy, scale);

        if (! save (plain, dir.getChildFile ("panel-defaults-" + suffix + ".png")) ||
            ! save (working, dir.getChildFile ("panel-working-" + suffix + ".png")))
            return 1;
    }

    std::cout << "wrote panel snapshots to " << dir.getFullPathName() << "\n";
    return 0;
}
