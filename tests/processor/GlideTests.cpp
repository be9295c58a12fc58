// Where a glide starts: a restored setting sounds at once after the host prepares or resets.

#include "ProcessorTestHelpers.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

using namespace vorla::test;

namespace
{
using Values = std::vector<std::pair<const char*, float>>;

void setAll (VorlaAudioProcessor& p, const Values& values)
{
    for (const auto& [id, value] : values)
        setPlain (p, id, value);
}

/** Stereo noise, the same for the same seed. */
juce::AudioBuffer<float> noise (int length, std::uint32_t seed)
{
    juce::AudioBuffer<float> buffer (2, length);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            buffer.setSample (c, i, static_cast<float> (seed >> 8) / 16777216.0f - 0.5f);
        }

    return buffer;
}

void process (VorlaAudioProcessor& p, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

void prepare (VorlaAudioProcessor& p, int block)
{
    p.setRateAndBufferSizeDetails (48000.0, block);
    p.prepareToPlay (48000.0, block);
}
} // namespace

TEST (Glide, ARestoredSettingSoundsAtOnceAfterTheHostPreparesOrResets)
{
    VorlaAudioProcessor source;
    setAll (source, { { "Band_LoMid", 1.0f },
                      { "Freq_LoMid", 420.0f },
                      { "Q_LoMid", 3.0f },
                      { "Gain_LoMid", -9.0f },
                      { "Band_High", 1.0f },
                      { "HiShelf", 1.0f },
                      { "Gain_High", 6.0f },
                      { "Band_HP", 1.0f },
                      { "Freq_HP", 80.0f },
                      { "Order_HP", 5.0f } });
    const auto state = saveState (source);

    for (const int block : { 64, 512, 2048 })
        for (const bool prepareAgain : { true, false })
        {
            SCOPED_TRACE (juce::String (block) + (prepareAgain ? " samples, prepared again" : " samples, reset"));

            // The restored setting from rest: the state arrives before the first block.
            VorlaAudioProcessor fresh;
            fresh.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            prepare (fresh, block);
            auto expected = noise (block, 9);
            process (fresh, expected);

            // Another setting played first (on silence, so that no filter memory differs), then
            // the state restored, as a host opens a project into a running instance.
            VorlaAudioProcessor p;
            moveEveryParameter (p);
            prepare (p, block);

            for (int i = 0; i < 3; ++i)
            {
                juce::AudioBuffer<float> silence (2, block);
                silence.clear();
                process (p, silence);
            }

            p.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

            if (prepareAgain)
                prepare (p, block);
            else
                p.reset();

            auto actual = noise (block, 9);
            process (p, actual);

            for (int c = 0; c < 2; ++c)
                EXPECT_TRUE (std::equal (actual.getReadPointer (c), actual.getReadPointer (c) + block,
                                         expected.getReadPointer (c)))
                    << "channel " << c << " glides from the setting played before";
        }
}
