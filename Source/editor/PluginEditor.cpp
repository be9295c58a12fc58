#include "PluginEditor.h"
#include "PluginProcessor.h"

namespace
{
/** Parameters of the knobs, in the order of Knobs::all; the labels show the first fourteen. */
const char* const knobParameterIds[16] = { "Freq_Low", "Freq_LoMid", "Freq_HiMid", "Freq_High",
                                           "Q_Low",    "Q_LoMid",    "Q_HiMid",    "Q_High",
                                           "Gain_Low", "Gain_LoMid", "Gain_HiMid", "Gain_High",
                                           "Freq_HP",  "Freq_LP",    "Order_HP",   "Order_LP" };
} // namespace

VorlaAudioProcessorEditor::VorlaAudioProcessorEditor (VorlaAudioProcessor& p)
    : AudioProcessorEditor (p),
      audioProcessor (p),
      background (juce::ImageCache::getFromMemory (BinaryData::background_png, BinaryData::background_pngSize)),
      backgroundArt (strip ("background_png"), 1),
      freqResponse (p),
      switches (std::make_unique<Switches>()),
      knobs (std::make_unique<Knobs>()),
      knobLabels (std::make_unique<KnobLabels>())
{
    setWantsKeyboardFocus (true);
    addAndMakeVisible (freqResponse);

    for (auto* toggle : switches->all)
    {
        addAndMakeVisible (toggle);
        toggle->addListener (this);
    }

    for (auto* knob : knobs->all)
    {
        addAndMakeVisible (knob);
        knob->addListener (this);
    }

    for (auto* label : knobLabels->all)
    {
        addAndMakeVisible (label);
        label->addListener (this);
    }

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    auto& state = audioProcessor.parameters;

    for (int i = 0; i < knobs->all.size(); ++i)
        sliderAttachments.add (new SliderAttachment (state, knobParameterIds[i], *knobs->all[i]));

    const std::pair<const char*, VLToggle*> buttons[] = {
        { "Band_Low", &switches->low },    { "Band_LoMid", &switches->loMid }, { "Band_HiMid", &switches->hiMid },
        { "Band_High", &switches->high },  { "Band_HP", &switches->hiPass },   { "Band_LP", &switches->loPass },
        { "LoShelf", &switches->loShelf }, { "HiShelf", &switches->hiShelf },
    };

    for (const auto& [id, toggle] : buttons)
        buttonAttachments.add (new ButtonAttachment (state, id, *toggle));

    for (int i = 0; i < knobLabels->all.size(); ++i)
        sliderAttachments.add (new SliderAttachment (state, knobParameterIds[i], *knobLabels->all[i]));

    for (auto* parameter : audioProcessor.getParameters())
        state.addParameterListener (parameter->getName (32), &freqResponse);

    applyGuiSize();
}

VorlaAudioProcessorEditor::~VorlaAudioProcessorEditor()
{
    for (auto* parameter : audioProcessor.getParameters())
        audioProcessor.parameters.removeParameterListener (parameter->getName (32), &freqResponse);
}

//==============================================================================
void VorlaAudioProcessorEditor::applyGuiSize()
{
    const float s = audioProcessor.guiSize.load();
    setSize (static_cast<int> (static_cast<float> (PanelLayout::width) * s),
             static_cast<int> (static_cast<float> (PanelLayout::height) * s));

    using namespace PanelLayout;
    freqResponse.setBounds (PlaceableWidget::placed ({ displayX, displayY, displayWidth, displayHeight }, s));
    switches->size.setToggleState (s > 1.0f, juce::dontSendNotification);
}

void VorlaAudioProcessorEditor::resized()
{
    const float s = audioProcessor.guiSize.load();

    const auto place = [s] (auto& group)
    {
        for (auto* widget : group.all)
        {
            widget->scale = s;
            widget->setBounds (widget->placedBounds());
        }
    };

    place (*switches);
    place (*knobs);
    place (*knobLabels);
}

void VorlaAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The copy drawn for this size × the screen's scale, pixel for pixel (the large panel's half
    // pixel at the bottom is cut off rather than the whole panel resampled).
    if (background.isValid())
        backgroundArt.paintIndexed (g, getLocalBounds().toFloat(), 0);
}

void VorlaAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button != &switches->size)
        return;

    audioProcessor.guiSize = audioProcessor.guiSize.load() == 1.0f ? 1.5f : 1.0f;
    applyGuiSize();
}

void VorlaAudioProcessorEditor::sliderValueChanged (juce::Slider*) {}
