// Filter costs, each against a plain transposed direct-form II biquad on the same block
// (BM_Baseline_*). Compare the rows of one run; scripts/bench.sh prints the ratios.

#include "Chain.h"
#include "FilterStage.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr int blockSize = 512;

// A fixed seed gives the same 512 samples in -1..1 on every call and every run.
std::vector<float> noiseBlock()
{
    std::vector<float> v (blockSize);
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);

    for (auto& x : v)
        x = dist (rng);

    return v;
}

/** The textbook structure, as a yardstick for the section step. */
struct DirectFormBiquad
{
    // Fixed coefficients: each sample costs five multiplies and four adds, carrying two state
    // values between calls.
    float b0 = 1.0f, b1 = -1.8f, b2 = 0.82f, a1 = -1.79f, a2 = 0.81f, z1 = 0.0f, z2 = 0.0f;

    void process (float* samples, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const float x = samples[i];
            const float y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            samples[i] = y;
        }
    }
};

void BM_Baseline_DirectFormBiquad (benchmark::State& state)
{
    auto block = noiseBlock();
    DirectFormBiquad biquad;

    // The block is filtered in place, so each iteration runs on the previous one's output, as in
    // the other rows.
    for (auto _ : state)
    {
        biquad.process (block.data(), blockSize);
        // Keeps the filtered block observable so the loop is not optimised away.
        benchmark::DoNotOptimize (block.data());
    }

    // Items are samples, so rows compare as samples per second.
    state.SetItemsProcessed (state.iterations() * blockSize);
}

void BM_BandSectionStep (benchmark::State& state)
{
    auto block = noiseBlock();
    FilterStage::FilterInstance band;
    band.params.setFilter (1000.0f, 0.707f, 6.0f, FilterStage::peak, 48000.0f);

    for (auto _ : state)
    {
        band.processBlock (block.data(), nullptr, blockSize);
        benchmark::DoNotOptimize (block.data());
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

void BM_CutFilterOrder8 (benchmark::State& state)
{
    auto block = noiseBlock();
    FilterStage::HigherOrderParams params;
    FilterStage::HighOrderState memory;
    // An 8th-order design, which the full-chain row below runs as four sections.
    params.setFilter (8, 100.0f, FilterStage::highPass, 48000.0f);

    for (auto _ : state)
    {
        memory.processBlock (params, block.data(), blockSize);
        benchmark::DoNotOptimize (block.data());
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

void BM_DesignUnchanged (benchmark::State& state)
{
    FilterStage::MZTiBiquadParams params;
    params.setFilter (1000.0f, 0.707f, 6.0f, FilterStage::peak, 48000.0f);

    for (auto _ : state)
    {
        // Every call repeats the same arguments, so this times a design request that changes
        // nothing; BM_DesignFull times one with a new frequency each call.
        params.setFilter (1000.0f, 0.707f, 6.0f, FilterStage::peak, 48000.0f);
        benchmark::DoNotOptimize (params);
    }
}

void BM_DesignFull (benchmark::State& state)
{
    FilterStage::MZTiBiquadParams params;
    float freq = 1000.0f;

    for (auto _ : state)
    {
        // The frequency steps 1 Hz per call from 1000 and wraps after passing 2000 (2001 goes back
        // to 1000), so no two consecutive calls match.
        freq = freq > 2000.0f ? 1000.0f : freq + 1.0f;
        params.setFilter (freq, 0.707f, 6.0f, FilterStage::highShelf, 48000.0f);
        benchmark::DoNotOptimize (params);
    }
}

void BM_ResponseOverDisplayWidth (benchmark::State& state)
{
    std::vector<float> freqs (290), sin2 (290), power (290);

    for (size_t i = 0; i < freqs.size(); ++i)
        freqs[i] = 20.0f * std::pow (1000.0f, static_cast<float> (i) / 289.0f);

    // Built once outside the loop, so only getResponse is timed.
    FilterStage::FilterResponse::createSin2W2 (sin2.data(), freqs.data(), 48000.0, 290);
    FilterStage::MZTiBiquadParams params;
    params.setFilter (1000.0f, 0.707f, 6.0f, FilterStage::peak, 48000.0f);

    for (auto _ : state)
    {
        FilterStage::FilterResponse::getResponse (params, power.data(), sin2.data(), 290, true);
        benchmark::DoNotOptimize (power.data());
    }
}
/** The full chain (both cut filters at 48 dB/oct and four bands, stereo) through one kernel,
    still or with every section gliding to a new design, in stereo or placed apart as the
    processor's placed row is (high-pass on the side, low-pass on the left, Low on the mid, LoMid
    in stereo, HiMid on the right, High on the side): what a processor with only that instruction
    set takes (the processor's own rows run the one `best` chooses). */
void BM_FullChainKernel (benchmark::State& state)
{
    // Range 0 is the instruction set, range 1 whether sections glide to a target design, range 2
    // whether stages are placed apart.
    const auto instructions = static_cast<FilterStage::ChainInstructions> (state.range (0));

    // Skips rather than runs on processors lacking that set.
    if (! FilterStage::chainInstructionsAvailable (instructions))
    {
        state.SkipWithError ("this processor lacks the instruction set");
        return;
    }

    FilterStage::HigherOrderParams cuts[2], cutTargets[2];
    FilterStage::MZTiBiquadParams bands[4], bandTargets[4];
    // Two zeroed states per section, one per channel.
    FilterStage::SectionState states[FilterStage::maxChainSections][2] {};
    FilterStage::ChainSection chain[FilterStage::maxChainSections];
    int count = 0;

    for (int c = 0; c < 2; ++c)
    {
        const auto type = c == 0 ? FilterStage::highPass : FilterStage::lowPass;
        cuts[c].setFilter (8, c == 0 ? 40.0f : 15000.0f, type, 48000.0f);
        cutTargets[c].setFilter (8, c == 0 ? 41.0f : 15300.0f, type, 48000.0f);

        // Each cut contributes four sections, so count reaches 8 before the bands. A section gets
        // a target design only when gliding, else nullptr.
        for (int k = 0; k < 4; ++k, ++count)
            chain[count] = { &cuts[c].sections[k],
                             { &states[count][0], &states[count][1] },
                             state.range (1) != 0 ? &cutTargets[c].sections[k] : nullptr };
    }

    for (int b = 0; b < 4; ++b, ++count)
    {
        // Bands at 100, 400, 1600 and 6400 Hz, with targets 2 percent higher.
        const float freq = 100.0f * std::pow (4.0f, static_cast<float> (b));
        bands[b].setFilter (freq, 1.0f, 3.0f, FilterStage::peak, 48000.0f);
        bandTargets[b].setFilter (freq * 1.02f, 1.0f, 3.0f, FilterStage::peak, 48000.0f);
        chain[count] = { &bands[b],
                         { &states[count][0], &states[count][1] },
                         state.range (1) != 0 ? &bandTargets[b] : nullptr };
    }

    if (state.range (2) != 0)
    {
        using FilterStage::ChannelMix;
        // Sets the mix on the group's first section and removes, on each section of the group, the
        // state of the channel other than `alone`. place (0, 3, 1, …) thus keeps only channel 1's
        // state for the high-pass.
        const auto place = [&] (int first, int last, int alone, ChannelMix mix)
        {
            chain[first].mix = mix;

            for (int k = first; k <= last; ++k)
                chain[k].states[1 - alone] = nullptr;
        };

        // Section 9, LoMid, is left unplaced with both states.
        place (0, 3, 1, ChannelMix::toMidSide);     // side
        place (4, 7, 0, ChannelMix::toLeftRight);   // left
        place (8, 8, 0, ChannelMix::toMidSide);     // mid
        place (10, 10, 1, ChannelMix::toLeftRight); // right
        place (11, 11, 1, ChannelMix::toMidSide);   // side
    }

    // Both calls return the same noise, so left and right start identical.
    auto left = noiseBlock(), right = noiseBlock();

    for (auto _ : state)
    {
        FilterStage::processChain (chain, count, left.data(), right.data(), blockSize, instructions);
        benchmark::DoNotOptimize (left.data());
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}
} // namespace

BENCHMARK (BM_Baseline_DirectFormBiquad);
BENCHMARK (BM_BandSectionStep);
BENCHMARK (BM_CutFilterOrder8);
BENCHMARK (BM_DesignUnchanged);
BENCHMARK (BM_DesignFull);
BENCHMARK (BM_ResponseOverDisplayWidth);
// ArgsProduct runs every combination: 3 sets × 2 × 2 gives 12 rows.
BENCHMARK (BM_FullChainKernel)
    ->ArgNames ({ "set", "gliding", "placed" })
    ->ArgsProduct ({ { static_cast<int> (FilterStage::ChainInstructions::sse2),
                       static_cast<int> (FilterStage::ChainInstructions::avx2),
                       static_cast<int> (FilterStage::ChainInstructions::avx512) },
                     { 0, 1 },
                     { 0, 1 } });
