#include "PluginEditor.h"
#include "PluginProcessor.h"

namespace
{
/** The parameter of each knob, in the order of Knobs::all: the bands' frequency, Q and level
    rows, then the cut filters' frequencies and slopes. The labels show the first fourteen. */
const char* knobParameterId (int knob)
{
    using namespace ParameterIds;
    constexpr int cutKnobs[4] = { hpFreq, lpFreq, hpOrder, lpOrder };

    if (knob >= 12)
        return id (cutKnobs[knob - 12]);

    const int band = knob % 4, row = knob / 4;
    return id (row == 0 ? bandFreq (band) : row == 1 ? bandQ (band) : bandGain (band));
}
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
        sliderAttachments.add (new SliderAttachment (state, knobParameterId (i), *knobs->all[i]));

    using namespace ParameterIds;
    const std::pair<int, VLToggle*> buttons[] = {
        { bandEnabled (0), &switches->low },   { bandEnabled (1), &switches->loMid },
        { bandEnabled (2), &switches->hiMid }, { bandEnabled (3), &switches->high },
        { hpEnabled, &switches->hiPass },      { lpEnabled, &switches->loPass },
        { loShelf, &switches->loShelf },       { hiShelf, &switches->hiShelf },
    };

    for (const auto& [index, toggle] : buttons)
        buttonAttachments.add (new ButtonAttachment (state, id (index), *toggle));

    for (int i = 0; i < knobLabels->all.size(); ++i)
        sliderAttachments.add (new SliderAttachment (state, knobParameterId (i), *knobLabels->all[i]));

    for (const char* parameterId : ids)
        state.addParameterListener (parameterId, &freqResponse);

    applyGuiSize();
}

VorlaAudioProcessorEditor::~VorlaAudioProcessorEditor()
{
    for (const char* parameterId : ParameterIds::ids)
        audioProcessor.parameters.removeParameterListener (parameterId, &freqResponse);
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
