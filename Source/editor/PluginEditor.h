#pragma once

#include "ControlGroups.h"
#include "FreqResponse.h"
#include "PanelArtwork.h"
#include "Widgets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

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

    /** Calls `f` with every toggle, knob and label: the size switch, the bands Low to High, the
        high-pass, the low-pass. */
    template <typename Function>
    void forEachWidget (Function&& f)
    {
        f (sizeToggle);

        for (auto& band : bands)
            band->forEachWidget (f);

        highPass->forEachWidget (f);
        lowPass->forEachWidget (f);
    }

    VorlaAudioProcessor& audioProcessor;
    /** The 1x panel; painted through backgroundArt, which also holds the copies drawn larger. */
    juce::Image background;
    VLMultiImage backgroundArt;
    VLFreqResponse freqResponse;
    /** Switches between the normal and the large size. */
    VLToggle sizeToggle;
    /** The bands' controls, Low to High, and the cut filters'. */
    std::array<std::unique_ptr<BandControls>, ParameterIds::numBands> bands;
    std::unique_ptr<CutControls> highPass, lowPass;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorlaAudioProcessorEditor)
};
