// Loads the built Vorla.lv2 through JUCE's own LV2 hosting, as a JUCE-based DAW would, and
// checks it against the VST3 bundle built from the same code.

#include "FactoryPresets.h"
#include "HostedAudio.h"
#include "JuceHostHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vorla::test;

namespace
{
// The LV2 host puts the bypass (the "enabled" port) first, then the plug-in's parameters.
constexpr int firstParameter = 1;

/** Sets a parameter from the text the LV2 host shows for it: a plain number or a value's name. */
void setText (juce::AudioPluginInstance& plugin, const juce::String& id, const juce::String& text)
{
    if (auto* p = find (plugin, id))
        p->setValueNotifyingHost (p->getValueForText (text));
}

/** The plug-in with the given texts set and a block played, so that it took them from its ports
    as in a running session. */
std::unique_ptr<juce::AudioPluginInstance> playedWith (std::initializer_list<std::pair<const char*, const char*>> texts)
{
    auto plugin = loadLv2Plugin();

    if (plugin != nullptr)
    {
        plugin->prepareToPlay (48000.0, 512);

        for (const auto& [id, text] : texts)
            setText (*plugin, id, text);

        juce::AudioBuffer<float> block (2, 512);
        block.clear();
        process (*plugin, block);
    }

    return plugin;
}

bool sameChannel (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b, int channelB)
{
    return a.getNumSamples() == b.getNumSamples() &&
           std::memcmp (a.getReadPointer (channelA), b.getReadPointer (channelB),
                        static_cast<size_t> (a.getNumSamples()) * sizeof (float)) == 0;
}

/** The two formats show a value alike: the same text, or the same number ("20" and "20.00"). */
::testing::AssertionResult sameShownValue (const juce::String& lv2, const juce::String& vst3)
{
    const auto isNumber = [] (const juce::String& t)
    {
        return t.isNotEmpty() && t.containsOnly ("0123456789.-");
    };

    if (lv2 == vst3 ||
        (isNumber (lv2) && isNumber (vst3) && std::abs (lv2.getDoubleValue() - vst3.getDoubleValue()) <= 0.006))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "LV2 shows \"" << lv2 << "\", VST3 shows \"" << vst3 << "\"";
}
} // namespace

TEST (Lv2Hosting, FindsVorlaByItsUriWithTheVst3BundlesParametersRangesAndTexts)
{
    auto lv2 = loadLv2Plugin();
    auto vst3 = loadPlugin();
    ASSERT_TRUE (lv2 != nullptr && vst3 != nullptr);

    const auto description = lv2->getPluginDescription();
    EXPECT_EQ (description.name, "Vorla");
    EXPECT_EQ (description.manufacturerName, "drex");
    EXPECT_EQ (description.fileOrIdentifier, "urn:drex:vorla");
    EXPECT_EQ (description.pluginFormatName, "LV2");
    EXPECT_EQ (description.category, "Parametric EQ Plugin");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (lv2->getTotalNumInputChannels(), 2);
    EXPECT_EQ (lv2->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (lv2->hasEditor());
    EXPECT_NE (lv2->getBypassParameter(), nullptr);

    ASSERT_EQ (lv2->getParameters().size(), firstParameter + 30);

    // Each parameter's name, and what both hosts show at its minimum, maximum and default.
    for (int i = 0; i < 30; ++i)
    {
        auto* a = lv2->getParameters()[firstParameter + i];
        auto* b = vst3->getParameters()[i];
        const auto id = b->getName (100);
        EXPECT_EQ (a->getName (100), id);

        for (const auto& [which, lv2Value, vst3Value] :
             { std::tuple { "minimum", 0.0f, 0.0f }, std::tuple { "maximum", 1.0f, 1.0f },
               std::tuple { "default", a->getDefaultValue(), b->getDefaultValue() } })
            EXPECT_TRUE (sameShownValue (a->getText (lv2Value, 100), b->getText (vst3Value, 100)))
                << id << " " << which;
    }

    // A switch and a slope are offered by name, as the VST3 host shows them.
    struct Row
    {
        const char* id;
        float normalised;
        const char* text;
    };

    for (const auto& row :
         { Row { "Band_Low", 1.0f, "On" }, Row { "Band_HiMid", 0.0f, "Off" }, Row { "Order_HP", 3.0f / 7.0f, "24" },
           Row { "Order_LP", 1.0f, "48" }, Row { "Place_LoMid", 0.25f, "Mid" }, Row { "Place_HP", 1.0f, "Right" } })
    {
        auto* p = find (*lv2, row.id);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getText (row.normalised, 100), row.text) << row.id;
        EXPECT_EQ (p->getValueForText (row.text), row.normalised) << row.id;
    }
}

TEST (Lv2Hosting, PassesStereoAndMonoAudioBitForBitWithDefaults)
{
    auto plugin = loadLv2Plugin();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    auto stereo = noise (2, 512);
    const auto input = stereo;
    process (*plugin, stereo);
    EXPECT_TRUE (sameChannel (stereo, 0, input, 0) && sameChannel (stereo, 1, input, 1));

    // An LV2 host feeds a mono track into both inputs of a stereo plug-in.
    auto mono = noise (1, 512);
    juce::AudioBuffer<float> fed (2, 512);
    fed.copyFrom (0, 0, mono, 0, 0, 512);
    fed.copyFrom (1, 0, mono, 0, 0, 512);
    process (*plugin, fed);
    EXPECT_TRUE (sameChannel (fed, 0, mono, 0) && sameChannel (fed, 1, mono, 0));

    plugin->releaseResources();
}

TEST (Lv2Hosting, FiltersAnImpulseWithTheDesignedMagnitude)
{
    for (const auto& row : bellRows)
    {
        auto plugin = loadLv2Plugin (row.rate, 4096);
        ASSERT_NE (plugin, nullptr);

        // JUCE's LV2 host makes a new instance on prepareToPlay from the ports' last values, so
        // settings come after it, as in a running session.
        plugin->prepareToPlay (row.rate, 4096);
        setText (*plugin, "Band_LoMid", "On");
        setText (*plugin, "Freq_LoMid", juce::String (row.freq));
        setText (*plugin, "Q_LoMid", juce::String (row.q));
        setText (*plugin, "Gain_LoMid", juce::String (row.gain));

        FilterStage::MZTiBiquadParams design;
        design.setFilter (row.freq, row.q, row.gain, FilterStage::peak, static_cast<float> (row.rate));
        expectImpulseMatchesBell (*plugin, row, design);
    }
}

TEST (Lv2Hosting, RoundTripsTheStateThroughTheHost)
{
    const auto source = playedWith ({ { "Freq_HiMid", "2500" },
                                      { "Band_LP", "On" },
                                      { "Order_LP", "36" },
                                      { "Gain_Low", "-7.5" },
                                      { "Place_HP", "Side" } });
    ASSERT_NE (source, nullptr);

    juce::MemoryBlock state;
    source->getStateInformation (state);

    auto restored = loadLv2Plugin();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    for (int i = firstParameter; i < firstParameter + 30; ++i)
        EXPECT_EQ (restored->getParameters()[i]->getCurrentValueAsText(),
                   source->getParameters()[i]->getCurrentValueAsText())
            << source->getParameters()[i]->getName (100);

    EXPECT_EQ (find (*restored, "Freq_HiMid")->getCurrentValueAsText(), "2500");
    EXPECT_EQ (find (*restored, "Order_LP")->getCurrentValueAsText(), "36");
    EXPECT_EQ (find (*restored, "Place_HP")->getCurrentValueAsText(), "Side");
}

// The plug-in's state travels as "<size>.<base64>" text inside the host's state; a size that does
// not fit the text (negative, past an int, more than the text can hold) once threw out of the
// restore or took the host's memory. Such text is refused; what the ports hold still restores.
TEST (Lv2Hosting, RefusesStateTextWhoseSizeDoesNotFitIt)
{
    const auto source = playedWith ({ { "Gain_Low", "-7.5" } });
    ASSERT_NE (source, nullptr);

    juce::MemoryBlock state;
    source->getStateInformation (state);
    const auto text = state.toString();
    const auto value =
        text.fromFirstOccurrenceOf ("StateString>", false, false).fromFirstOccurrenceOf ("\"", false, false);
    const auto size = value.upToFirstOccurrenceOf (".", false, false);
    ASSERT_TRUE (size.containsOnly ("0123456789") && size.isNotEmpty()) << text;

    for (const auto* damaged : { "-1", "99999999999", "2000000000", "" })
    {
        const auto bytes = text.replaceFirstOccurrenceOf ("\"" + size + ".", "\"" + juce::String (damaged) + ".");
        auto restored = loadLv2Plugin();
        ASSERT_NE (restored, nullptr);
        restored->setStateInformation (bytes.toRawUTF8(), static_cast<int> (bytes.getNumBytesAsUTF8()));
        EXPECT_EQ (find (*restored, "Gain_Low")->getCurrentValueAsText(),
                   find (*source, "Gain_Low")->getCurrentValueAsText())
            << damaged;
    }
}

TEST (Lv2Hosting, OffersTheFactoryPresetsAndAppliesEachAsTheVst3BundleShowsIt)
{
    auto lv2 = loadLv2Plugin();
    auto vst3 = loadPlugin();
    ASSERT_TRUE (lv2 != nullptr && vst3 != nullptr);
    lv2->prepareToPlay (48000.0, 512);

    juce::StringArray offered, expected;

    for (int i = 0; i < lv2->getNumPrograms(); ++i)
        offered.add (lv2->getProgramName (i));

    for (const auto& preset : FactoryPresets::all())
        expected.add (preset.name);

    offered.sort (false);
    expected.sort (false);
    EXPECT_EQ (offered, expected);

    for (int i = 0; i < lv2->getNumPrograms(); ++i)
    {
        const auto* preset = FactoryPresets::find (lv2->getProgramName (i).toStdString());
        ASSERT_NE (preset, nullptr);
        SCOPED_TRACE (preset->name);
        lv2->setCurrentProgram (i);

        // The VST3 bundle with the same values, each set as the host shows it.
        for (int p = 0; p < 30; ++p)
            vst3->getParameters()[p]->setValue (vst3->getParameters()[p]->getDefaultValue());

        for (const auto& value : preset->values)
        {
            auto* parameter = find (*vst3, value.id);
            ASSERT_NE (parameter, nullptr);
            const bool isSwitch = value.id.rfind ("Band_", 0) == 0 || value.id.find ("Shelf") != std::string::npos;
            parameter->setValue (isSwitch ? value.plain
                                          : parameter->getValueForText (FactoryPresets::settingText (value)));
        }

        for (int p = 0; p < 30; ++p)
        {
            auto* a = lv2->getParameters()[firstParameter + p];
            auto* b = vst3->getParameters()[p];
            EXPECT_TRUE (sameShownValue (a->getText (a->getValue(), 100), b->getText (b->getValue(), 100)))
                << b->getName (100);
        }
    }
}
