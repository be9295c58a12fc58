// The side-by-side chain against the plain section step, section after section: the same output
// and the same memory, bit for bit, whatever the designs, blocks, channels and input.

#include "Chain.h"
#include "DspTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <random>
#include <string>

using namespace FilterStage;

namespace
{
/** Two copies of a chain's memory, one run side by side, one in turn. */
struct Rig
{
    MZTiBiquadParams bands[4], bandTargets[4];
    HigherOrderParams cuts[2], cutTargets[2];
    SectionState fast[maxChainSections][2] {}, plain[maxChainSections][2] {};

    /** Where not empty, by section: the mix before it and the channel it passes through (-1 none). */
    struct Route
    {
        ChannelMix mix;
        int passes;
    };
    std::vector<Route> routes;

    /** Random mixes and one-channel sections for every section, each kind about a third of the time. */
    void route (std::mt19937& rng)
    {
        routes.clear();

        for (int k = 0; k < maxChainSections; ++k)
            routes.push_back ({ static_cast<ChannelMix> (rng() % 3), static_cast<int> (rng() % 3) - 1 });
    }

    /** The sections in use: some of the cut filters' sections, then some bands; with `glide`,
        every other one glides towards its target; with `routes`, mixed and placed as they say. */
    int layout (unsigned mask, ChainSection* fastChain, ChainSection* plainChain, bool glide = false)
    {
        int count = 0;

        const auto add = [&] (const MZTiBiquadParams& p, const MZTiBiquadParams& target)
        {
            const auto* to = glide && count % 2 == 0 ? &target : nullptr;
            fastChain[count] = { &p, { &fast[count][0], &fast[count][1] }, to };
            plainChain[count] = { &p, { &plain[count][0], &plain[count][1] }, to };

            if (! routes.empty())
                for (auto* chain : { fastChain, plainChain })
                {
                    const auto& r = routes[static_cast<size_t> (count)];
                    chain[count].mix = r.mix;

                    if (r.passes >= 0)
                        chain[count].states[r.passes] = nullptr;
                }

            ++count;
        };

        for (int c = 0; c < 2; ++c)
            if (mask & (1u << c))
                for (int k = 0; k < cuts[c].numSections(); ++k)
                    add (cuts[c].sections[k], cutTargets[c].sections[k]);

        for (int b = 0; b < 4; ++b)
            if (mask & (4u << b))
                add (bands[b], bandTargets[b]);

        return count;
    }

    bool sameMemory() const { return std::memcmp (fast, plain, sizeof (fast)) == 0; }
};

using Channels = std::array<std::vector<float>, 2>;

/** Two channels of `n` samples of noise. */
Channels noise (std::mt19937& rng, int n)
{
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
    Channels channels;

    for (auto& channel : channels)
    {
        channel.resize (static_cast<size_t> (n));

        for (auto& v : channel)
            v = sample (rng);
    }

    return channels;
}

/** `input` through the chain side by side (`fast`, on `instructions`) and in turn (`plain`). */
std::pair<Channels, Channels> runBothWays (const ChainSection* fast, const ChainSection* plain, int count,
                                           const Channels& input, int channels, ChainInstructions instructions)
{
    auto side = input, turn = input;
    const int n = static_cast<int> (input[0].size());
    processChain (fast, count, side[0].data(), channels == 2 ? side[1].data() : nullptr, n, instructions);
    processChainInTurn (plain, count, turn[0].data(), channels == 2 ? turn[1].data() : nullptr, n);
    return { side, turn };
}

/** Equal bit for bit, NaN included (an empty block holds no data to compare). */
bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp (a.data(), b.data(), sizeof (float) * a.size()) == 0);
}

/** Equal bit for bit, but for which NaN: a NaN through the sum of two channels keeps the sign of
    either operand, as the compiler orders them. */
bool sameBitsButNaNs (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return false;

    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0 && ! (std::isnan (a[i]) && std::isnan (b[i])))
            return false;

    return true;
}

struct Case
{
    const char* what;
    int channels;
    float sampleRate;
    std::vector<int> blocks;
    bool redesignBetweenBlocks;
    bool switchBetweenBlocks;
    bool poison;
    bool glide = false;
    bool routed = false;
};

void design (MZTiBiquadParams (&bands)[4], HigherOrderParams (&cuts)[2], std::mt19937& rng, float sampleRate,
             const int* orders = nullptr)
{
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const auto logBetween = [&] (float lo, float hi)
    {
        return lo * std::pow (hi / lo, unit (rng));
    };

    for (auto& band : bands)
        band.setFilter (logBetween (20.0f, 20000.0f), logBetween (0.3f, 12.0f), 48.0f * unit (rng) - 24.0f,
                        static_cast<MZTiFilterType> (rng() % 7), sampleRate);

    for (int c = 0; c < 2; ++c)
        cuts[c].setFilter (orders != nullptr ? orders[c] : 1 + static_cast<int> (rng() % 8),
                           logBetween (20.0f, 20000.0f), c == 0 ? highPass : lowPass, sampleRate);
}

void design (Rig& rig, std::mt19937& rng, float sampleRate)
{
    design (rig.bands, rig.cuts, rng, sampleRate);
}
} // namespace

TEST (Chain, MatchesThePlainStepBitForBit)
{
    const std::vector<int> sizes = { 0, 1, 2, 3, 17, 31, 32, 33, 64, 127, 511, 512, 513, 1000, 4096 };

    const Case cases[] = {
        { "stereo, every block size, everything on", 2, 48000.0f, sizes, false, false, false },
        { "mono, every block size, everything on", 1, 48000.0f, sizes, false, false, false },
        { "stereo, designs changing between blocks", 2, 44100.0f, { 512, 300, 77, 4096, 1, 512 }, true, false, false },
        { "stereo, switches changing between blocks",
          2,
          96000.0f,
          { 256, 256, 1024, 33, 900, 256, 256 },
          false,
          true,
          false },
        { "mono, switches and designs changing", 1, 22050.0f, { 64, 4096, 65, 2, 640, 31 }, true, true, false },
        { "stereo, NaN and infinity in the input", 2, 48000.0f, { 512, 512, 512, 37, 512 }, false, false, true },
        { "stereo at 384 kHz, long blocks", 2, 384000.0f, { 4096, 4096, 3000 }, true, true, false },
        { "stereo, gliding towards new designs", 2, 48000.0f, sizes, false, true, false, true },
        { "mono, gliding towards new designs", 1, 44100.0f, { 64, 1, 33, 512, 4096, 31 }, false, false, false, true },
        { "stereo, mixed to mid and side and back, some sections on one channel", 2, 48000.0f, sizes, true, true, false,
          false, true },
        { "stereo, mixed and placed, gliding", 2, 44100.0f, sizes, false, true, false, true, true },
        { "stereo, mixed and placed, NaN in the input",
          2,
          48000.0f,
          { 512, 512, 512 },
          false,
          false,
          true,
          false,
          true },
        { "mono, mixes and the other channel's sections left out", 1, 48000.0f, sizes, true, true, false, true, true },
    };

    std::mt19937 rng (2024);

    for (const auto instructions : { ChainInstructions::best, ChainInstructions::sse2, ChainInstructions::avx2,
                                     ChainInstructions::avx512, ChainInstructions::neon, ChainInstructions::plain })
    {
        if (! chainInstructionsAvailable (instructions))
            continue;

        for (const auto& c : cases)
        {
            for (int trial = 0; trial < 6; ++trial)
            {
                Rig rig;
                design (rig, rng, c.sampleRate);
                unsigned mask = 0x3f;

                if (c.routed)
                    rig.route (rng);

                for (size_t block = 0; block < c.blocks.size(); ++block)
                {
                    const int n = c.blocks[block];
                    SCOPED_TRACE (std::string (chainInstructionsName (instructions)) + ", " + c.what + ", trial " +
                                  std::to_string (trial) + ", block " + std::to_string (block) + " of " +
                                  std::to_string (n));

                    if (c.redesignBetweenBlocks && block > 0)
                        design (rig, rng, c.sampleRate);

                    if (c.switchBetweenBlocks && block > 0)
                        mask = rng() % 64;

                    if (c.glide)
                    {
                        const int orders[] = { rig.cuts[0].order, rig.cuts[1].order };
                        design (rig.bandTargets, rig.cutTargets, rng, c.sampleRate, orders);
                    }

                    ChainSection fastChain[maxChainSections], plainChain[maxChainSections];
                    const int count = rig.layout (mask, fastChain, plainChain, c.glide);

                    auto input = noise (rng, n);

                    if (c.poison && block == 1 && n > 20)
                    {
                        input[0][10] = std::numeric_limits<float>::quiet_NaN();
                        input[1][20] = std::numeric_limits<float>::infinity();
                    }

                    const auto [fast, plain] =
                        runBothWays (fastChain, plainChain, count, input, c.channels, instructions);

                    const auto same = c.routed ? sameBitsButNaNs : sameBits;
                    ASSERT_TRUE (same (fast[0], plain[0]));
                    ASSERT_TRUE (same (fast[1], plain[1]));
                    ASSERT_TRUE (rig.sameMemory());

                    if (c.glide)
                    {
                        std::copy (std::begin (rig.bandTargets), std::end (rig.bandTargets), rig.bands);
                        std::copy (std::begin (rig.cutTargets), std::end (rig.cutTargets), rig.cuts);
                    }

                    if (c.poison && block == 2)
                        for (const auto& channel : fast)
                            for (float v : channel)
                                ASSERT_TRUE (std::isfinite (v)) << "the block after the poisoned one";
                }
            }
        }
    }
}

TEST (Chain, MatchesThePlainStepForEveryNumberOfSectionsOnEveryKernel)
{
    // Each kernel lays the lanes out by how many sections and channels there are, and holds them
    // in one to six vectors: every such layout, still and gliding, at lengths around the depth
    // of the pipeline of a full chain (33 steps).
    std::mt19937 rng (7);

    for (const auto instructions :
         { ChainInstructions::sse2, ChainInstructions::avx2, ChainInstructions::avx512, ChainInstructions::neon })
    {
        if (! chainInstructionsAvailable (instructions))
            continue;

        for (int channels = 1; channels <= 3; ++channels)
            for (const bool glide : { false, true })
                for (int count = 1; count <= maxChainSections; ++count)
                    for (const int n : { 32, 35, 300 })
                    {
                        // Three: two channels, mixed and placed, which lays each channel's sections out apart.
                        SCOPED_TRACE (std::string (chainInstructionsName (instructions)) + ", " +
                                      std::to_string (channels) + " channel(s), " + std::to_string (count) +
                                      " sections" + (glide ? " gliding" : "") + ", " + std::to_string (n) + " samples");
                        Rig rig;

                        if (channels == 3)
                            rig.route (rng);

                        const int orders[] = { 8, 8 };
                        design (rig.bands, rig.cuts, rng, 48000.0f, orders);
                        design (rig.bandTargets, rig.cutTargets, rng, 48000.0f, orders);

                        ChainSection fastChain[maxChainSections], plainChain[maxChainSections];
                        ASSERT_EQ (rig.layout (0x3f, fastChain, plainChain, glide), maxChainSections);

                        const auto [fast, plain] = runBothWays (fastChain, plainChain, count, noise (rng, n),
                                                                std::min (channels, 2), instructions);

                        ASSERT_TRUE (sameBits (fast[0], plain[0]));
                        ASSERT_TRUE (sameBits (fast[1], plain[1]));
                        ASSERT_TRUE (rig.sameMemory());
                    }
    }
}

TEST (Chain, LeavesAudioUntouchedWithNothingOn)
{
    std::vector<float> audio (300, 0.25f);
    processChain (nullptr, 0, audio.data(), nullptr, 300);
    EXPECT_TRUE (std::all_of (audio.begin(), audio.end(), [] (float v) { return v == 0.25f; }));
}

TEST (Chain, TakesAKernelThisProcessorRunsForEveryLaneCount)
{
    for (int sections = 1; sections <= maxChainSections; ++sections)
        for (int channels = 1; channels <= 2; ++channels)
            for (const bool gliding : { false, true })
            {
                const auto kernel = chainInstructionsFor (sections, channels, gliding);
                EXPECT_NE (kernel, ChainInstructions::best);
                EXPECT_TRUE (chainInstructionsAvailable (kernel)) << chainInstructionsName (kernel);
            }

            // Each processor's baseline kernel is built and taken.
#if defined(__x86_64__)
    EXPECT_TRUE (chainInstructionsAvailable (ChainInstructions::sse2));
#elif defined(__aarch64__)
    EXPECT_TRUE (chainInstructionsAvailable (ChainInstructions::neon));
    EXPECT_EQ (chainInstructionsFor (maxChainSections, 2, true), ChainInstructions::neon);
#else
    EXPECT_EQ (chainInstructionsFor (maxChainSections, 2, true), ChainInstructions::plain);
#endif
}
