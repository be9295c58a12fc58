#include "PluginProcessor.h"
#include "Engine.h"
#include "SavedState.h"
#include "editor/PluginEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale>
#include <sstream>

namespace
{
using Remap = std::function<float (float, float, float)>;

// Both directions work in double precision, so a plain value that a saved state holds maps to
// a normalised value that gives back exactly that plain value: reopening a project never
// moves a frequency or a Q, however often it is saved again.
const Remap logConvertFrom0T01 = [] (float start, float end, float proportion)
{
    const double s = start;
    return static_cast<float> (s * std::exp (std::log (end / s) * proportion));
};

// Text typed for a frequency or Q can be zero, negative or past the end; the logarithm of
// such values is no number, so they land on the nearer end of the range instead.
const Remap logConvertTo0To1 = [] (float start, float end, float value)
{
    const double s = start;
    const auto proportion = static_cast<float> (std::log (value / s) / std::log (end / s));

    if (! (proportion > 0.0f))
        return 0.0f;

    return proportion < 1.0f ? proportion : 1.0f;
};

const std::function<juce::String (float)> valueToOrder = [] (float value)
{
    const float order = std::floor (value + 1.5f);
    return juce::String (static_cast<int> (static_cast<double> (order) * 6.0));
};

// Reads a leading integer the way atoi does, but saturates where atoi's result is undefined.
int leadingInteger (const juce::String& text)
{
    const long n = std::strtol (text.toRawUTF8(), nullptr, 10);
    return static_cast<int> (juce::jlimit<long> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), n));
}

const std::function<float (juce::String)> orderToValue = [] (juce::String text)
{
    const int n = leadingInteger (text);

    if (n < 6)
        return 0.0f;

    return std::floor (static_cast<float> (juce::jmin (n, 48)) / 6.0f) - 1.0f;
};

const std::function<juce::String (float)> valueToEnabled = [] (float value)
{
    return juce::String (value > 0.5f ? "On" : "Off");
};

const std::function<float (juce::String)> enabledToValue = [] (juce::String text)
{
    return text.containsIgnoreCase ("on") ? 1.0f : 0.0f;
};

// Without a text function JUCE shows seven decimals for a continuous range; hosts show two.
juce::String twoDecimals (float value, int)
{
    return juce::String (value, 2);
}

// Host text entry for the plain parameters: a plain floating-point parse, as JUCE's own, but
// through the standard library, whose parse is defined for any text (JUCE's overflows an int on
// a long exponent); in the classic locale, whatever locale the host has set. What is no number
// reads as 0; the range clamps the rest.
float plainNumber (const juce::String& text)
{
    std::istringstream in (text.toStdString());
    in.imbue (std::locale::classic());
    double value = 0.0;
    in >> value;

    if (std::isnan (value))
        return 0.0f;

    return static_cast<float> (juce::jlimit (-1.0e30, 1.0e30, value));
}

/** Any restored size other than the two the editor offers is taken as the nearer of them. */
float sanitiseGuiSize (float size) noexcept
{
    return size > 1.25f ? 1.5f : 1.0f;
}
} // namespace

//==============================================================================
VorlaAudioProcessor::VorlaAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr),
      freqRange (20.0f, 20000.0f, logConvertFrom0T01, logConvertTo0To1),
      qRange (0.3f, 12.0f, logConvertFrom0T01, logConvertTo0To1),
      gainRange (-24.0f, 24.0f),
      orderRange (0.0f, 7.0f),
      engine (std::make_unique<FilterStage::Engine>())
{
    addParameters();

    // JUCE 7 would add the "PARAM" children sorted by ID; saved projects list them in parameter
    // order, so the tree is laid out that way before the value tree state adopts it.
    juce::ValueTree state ("VORLA");

    for (auto* parameter : getParameters())
    {
        auto* ranged = static_cast<juce::RangedAudioParameter*> (parameter);
        state.appendChild (
            juce::ValueTree ("PARAM", { { "id", ranged->getParameterID() },
                                        { "value", ranged->convertFrom0to1 (ranged->getDefaultValue()) } }),
            nullptr);
    }

    parameters.state = state;
}

VorlaAudioProcessor::~VorlaAudioProcessor() = default;

void VorlaAudioProcessor::addParameters()
{
    using Attributes = juce::AudioParameterFloatAttributes;

    auto add =
        [this] (const juce::String& id, juce::NormalisableRange<float> range, float defaultValue, Attributes attributes)
    {
        auto parameter = std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { id, 1 }, id, range, defaultValue, attributes.withAutomatable (true).withMeta (false));
        auto* raw = parameter.get();
        parameters.createAndAddParameter (std::move (parameter));
        return raw;
    };

    const auto plain = Attributes()
                           .withStringFromValueFunction (twoDecimals)
                           .withValueFromStringFunction ([] (const juce::String& t) { return plainNumber (t); });
    const juce::NormalisableRange<float> switchRange (0.0f, 1.0f);

    const auto enabled = Attributes()
                             .withStringFromValueFunction ([] (float v, int) { return valueToEnabled (v); })
                             .withValueFromStringFunction ([] (const juce::String& t) { return enabledToValue (t); });
    const auto order = Attributes()
                           .withLabel ("dB/oct")
                           .withStringFromValueFunction ([] (float v, int) { return valueToOrder (v); })
                           .withValueFromStringFunction ([] (const juce::String& t) { return orderToValue (t); });

    // Created in host order: the order of ParameterIds::ids is the host's parameter index.
    using namespace ParameterIds;

    for (int b = 0; b < numBands; ++b)
    {
        bandEnabledParam[b] = add (id (bandEnabled (b)), switchRange, 0.0f, enabled);
        bandFreqParam[b] = add (id (bandFreq (b)), freqRange, defFreqs[b], plain.withLabel ("Hz"));
        bandQParam[b] = add (id (bandQ (b)), qRange, 0.707f, plain);
        bandGainParam[b] = add (id (bandGain (b)), gainRange, 0.0f, plain.withLabel ("dB"));
    }

    loShelfParam = add (id (loShelf), switchRange, 0.0f, plain);
    hiShelfParam = add (id (hiShelf), switchRange, 0.0f, plain);
    hpEnabledParam = add (id (hpEnabled), switchRange, 0.0f, plain);
    hpFreqParam = add (id (hpFreq), freqRange, 20.0f, plain.withLabel ("Hz"));
    hpOrderParam = add (id (hpOrder), orderRange, 0.0f, order);
    lpEnabledParam = add (id (lpEnabled), switchRange, 0.0f, plain);
    lpFreqParam = add (id (lpFreq), freqRange, 20000.0f, plain.withLabel ("Hz"));
    lpOrderParam = add (id (lpOrder), orderRange, 0.0f, order);

    // Added after Vorla 1.0's 24, so every earlier host index, port and automation lane stays.
    const juce::StringArray placements (placementNames, numPlacements);

    for (int i = 0; i < numStagePlaces; ++i)
    {
        const juce::String placeId = id (i < numBands ? bandPlace (i) : i == numBands ? hpPlace : lpPlace);
        auto parameter = std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID { placeId, 1 }, placeId, placements, 0,
            juce::AudioParameterChoiceAttributes().withAutomatable (true).withMeta (false));
        placeParam[i] = parameter.get();
        parameters.createAndAddParameter (std::move (parameter));
    }

    jassert (getParameters().size() == numParameters);
}

VorlaAudioProcessor::BandParameters VorlaAudioProcessor::band (int index) const noexcept
{
    jassert (index >= 0 && index < ParameterIds::numBands);
    return { *bandEnabledParam[index],
             *bandFreqParam[index],
             *bandQParam[index],
             *bandGainParam[index],
             index == 0   ? loShelfParam
             : index == 3 ? hiShelfParam
                          : nullptr,
             *placeParam[index] };
}

//==============================================================================
const juce::String VorlaAudioProcessor::getName() const
{
    return "Vorla";
}
double VorlaAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}
bool VorlaAudioProcessor::acceptsMidi() const
{
    return false;
}
bool VorlaAudioProcessor::producesMidi() const
{
    return false;
}
bool VorlaAudioProcessor::isMidiEffect() const
{
    return false;
}
bool VorlaAudioProcessor::hasEditor() const
{
    return true;
}
juce::AudioProcessorEditor* VorlaAudioProcessor::createEditor()
{
    return new VorlaAudioProcessorEditor (*this);
}

int VorlaAudioProcessor::getNumPrograms()
{
    return 1;
}
int VorlaAudioProcessor::getCurrentProgram()
{
    return 0;
}
void VorlaAudioProcessor::setCurrentProgram (int) {}

// The SDK's validator refuses a program list holding a program without a name.
const juce::String VorlaAudioProcessor::getProgramName (int index)
{
    return index == 0 ? "Default" : juce::String();
}
void VorlaAudioProcessor::changeProgramName (int, const juce::String&) {}

bool VorlaAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == out;
}

//==============================================================================
void VorlaAudioProcessor::prepareToPlay (double, int)
{
    reset();
}

void VorlaAudioProcessor::releaseResources() {}

void VorlaAudioProcessor::reset()
{
    engine->reset();
}

//==============================================================================
// The blob (SavedState::write) is what the patched VST3 wrapper checks before any restore: it
// accepts exactly this layout and nothing else, so a change here must keep passing that check.
void VorlaAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState() brings every "value" up to the parameter first, so no recent change is lost.
    auto state = parameters.copyState();
    state.setProperty ("guisize", static_cast<double> (guiSize.load()), nullptr);
    state.setProperty ("analyser", analyserMode.load(), nullptr);

    // A restored tree keeps the text it came with where the parameter already had the value it
    // clamps to ("1e309" for a gain at +24 dB, "nan"); save what the parameters really hold.
    for (auto* parameter : getParameters())
    {
        const auto* ranged = static_cast<juce::RangedAudioParameter*> (parameter);
        auto child = state.getChildWithProperty ("id", ranged->getParameterID());

        if (child.isValid())
            child.setProperty ("value", static_cast<double> (ranged->convertFrom0to1 (ranged->getValue())), nullptr);
    }

    SavedState::write (state, destData);
}

void VorlaAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (sizeInBytes < 0)
        return;

    const auto xml = SavedState::readXml (data, static_cast<size_t> (sizeInBytes));

    if (xml == nullptr)
        return;

    auto tree = juce::ValueTree::fromXml (*xml);

    if (! tree.isValid())
        return;

    SavedState::sanitise (tree);

    // A state saved before the placements existed works in stereo; JUCE would keep whatever
    // placement the instance had.
    for (const auto* placement : placeParam)
        if (! tree.getChildWithProperty ("id", placement->getParameterID()).isValid())
            tree.appendChild (juce::ValueTree ("PARAM", { { "id", placement->getParameterID() }, { "value", 0.0 } }),
                              nullptr);

    parameters.replaceState (tree);

    if (tree.hasProperty ("guisize"))
    {
        guiSize = sanitiseGuiSize (static_cast<float> (tree.getProperty ("guisize")));
        applyGuiSizeToEditor();
    }
    // Older states have no analyser choice, and a damaged one is no choice: both show the output.
    const auto analyser = tree.getProperty ("analyser").toString();
    analyserMode = analyser == "0" ? analyserOff : analyser == "2" ? analyserInputAndOutput : analyserOutput;
}

void VorlaAudioProcessor::applyGuiSizeToEditor()
{
    // Component geometry belongs to the message thread; hosts may restore from another one.
    if (juce::MessageManager::existsAndIsCurrentThread())
        editorSizeUpdater.handleAsyncUpdate();
    else
        editorSizeUpdater.triggerAsyncUpdate();
}

void VorlaAudioProcessor::EditorSizeUpdater::handleAsyncUpdate()
{
    if (auto* editor = dynamic_cast<VorlaAudioProcessorEditor*> (owner.getActiveEditor()))
        editor->applyGuiSize();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VorlaAudioProcessor();
}
