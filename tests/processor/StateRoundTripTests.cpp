// Saved states over many settings, and states written by earlier builds.

#include "ProcessorTestHelpers.h"

#include <random>

using namespace vorla::test;

// Each of 10 000 rounds must bring back the same plain values and the same editor size, and saving
// the target must give the very same bytes.
TEST (StateRoundTrip, TenThousandRandomSettingsComeBackExactly)
{
    // Both instances are reused over all rounds, so `target` still holds the previous round's
    // values and each restore must overwrite every one.
    VorlaAudioProcessor source, target;
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> value (0.0f, 1.0f);
    const auto& from = source.getParameters();
    const auto& to = target.getParameters();

    for (int round = 0; round < 10000; ++round)
    {
        for (auto* parameter : from)
            parameter->setValueNotifyingHost (value (rng));

        // Only 1 and 1.5 are drawn, the two editor sizes a restore settles on.
        source.guiSize = rng() % 2 == 0 ? 1.0f : 1.5f;
        const auto blob = saveState (source);
        target.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

        // A saved state holds plain values (Hz, Q, dB); each comes back to the same plain value,
        // so saving again gives the very same state, however often a project is reopened.
        for (int i = 0; i < from.size(); ++i)
        {
            // Every parameter is treated as a ranged one. The two lists are compared index by
            // index, so both instances must list the parameters in the same order.
            const auto* a = static_cast<juce::RangedAudioParameter*> (from[i]);
            const auto* b = static_cast<juce::RangedAudioParameter*> (to[i]);
            ASSERT_EQ (b->convertFrom0to1 (b->getValue()), a->convertFrom0to1 (a->getValue()))
                << "round " << round << ", " << a->getName (32) << " at " << a->getValue();
        }

        ASSERT_EQ (target.guiSize.load(), source.guiSize.load()) << "round " << round;
        // A byte comparison with the source's blob, so a value that only rounds back to the same
        // plain value but is written differently still fails.
        ASSERT_TRUE (saveState (target) == blob) << "round " << round;
    }
}

// Blobs saved by an earlier build, read from the states directory, must restore the listed plain
// values, the editor size and stereo placements.
TEST (StateRoundTrip, StatesWrittenByEarlierBuildsRestore)
{
    struct Row
    {
        const char* file;
        float guiSize;
        std::vector<std::pair<const char*, float>> plain;
    };

    const Row rows[] = {
        { "defaults-1.0.0.bin", 1.0f, { { "Band_Low", 0.0f }, { "Freq_LP", 20000.0f }, { "Q_High", 0.707f } } },
        { "working-1.0.0.bin",
          1.5f,
          { { "Band_Low", 1.0f },
            { "Freq_Low", 120.0f },
            { "Gain_Low", 4.5f },
            { "LoShelf", 1.0f },
            { "Freq_LoMid", 2500.0f },
            { "Q_LoMid", 1.4f },
            { "Gain_LoMid", -6.0f },
            { "Freq_HP", 40.0f },
            { "Order_HP", 3.0f } } },
        { "extremes-1.0.0.bin",
          1.0f,
          { { "Freq_High", 20000.0f },
            { "Q_High", 12.0f },
            { "Gain_High", 24.0f },
            { "HiShelf", 1.0f },
            { "Freq_LP", 20.0f },
            { "Order_LP", 7.0f },
            { "Q_Low", 0.3f },
            { "Gain_HiMid", -24.0f } } },
    };

    for (const auto& row : rows)
    {
        juce::MemoryBlock blob;
        ASSERT_TRUE (juce::File (VORLA_STATES_DIR).getChildFile (row.file).loadFileAsData (blob)) << row.file;

        VorlaAudioProcessor p;
        // Every parameter is moved away from its default first, so a listed value can only come
        // out right if the restore writes it.
        moveEveryParameter (p);
        p.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        EXPECT_EQ (p.guiSize.load(), row.guiSize) << row.file;

        for (const auto& [id, expected] : row.plain)
            EXPECT_NEAR (plainValue (p, id), expected, 1.0e-3f * std::max (1.0f, std::abs (expected)))
                << row.file << ", " << id;

        // They hold no placements: every stage works in stereo, whatever the instance had.
        for (const char* id : { "Place_Low", "Place_LoMid", "Place_HiMid", "Place_High", "Place_HP", "Place_LP" })
            EXPECT_EQ (param (p, id).getCurrentValueAsText(), "Stereo") << row.file << ", " << id;
    }
}
