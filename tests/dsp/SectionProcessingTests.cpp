/*
 * Runs FilterInstance sections over impulses and noise, then checks what processBlock leaves in
 * the samples and in each channel's state. The impulse tests compare the spectrum of the filtered
 * impulse with the designed response, which ties processing to design. The other tests cover
 * pass-through with default or flat weights, null channels and empty counts, channel independence,
 * and a state poisoned by NaN or infinity being zeroed at the end of the block.
 */
#include "DspTestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

using namespace FilterStage;
using namespace vorla::test;

namespace
{
std::vector<float> noise (size_t n, unsigned seed)
{
    // A fixed seed gives the same noise on every run, and different seeds give unrelated channels.
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> v (n);

    for (auto& x : v)
        x = dist (rng);

    return v;
}
} // namespace

TEST (SectionProcessing, ImpulseResponseHasTheDesignedSpectrum)
{
    struct Row
    {
        const char* what;
        float freq, q, gain;
        MZTiFilterType type;
        float rate;
    };

    const Row rows[] = {
        { "+6 dB peak", 1000.0f, 0.707f, 6.0f, peak, 48000.0f },
        { "low shelf", 200.0f, 1.2f, -9.0f, lowShelf, 44100.0f },
        { "high shelf", 8000.0f, 0.707f, 12.0f, highShelf, 44100.0f },
        { "low-pass 2", 3000.0f, 2.0f, 0.0f, lowPass2, 96000.0f },
        { "high-pass 1", 300.0f, 0.0f, 0.0f, highPass1, 48000.0f },
    };

    for (const auto& row : rows)
    {
        FilterInstance band;
        band.params.setFilter (row.freq, row.q, row.gain, row.type, row.rate);
        // 16384 samples let the response die away, so the truncated impulse response stands for
        // the whole filter. It is checked to 0.01 dB at three fixed frequencies and at the design
        // frequency.
        std::vector<float> impulse (16384, 0.0f);
        impulse[0] = 1.0f;
        band.processBlock (impulse.data(), nullptr, static_cast<int> (impulse.size()));

        for (double f : { 100.0, 1000.0, 5000.0, static_cast<double> (row.freq) })
            EXPECT_NEAR (spectrumDb (impulse, f, row.rate), responseDb ({ &band.params }, f, row.rate), 0.01)
                << row.what << " at " << f << " Hz";
    }

    FilterInstance bell;
    bell.params.setFilter (1000.0f, 0.707f, 6.0f, peak, 48000.0f);
    std::vector<float> impulse (16384, 0.0f);
    impulse[0] = 1.0f;
    bell.processBlock (impulse.data(), nullptr, 16384);
    // The worked bell must give +6 dB at its centre, to a thousandth of a dB.
    EXPECT_NEAR (spectrumDb (impulse, 1000.0, 48000.0), 6.0, 1e-3);
}

TEST (SectionProcessing, NewInstancePassesBothChannelsThrough)
{
    FilterInstance band;
    auto left = noise (256, 1), right = noise (256, 2);
    const auto l0 = left, r0 = right;

    band.processBlock (left.data(), right.data(), 256);

    // The integrator form computes s + (x - s), exact up to one rounding of the input.
    for (size_t i = 0; i < 256; ++i)
    {
        ASSERT_NEAR (left[i], l0[i], 1.2e-7f) << i;
        ASSERT_NEAR (right[i], r0[i], 1.2e-7f) << i;
    }
}

TEST (SectionProcessing, FlatPeakPassesThroughWithinRounding)
{
    FilterInstance band;
    // A 0 dB peak still runs the full section, so the output differs from the input only by
    // rounding, within 1e-5.
    band.params.setFilter (1000.0f, 0.707f, 0.0f, peak, 48000.0f);
    auto left = noise (4096, 3);
    const auto input = left;

    band.processBlock (left.data(), nullptr, 4096);

    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_NEAR (left[i], input[i], 1e-5f) << i;
}

TEST (SectionProcessing, SkipsNullChannelsAndEmptyCounts)
{
    FilterInstance band;
    band.params.setFilter (1000.0f, 1.0f, 6.0f, peak, 48000.0f);
    auto block = noise (64, 4);
    const auto input = block;

    band.processBlock (block.data(), nullptr, 64);
    // With no right channel, only the left state moves.
    EXPECT_NE (band.leftState.s, 0.0f);
    EXPECT_EQ (band.rightState.s, 0.0f);

    FilterInstance other = band;
    other.leftState = {};
    auto right = input;
    // The copy has the same weights and a zeroed left state. Running the same input on the right
    // alone must therefore give exactly the left output from before.
    other.processBlock (nullptr, right.data(), 64);
    EXPECT_EQ (other.leftState.s, 0.0f);
    EXPECT_EQ (right, block);

    const auto stateBefore = band.leftState;
    auto untouched = input;
    band.processBlock (untouched.data(), untouched.data(), 0);
    // Zero and negative counts leave both the samples and the state untouched.
    band.processBlock (untouched.data(), untouched.data(), -1);
    EXPECT_EQ (untouched, input);
    EXPECT_EQ (std::memcmp (&band.leftState, &stateBefore, sizeof (SectionState)), 0);
}

TEST (SectionProcessing, KeepsTheChannelsIndependent)
{
    FilterInstance band;
    band.params.setFilter (2500.0f, 3.0f, -8.0f, peak, 44100.0f);
    auto left = noise (512, 5);
    auto right = left;

    band.processBlock (left.data(), right.data(), 512);

    // Equal inputs give equal outputs only if each channel keeps its own state; a shared state
    // would let the left samples change the right.
    EXPECT_EQ (left, right);
}

TEST (SectionProcessing, ClearsAPoisonedStateAtTheEndOfTheBlock)
{
    FilterInstance band;
    band.params.setFilter (1000.0f, 1.0f, 6.0f, peak, 48000.0f);
    auto block = noise (64, 6);
    block[10] = std::numeric_limits<float>::quiet_NaN();
    auto right = noise (64, 7);
    right[63] = std::numeric_limits<float>::infinity();

    // The NaN at sample 10 and the infinity at the last sample reach the state. After the block
    // the state is zeroed, so the next block starts from zero and its output stays finite.
    band.processBlock (block.data(), right.data(), 64);
    EXPECT_EQ (band.leftState.s, 0.0f);
    EXPECT_EQ (band.rightState.u, 0.0f);

    auto next = noise (64, 8);
    band.processBlock (next.data(), nullptr, 64);

    for (float v : next)
        ASSERT_TRUE (std::isfinite (v));
}
