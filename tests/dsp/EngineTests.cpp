// The engine: the order of its chain, what its memories keep through a reset and a switch, and
// how closely a fast glide follows a filter designed afresh at every sample.

#include "Engine.h"
#include "EngineTestSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <vector>

using FilterStage::Engine;
using FilterStage::Setting;
using vorla::test::everyStageOn;

namespace
{
// The same 48 kHz that everyStageOn sets, so the first way of the at-once test keeps the rate
// unchanged.
constexpr float rate = 48000.0f;

/** Stereo noise, the same for the same seed: left then right, `length` samples each. */
std::vector<float> noise (int length, std::uint32_t seed)
{
    // One vector holds both channels: left in the first `length` samples, right in the second.
    std::vector<float> samples (2 * static_cast<size_t> (length));

    for (auto& x : samples)
    {
        // A linear congruential step that wraps modulo 2^32 through unsigned overflow, so a seed
        // always yields the same sequence.
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits over 2^24 lie in [0, 1); subtracting 0.5 centres the noise on [-0.5,
        // 0.5).
        x = static_cast<float> (seed >> 8) / 16777216.0f - 0.5f;
    }

    return samples;
}

void process (Engine& engine, const Setting& setting, std::vector<float>& stereo)
{
    // Each channel is half the vector: left starts at data(), right at data() + n.
    const int n = static_cast<int> (stereo.size() / 2);
    engine.process (setting, stereo.data(), stereo.data() + n, n);
}

bool bitIdentical (const float* a, const float* b, int n)
{
    // memcmp compares bit patterns, so 0.0 and -0.0 count as different and any difference in
    // rounding fails.
    return std::memcmp (a, b, sizeof (float) * static_cast<size_t> (n)) == 0;
}
} // namespace

// Rebuilds the chain by hand from the engine's running designs and demands the engine's output bit
// for bit, which pins down the order of stages.
TEST (Engine, RunsHighPassLowPassThenBandsLowToHigh)
{
    Engine engine;
    const auto setting = everyStageOn();
    auto block = noise (256, 1);
    const auto input = block;
    process (engine, setting, block);

    const auto c = engine.runningDesigns();
    EXPECT_EQ (c.hp.order, 4);
    EXPECT_EQ (c.lp.order, 3);

    for (int ch = 0; ch < 2; ++ch)
    {
        std::vector<float> expected (input.begin() + ch * 256, input.begin() + (ch + 1) * 256);
        // Fresh states for each channel, high-pass before low-pass, the order under test.
        FilterStage::HighOrderState hp, lp;
        hp.processBlock (c.hp, expected.data(), 256);
        lp.processBlock (c.lp, expected.data(), 256);

        // Bands in array order, which everyStageOn fills from 100 Hz up to 10 kHz.
        for (auto& bandParams : c.bands)
        {
            FilterStage::FilterInstance band;
            band.params = bandParams;
            band.processBlock (expected.data(), nullptr, 256);
        }

        // Bit equality needs the same float operations in the same order as the engine.
        EXPECT_TRUE (bitIdentical (block.data() + ch * 256, expected.data(), 256)) << "channel " << ch;
    }
}

TEST (Engine, ResetClearsTheBandsButNotTheCutFilters)
{
    Engine engine;
    auto block = noise (256, 1);
    process (engine, everyStageOn(), block);

    const auto before = engine.memories();
    engine.reset();
    const auto after = engine.memories();

    for (const auto& band : after.bands)
        for (const auto& channel : band)
        {
            EXPECT_EQ (channel.u, 0.0f);
            EXPECT_EQ (channel.s, 0.0f);
            EXPECT_EQ (channel.e1, 0.0f);
            EXPECT_EQ (channel.e2, 0.0f);
        }

    // The high-pass memory passes through reset unchanged, while every band field above is zeroed.
    EXPECT_EQ (after.hp[0].states[0].u, before.hp[0].states[0].u);
    EXPECT_EQ (after.hp[0].states[0].s, before.hp[0].states[0].s);
    // A nonzero memory keeps the equality above from being 0 against 0.
    EXPECT_NE (before.hp[0].states[0].s, 0.0f);
}

TEST (Engine, ResumesABandFromTheMemoryItHadWhenSwitchedOff)
{
    Engine engine;
    auto setting = everyStageOn();
    setting.hpOn = setting.lpOn = false;
    // Only band 1 runs, so its memory is all the engine changes.
    setting.bandOn[0] = setting.bandOn[2] = setting.bandOn[3] = false;

    auto first = noise (256, 1);
    process (engine, setting, first);
    // The left channel's memory of band 1 at the moment it is switched off.
    const auto kept = engine.memories().bands[1][0];

    setting.bandOn[1] = false;
    auto whileOff = noise (1024, 2);
    process (engine, setting, whileOff);
    // 1024 samples with the band off leave its memory exactly where it was.
    EXPECT_EQ (engine.memories().bands[1][0].u, kept.u);
    EXPECT_EQ (engine.memories().bands[1][0].e1, kept.e1);

    // Switched on again, the band fades in (10 ms) from the memory it kept.
    setting.bandOn[1] = true;
    auto resumed = noise (1024, 3);
    const auto input = resumed;
    process (engine, setting, resumed);

    // The reference starts from the kept memory and filters the whole block at full strength. Past
    // the 480-sample fade, 10 ms at 48 kHz, the engine must match it from sample 512 on.
    FilterStage::FilterInstance expected;
    expected.params = engine.runningDesigns().bands[1];
    expected.leftState = kept;
    std::vector<float> left (input.begin(), input.begin() + 1024);
    expected.processBlock (left.data(), nullptr, 1024);
    EXPECT_TRUE (bitIdentical (resumed.data() + 512, left.data() + 512, 512));
    // The engine's band memory ends where the reference's does after all 1024 samples.
    EXPECT_EQ (engine.memories().bands[1][0].u, expected.leftState.u);
    EXPECT_EQ (engine.memories().bands[1][0].e1, expected.leftState.e1);
}

TEST (Engine, TakesASettingAtOnceWhenAskedAndAtANewSampleRate)
{
    // From rest, after `applyAtOnce` or at another rate: the target's designs at once, nothing
    // fading or gliding from the setting before.
    const auto target = everyStageOn();
    auto before = target;
    before.freq[1] = 200.0f;
    before.bandOn[2] = false;
    before.hpOrder = 2;

    // The reference: a fresh engine given the target from rest.
    Engine fresh;
    auto expected = noise (512, 9);
    process (fresh, target, expected);

    for (int way = 0; way < 2; ++way)
    {
        Engine engine;
        auto played = before;
        // Way 1 plays `before` at 44.1 kHz, so the target's 48 kHz arrives as a new rate; way 0
        // keeps the rate and relies on applyAtOnce.
        played.sampleRate = way == 0 ? rate : 44100.0f;
        // Silence keeps the memories at rest, so only the earlier setting could make the output
        // differ from the fresh engine's.
        std::vector<float> silence (1024, 0.0f);
        process (engine, played, silence);

        if (way == 0)
            engine.applyAtOnce();

        auto actual = noise (512, 9);
        process (engine, target, actual);
        // 1024 floats cover both 512-sample channels.
        EXPECT_TRUE (bitIdentical (actual.data(), expected.data(), 1024)) << (way == 0 ? "asked" : "new rate");
    }
}

TEST (Engine, FadesASwitchShapeOrSlopeChangeInTenMillisecondsFromTheOldChainToTheNew)
{
    struct Change
    {
        const char* what;
        void (*apply) (Setting&);
    };

    const Change changes[] = {
        { "a band switched on",
          [] (Setting& s)
          {
              s.bandOn[1] = true;
          } },
        { "a shelf turned bell",
          [] (Setting& s)
          {
              s.shape[0] = FilterStage::peak;
          } },
        { "a steeper high-pass",
          [] (Setting& s)
          {
              s.hpOrder = 8;
          } },
    };

    // 480 samples is 10 ms at 48 kHz.
    constexpr int fadeLength = 480, length = 1024;
    auto before = everyStageOn();
    before.bandOn[1] = false;

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        auto after = before;
        change.apply (after);

        // The same history into three engines: one keeps the old setting, one takes the new at
        // once, one fades.
        Engine old, next, faded;

        for (auto* engine : { &old, &next, &faded })
        {
            auto history = noise (512, 4);
            process (*engine, before, history);
        }

        // `next` switches at once to produce the chain's target output; `old` keeps the old
        // setting without any switch.
        next.applyAtOnce();
        const auto input = noise (length, 5);
        auto oldOut = input, nextOut = input, fadedOut = input;
        process (old, before, oldOut);
        process (next, after, nextOut);
        process (faded, after, fadedOut);

        double largestStray = 0.0;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
            {
                const auto k = static_cast<size_t> (c * length + i);

                // Once the fade ends, the fading engine must equal the at-once engine bit for bit.
                if (i >= fadeLength)
                {
                    ASSERT_EQ (fadedOut[k], nextOut[k]) << "after the fade, sample " << i;
                    continue;
                }

                // Along a curve flat at both ends: x^3 (6x^2 - 15x + 10).
                const double x = (i + 1.0) / fadeLength;
                // Horner form of 6x^5 - 15x^4 + 10x^3. With x = (i + 1) / 480 the last fade
                // sample, i = 479, weighs exactly 1, and x = 0.5 weighs 0.5.
                const double weight = x * x * x * (x * (x * 6.0 - 15.0) + 10.0);
                // The crossfade of the old and new chains' outputs that the fading engine should
                // produce.
                const double expected = oldOut[k] + (double (nextOut[k]) - oldOut[k]) * weight;
                largestStray = std::max (largestStray, std::abs (fadedOut[k] - expected));
            }

        // 1e-5 allows for float rounding between the engine's blend and this one in double.
        EXPECT_LT (largestStray, 1.0e-5);
    }
}

TEST (Engine, AFastMoveWithinOneBlockStaysNearAFilterDesignedForEverySample)
{
    struct Move
    {
        const char* what;
        Setting from, to;
        int stage;
        /** Today's density of designs stays 11 dB or more below it; ten times fewer points go 15 dB
            or more above it (the straight lines between designs stray from the path). */
        double boundDb;
    };

    // From Setting's defaults only the rate, band frequencies and Qs and the cut settings change,
    // so each move switches on just its own stage.
    Setting still;
    still.sampleRate = rate;

    for (int b = 0; b < 4; ++b)
    {
        still.freq[b] = 1000.0f;
        still.q[b] = 0.707f;
    }

    still.hpFreq = 20.0f;
    still.lpFreq = 20000.0f;
    // Order 1 for both cuts, so only the moved stage's own order shapes the test.
    still.hpOrder = still.lpOrder = 1;

    auto steepHighPass = still;
    steepHighPass.hpOn = true;
    steepHighPass.hpOrder = 8;
    auto steepHighPassMoved = steepHighPass;
    // The high-pass cut moves 100-fold, 20 Hz to 2 kHz, within one block.
    steepHighPassMoved.hpFreq = 2000.0f;

    auto narrowBell = still;
    narrowBell.bandOn[1] = true;
    narrowBell.q[1] = 8.0f;
    narrowBell.gain[1] = 12.0f;
    narrowBell.freq[1] = 200.0f;
    auto narrowBellMoved = narrowBell;
    // The bell moves three octaves, 200 Hz to 1.6 kHz.
    narrowBellMoved.freq[1] = 1600.0f;

    const Move moves[] = {
        { "48 dB/oct high-pass, 20 Hz to 2 kHz", steepHighPass, steepHighPassMoved, Setting::hpStage, -60.0 },
        { "Q 8 bell at +12 dB, 200 Hz to 1.6 kHz", narrowBell, narrowBellMoved, Setting::firstBandStage + 1, -30.0 },
    };

    for (const auto& move : moves)
        for (const int block : { 512, 2048 })
        {
            SCOPED_TRACE (std::string (move.what) + ", blocks of " + std::to_string (block));

            // Three blocks: still at the start, the move within the second, still at its end.
            Engine engine;
            const auto input = noise (3 * block, 21);
            std::vector<float> output (input.size());

            // Block 0 plays `from`; blocks 1 and 2 play `to`, so the engine starts its glide at
            // block 1.
            for (int b = 0; b < 3; ++b)
            {
                std::vector<float> piece (2 * static_cast<size_t> (block));

                for (int c = 0; c < 2; ++c)
                    std::copy_n (input.begin() + c * 3 * block + b * block, block, piece.begin() + c * block);

                process (engine, b == 0 ? move.from : move.to, piece);

                for (int c = 0; c < 2; ++c)
                    std::copy_n (piece.begin() + c * block, block, output.begin() + c * 3 * block + b * block);
            }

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
                // The path reaches `to` at the last sample of the second block. With block 512, i
                // = 512 gives 1/512 and i = 1023 gives 1.
                const float fraction = static_cast<float> (i - block + 1) / static_cast<float> (block);
                const auto at = i < block ? move.from : i < 2 * block ? move.from.towards (move.to, fraction) : move.to;
                // Designs only the stage under test, into the band pointers or the cut parameters.
                at.design (move.stage, bandPointers, hp, lp);

                for (int c = 0; c < 2; ++c)
                {
                    float x = input[static_cast<size_t> (c * 3 * block + i)];

                    // The high-pass runs through its cut state; a bell runs as a single section,
                    // bands[1] for firstBandStage + 1.
                    if (move.stage == Setting::hpStage)
                        cutStates[c].processBlock (hp, &x, 1);
                    else
                        FilterStage::processSection (bands[move.stage - Setting::firstBandStage], bandStates[c], &x, 1);

                    // The still first block stays out of both sums.
                    if (i >= block)
                    {
                        const double error = double (output[static_cast<size_t> (c * 3 * block + i)]) - x;
                        errorSquares += error * error;
                        signalSquares += double (x) * x;
                    }
                }
            }

            // The error's power against the reference's, over the move and the block after it.
            const double errorDb = 10.0 * std::log10 (errorSquares / signalSquares);
            std::cout << "[ figure   ] " << move.what << ", blocks of " << block << ": error " << errorDb << " dB\n";
            // The bounds are -60 dB for the steep high-pass and -30 dB for the narrow bell.
            EXPECT_LT (errorDb, move.boundDb);
        }
}
