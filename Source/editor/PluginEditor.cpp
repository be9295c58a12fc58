/*
 * Builds and runs the plug-in's editor window. The constructor makes the band and cut control
 * groups, adds every widget through forEachWidget with this editor as listener, and registers the
 * response display as listener to every parameter; the destructor removes it again. applyGuiSize
 * turns the processor's guiSize into the editor size; resized then places each widget at that
 * scale, and the size toggle switches guiSize between 1 and 1.5.
 */
#include "PluginEditor.h"

#include "BinaryData.h"
#include "PluginProcessor.h"

VorlaAudioProcessorEditor::VorlaAudioProcessorEditor (VorlaAudioProcessor& p)
    : AudioProcessorEditor (p),
      audioProcessor (p),
      background (juce::ImageCache::getFromMemory (BinaryData::background_png, BinaryData::background_pngSize)),
      backgroundArt (strip ("background_png"), 1),
      freqResponse (p),
      sizeToggle ("size", strip ("toggle_size_png"), PanelLayout::sizeToggle.x, PanelLayout::sizeToggle.y)
{
    // Each band's controls are bound to the processor's band of the same index.
    for (int b = 0; b < ParameterIds::numBands; ++b)
        bands[static_cast<size_t> (b)] = std::make_unique<BandControls> (p.band (b), b);

    highPass = std::make_unique<CutControls> (p.highPass(), CutControls::highPassLayout);
    lowPass = std::make_unique<CutControls> (p.lowPass(), CutControls::lowPassLayout);

    setWantsKeyboardFocus (true);
    addAndMakeVisible (freqResponse);

    // Every widget reports to this editor; buttonClicked acts only on the size toggle.
    forEachWidget (
        [this] (auto& widget)
        {
            addAndMakeVisible (widget);
            widget.addListener (this);
        });

    // The display hears of every parameter change so it can redraw its curves.
    for (const char* parameterId : ParameterIds::ids)
        audioProcessor.parameters.addParameterListener (parameterId, &freqResponse);

    applyGuiSize();
}

VorlaAudioProcessorEditor::~VorlaAudioProcessorEditor()
{
    // Removed here so the parameter tree holds no listener once freqResponse is destroyed.
    for (const char* parameterId : ParameterIds::ids)
        audioProcessor.parameters.removeParameterListener (parameterId, &freqResponse);
}

//==============================================================================
void VorlaAudioProcessorEditor::applyGuiSize()
{
    const float s = audioProcessor.guiSize.load();
    // A change of size makes JUCE call resized, which places the widgets at the new scale.
    setSize (static_cast<int> (static_cast<float> (PanelLayout::width) * s),
             static_cast<int> (static_cast<float> (PanelLayout::height) * s));

    using namespace PanelLayout;
    freqResponse.setBounds (PlaceableWidget::placed ({ displayX, displayY, displayWidth, displayHeight }, s));
    // Shows as on at the large size without sending a click back to buttonClicked.
    sizeToggle.setToggleState (s > 1.0f, juce::dontSendNotification);
}

void VorlaAudioProcessorEditor::resized()
{
    const float s = audioProcessor.guiSize.load();

    forEachWidget (
        [s] (auto& widget)
        {
            widget.scale = s;
            widget.setBounds (widget.placedBounds());
        });
}

void VorlaAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The copy drawn for this size × the screen's scale, pixel for pixel (the large panel's half
    // pixel at the bottom is cut off rather than the whole panel resampled).
    backgroundArt.paintIndexed (g, getLocalBounds().toFloat(), 0);
}

void VorlaAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button != &sizeToggle)
        return;

    // Flips between 1 and 1.5; any value other than 1 goes back to 1.
    audioProcessor.guiSize = audioProcessor.guiSize.load() == 1.0f ? 1.5f : 1.0f;
    applyGuiSize();
}

void VorlaAudioProcessorEditor::sliderValueChanged (juce::Slider*) {}
