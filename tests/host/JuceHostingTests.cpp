// Loads the built bundle through JUCE's own VST3 hosting, as a JUCE-based DAW would.

#include "../support/ToneFigures.h"
#include "HostedAudio.h"
#include "JuceHostHelpers.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace vorla::test;

namespace
{
void setNormalised (juce::AudioPluginInstance& plugin, const juce::String& name, float value)
{
    if (auto* p = find (plugin, name))
        p->setValueNotifyingHost (value);
}
} // namespace

TEST (JuceHosting, SeesTheIdentityAndEveryParameter)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    const auto description = plugin->getPluginDescription();
    EXPECT_EQ (description.name, "Vorla");
    EXPECT_EQ (description.manufacturerName, "drex");
    EXPECT_EQ (description.version, "1.0.0");
    EXPECT_EQ (description.category, "EQ");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (plugin->getParameters().size(), 2111);
    EXPECT_EQ (plugin->getParameters()[0]->getName (100), "Band_Low");
    EXPECT_EQ (plugin->getParameters()[23]->getName (100), "Order_LP");
    EXPECT_EQ (plugin->getParameters()[29]->getName (100), "Place_LP");
    EXPECT_EQ (plugin->getParameters()[29]->getText (0.75f, 100), "Left");
    EXPECT_EQ (plugin->getParameters()[1]->getText (plugin->getParameters()[1]->getValue(), 100), "100.00");
    EXPECT_NE (plugin->getBypassParameter(), nullptr);
    EXPECT_TRUE (plugin->hasEditor());
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
}

TEST (JuceHosting, PassesStereoAndMonoAudioBitForBitWithDefaults)
{
    for (const auto& layout : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() })
    {
        auto plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);

        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (layout);
        buses.outputBuses.add (layout);
        ASSERT_TRUE (plugin->setBusesLayout (buses)) << layout.getDescription();

        plugin->prepareToPlay (48000.0, 512);
        auto buffer = noise (layout.size(), 512);
        const auto input = buffer;
        process (*plugin, buffer);
        plugin->releaseResources();

        for (int c = 0; c < layout.size(); ++c)
            EXPECT_EQ (std::memcmp (buffer.getReadPointer (c), input.getReadPointer (c), 512 * sizeof (float)), 0)
                << layout.getDescription() << " channel " << c;
    }
}

TEST (JuceHosting, RefusesLayoutsOtherThanMatchingMonoOrStereo)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    juce::AudioProcessor::BusesLayout monoToStereo;
    monoToStereo.inputBuses.add (juce::AudioChannelSet::mono());
    monoToStereo.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (monoToStereo));
}

TEST (JuceHosting, RoundTripsTheStateThroughTheHost)
{
    auto source = loadPlugin();
    ASSERT_NE (source, nullptr);
    setNormalised (*source, "Freq_HiMid", 0.4f);
    setNormalised (*source, "Band_LP", 1.0f);
    setNormalised (*source, "Order_LP", 0.5f);

    juce::MemoryBlock state;
    source->getStateInformation (state);

    auto restored = loadPlugin();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    EXPECT_NEAR (find (*restored, "Freq_HiMid")->getValue(), 0.4f, 1e-6f);
    EXPECT_EQ (find (*restored, "Band_LP")->getValue(), 1.0f);
    EXPECT_NEAR (find (*restored, "Order_LP")->getValue(), 0.5f, 1e-6f);
    EXPECT_NEAR (find (*restored, "Gain_Low")->getValue(), 0.5f, 1e-6f);
}

TEST (JuceHosting, TenThousandRandomSettingsRoundTripThroughTheBundle)
{
    auto source = loadPlugin(), target = loadPlugin();
    ASSERT_TRUE (source != nullptr && target != nullptr);
    std::mt19937 rng (13);
    std::uniform_real_distribution<float> value (0.0f, 1.0f);

    for (int round = 0; round < 10000; ++round)
    {
        // A placement is one of its choices; the host keeps what it was sent until the plug-in says.
        for (int i = 0; i < 30; ++i)
            source->getParameters()[i]->setValueNotifyingHost (i < 24 ? value (rng)
                                                                      : static_cast<float> (rng() % 5) / 4.0f);

        juce::MemoryBlock state;
        source->getStateInformation (state);
        target->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

        // The state holds plain values; each comes back exactly, so saving again gives the same.
        juce::MemoryBlock again;
        target->getStateInformation (again);
        ASSERT_TRUE (again == state) << "round " << round;

        for (int i = 0; i < 30; ++i)
            ASSERT_NEAR (target->getParameters()[i]->getValue(), source->getParameters()[i]->getValue(), 1.0e-6f)
                << "round " << round << ", " << source->getParameters()[i]->getName (32);
    }
}

TEST (JuceHosting, RestoresStatesThatEarlierBuildsWroteIntoProjects)
{
    struct Row
    {
        const char* file;
        std::vector<std::pair<const char*, const char*>> texts;
    };

    const Row rows[] = {
        { "defaults-1.0.0.vstate", { { "Band_Low", "Off" }, { "Freq_LP", "20000.00" } } },
        { "working-1.0.0.vstate",
          { { "Band_Low", "On" }, { "Gain_Low", "4.50" }, { "Freq_LoMid", "2500.00" }, { "Order_HP", "24" } } },
        { "extremes-1.0.0.vstate",
          { { "Gain_High", "24.00" }, { "Q_High", "12.00" }, { "Order_LP", "48" }, { "Freq_LP", "20.00" } } },
    };

    for (const auto& row : rows)
    {
        juce::MemoryBlock component;
        ASSERT_TRUE (juce::File (VORLA_HOST_STATES_DIR).getChildFile (row.file).loadFileAsData (component)) << row.file;

        // As a JUCE host keeps a VST3 plug-in's state: the component's bytes inside its own XML.
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
        juce::MemoryBlock wrapped;
        juce::AudioProcessor::copyXmlToBinary (state, wrapped);

        auto plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);
        plugin->setStateInformation (wrapped.getData(), static_cast<int> (wrapped.getSize()));

        for (const auto& [id, text] : row.texts)
            EXPECT_EQ (find (*plugin, id)->getCurrentValueAsText(), text) << row.file << ", " << id;
    }
}

TEST (JuceHosting, FiltersAnImpulseWithTheDesignedMagnitude)
{
    for (const auto& row : bellRows)
    {
        auto plugin = loadPlugin (row.rate, 4096);
        ASSERT_NE (plugin, nullptr);

        // The host sets normalised values; the plug-in maps them onto its ranges.
        const auto normalisedFreq = std::log (row.freq / 20.0f) / std::log (1000.0f);
        const auto normalisedQ = std::log (row.q / 0.3f) / std::log (40.0f);
        setNormalised (*plugin, "Band_LoMid", 1.0f);
        setNormalised (*plugin, "Freq_LoMid", normalisedFreq);
        setNormalised (*plugin, "Q_LoMid", normalisedQ);
        setNormalised (*plugin, "Gain_LoMid", (row.gain + 24.0f) / 48.0f);
        plugin->prepareToPlay (row.rate, 4096);

        FilterStage::MZTiBiquadParams design;
        design.setFilter (20.0f * std::exp (std::log (1000.0f) * normalisedFreq),
                          0.3f * std::exp (std::log (40.0f) * normalisedQ), row.gain, FilterStage::peak,
                          static_cast<float> (row.rate));
        expectImpulseMatchesBell (*plugin, row, design);
    }
}

// Automation through the host's parameter queue reaches the chain as a glide, and a switch as a
// fade: no click above 4 kHz at a common block size.
TEST (JuceHosting, GlidesAMoveAndFadesASwitchFromTheHostsAutomation)
{
    struct Row
    {
        const char* what;
        std::function<void (juce::AudioPluginInstance&, double)> at;
    };

    const auto set = [] (juce::AudioPluginInstance& plugin, const char* id, float normalised)
    {
        find (plugin, id)->setValueNotifyingHost (normalised);
    };

    const Row rows[] = {
        { "LoMid gain -12 to +12 dB at 1 kHz",
          [&] (auto& plugin, double x)
          {
              set (plugin, "Band_LoMid", 1.0f);
              set (plugin, "Freq_LoMid", find (plugin, "Freq_LoMid")->getValueForText ("1000"));
              set (plugin, "Gain_LoMid", static_cast<float> (0.25 + 0.5 * x));
          } },
        { "LoMid switched on at +12 dB",
          [&] (auto& plugin, double x)
          {
              set (plugin, "Freq_LoMid", find (plugin, "Freq_LoMid")->getValueForText ("1000"));
              set (plugin, "Gain_LoMid", 0.75f);
              set (plugin, "Band_LoMid", x >= 0.5 ? 1.0f : 0.0f);
          } },
    };

    for (const auto& row : rows)
        for (const int block : { 64, 512, 2048 })
        {
            auto plugin = loadPlugin (vorla::tone::rate, block);
            ASSERT_NE (plugin, nullptr);
            row.at (*plugin, 0.0);
            plugin->prepareToPlay (vorla::tone::rate, block);
            const auto figures = vorla::tone::measure (
                vorla::tone::render (*plugin, block, [&] (double progress) { row.at (*plugin, progress); }));
            std::printf ("%-36s block %4d: %7.1f / %7.1f dB\n", row.what, block, figures.outsideDb, figures.aboveDb);
            EXPECT_LE (figures.aboveDb, -90.0) << row.what << ", block " << block;
        }
}
