// Where a glide starts and how closely it follows its designs: a restored setting sounds at once
// after the host prepares or resets, and a fast move within one block stays near a filter whose
// coefficients are designed afresh for every sample.

#include "ProcessorTestHelpers.h"

#include <cmath>
#include <cstdint>
#include <iostream>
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

TEST (Glide, AFastMoveWithinOneBlockStaysNearAFilterDesignedForEverySample)
{
    struct Move
    {
        const char* what;
        Values from, to;
        int stage; // high-pass 0, low-pass 1, bands Low to High 2 to 5
        /** Today's density of designs stays 11 dB or more below it; ten times fewer points go 15 dB
            or more above it (the straight lines between designs stray from the path). */
        double boundDb;
    };

    const Move moves[] = {
        { "48 dB/oct high-pass, 20 Hz to 2 kHz",
          { { "Band_HP", 1.0f }, { "Order_HP", 7.0f }, { "Freq_HP", 20.0f } },
          { { "Freq_HP", 2000.0f } },
          0,
          -60.0 },
        { "Q 8 bell at +12 dB, 200 Hz to 1.6 kHz",
          { { "Band_LoMid", 1.0f }, { "Q_LoMid", 8.0f }, { "Gain_LoMid", 12.0f }, { "Freq_LoMid", 200.0f } },
          { { "Freq_LoMid", 1600.0f } },
          3,
          -30.0 },
    };

    for (const auto& move : moves)
        for (const int block : { 512, 2048 })
        {
            SCOPED_TRACE (juce::String (move.what) + ", blocks of " + juce::String (block));

            // Three blocks: still at the start, the move within the second, still at its end.
            VorlaAudioProcessor p;
            setAll (p, move.from);
            prepare (p, block);
            const auto from = p.requestedSetting();
            const auto input = noise (3 * block, 21);
            juce::AudioBuffer<float> output (2, 3 * block);

            for (int b = 0; b < 3; ++b)
            {
                if (b == 1)
                    setAll (p, move.to);

                juce::AudioBuffer<float> piece (2, block);

                for (int c = 0; c < 2; ++c)
                    piece.copyFrom (c, 0, input, c, b * block, block);

                process (p, piece);

                for (int c = 0; c < 2; ++c)
                    output.copyFrom (c, b * block, piece, c, 0, block);
            }

            const auto to = p.requestedSetting();

            // The reference: the stage designed afresh at every sample of the same path, run one
            // sample at a time.
            FilterStage::MZTiBiquadParams bands[4];
            FilterStage::MZTiBiquadParams* bandPointers[4] = { &bands[0], &bands[1], &bands[2], &bands[3] };
            FilterStage::HigherOrderParams hp, lp;
            FilterStage::HighOrderState cutStates[2];
            FilterStage::SectionState bandStates[2];
            double errorSquares = 0.0, signalSquares = 0.0;

            for (int i = 0; i < 3 * block; ++i)
            {
                const float fraction = static_cast<float> (i - block + 1) / static_cast<float> (block);
                const auto at = i < block ? from : i < 2 * block ? from.towards (to, fraction) : to;
                at.design (move.stage, bandPointers, hp, lp);

                for (int c = 0; c < 2; ++c)
                {
                    float x = input.getSample (c, i);

                    if (move.stage == 0)
                        cutStates[c].processBlock (hp, &x, 1);
                    else
                        FilterStage::processSection (bands[move.stage - 2], bandStates[c], &x, 1);

                    if (i >= block)
                    {
                        const double error = double (output.getSample (c, i)) - x;
                        errorSquares += error * error;
                        signalSquares += double (x) * x;
                    }
                }
            }

            // The error's power against the reference's, over the move and the block after it.
            const double errorDb = 10.0 * std::log10 (errorSquares / signalSquares);
            std::cout << "[ figure   ] " << move.what << ", blocks of " << block << ": error " << errorDb << " dB\n";
            EXPECT_LT (errorDb, move.boundDb);
        }
}
