#pragma once

// The setting and input of the committed render made by Vorla 1.0.0 (renders/static-1.0.0.f32):
// every stage on, both shelves, a steep high-pass, blocks of many sizes. A static setting must
// sound exactly as it did then. The same, with every kind of change under way (renders/moving.f32),
// must sound the same on every processor.

#include "ProcessorTestHelpers.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vorla::test
{
/** Left then right, each `referenceLength` samples, as rendered. */
inline constexpr int referenceLength = 8192;

/** Sets parameters before the block that starts at sample `start`. */
using Moves = std::function<void (VorlaAudioProcessor&, int start)>;

inline std::vector<float> renderReference (const Moves& move = {})
{
    VorlaAudioProcessor p;
    const std::pair<const char*, float> setting[] = {
        { "Band_Low", 1.0f },    { "Gain_Low", 7.5f },    { "Freq_Low", 120.0f },    { "Q_Low", 0.9f },
        { "Band_LoMid", 1.0f },  { "Gain_LoMid", -6.0f }, { "Freq_LoMid", 420.0f },  { "Q_LoMid", 3.0f },
        { "Band_HiMid", 1.0f },  { "Gain_HiMid", 4.0f },  { "Freq_HiMid", 2500.0f }, { "Q_HiMid", 1.4f },
        { "Band_High", 1.0f },   { "Gain_High", -9.0f },  { "Freq_High", 9000.0f },  { "HiShelf", 1.0f },
        { "Band_HP", 1.0f },     { "Freq_HP", 60.0f },    { "Order_HP", 4.0f },      { "Band_LP", 1.0f },
        { "Freq_LP", 15000.0f }, { "Order_LP", 1.0f },
    };

    for (const auto& [id, value] : setting)
        setPlain (p, id, value);

    p.setRateAndBufferSizeDetails (48000.0, 512);
    p.prepareToPlay (48000.0, 512);

    std::vector<float> out (2 * referenceLength);
    std::uint32_t seed = 12345;
    const auto noise = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float> (seed >> 8) / 16777216.0f - 0.5f;
    };

    const int blocks[] = { 512, 100, 1, 31, 32, 33, 2048, 1000, 7, 64, 128, 4096 };
    juce::MidiBuffer midi;

    for (int start = 0, b = 0; start < referenceLength; ++b)
    {
        const int n = std::min (blocks[static_cast<std::size_t> (b) % std::size (blocks)], referenceLength - start);
        juce::AudioBuffer<float> buffer (2, n);

        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, noise());

        if (move)
            move (p, start);

        p.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + n,
                       out.begin() + c * referenceLength + start);

        start += n;
    }

    return out;
}

/** Glides, fades and a slope change, all at once; values by plain arithmetic, no library maths. */
inline void moveEverything (VorlaAudioProcessor& p, int start)
{
    const auto x = static_cast<float> (start) / static_cast<float> (referenceLength);
    setPlain (p, "Freq_LoMid", 200.0f + 4800.0f * x);
    setPlain (p, "Gain_Low", 7.5f - 15.0f * x);
    setPlain (p, "Q_HiMid", 0.5f + 6.0f * x);
    setPlain (p, "Freq_HP", 40.0f + 200.0f * x);
    setPlain (p, "Freq_LP", 15000.0f - 10000.0f * x);
    setPlain (p, "Band_High", x < 0.5f ? 1.0f : 0.0f);
    setPlain (p, "Order_HP", x < 0.3f ? 4.0f : 6.0f);
    setPlain (p, "LoShelf", x < 0.7f ? 0.0f : 1.0f);
}
} // namespace vorla::test
