#pragma once

#include "FilterStage.h"

#include <cstdint>

namespace FilterStage
{
/** What becomes of the two channels before a section: nothing, their mid (a + b) / 2 and side
    (a - b) / 2, or, from mid and side, left and right again (a + b, a - b). */
enum class ChannelMix : std::uint8_t
{
    none,
    toMidSide,
    toLeftRight
};

/** One section of a chain: its coefficients and its memory for the first and the second channel,
    null for a channel it passes through untouched. With a target, the coefficients glide from
    `params` to `target` across the call's samples, as processSectionGliding runs them. */
struct ChainSection
{
    const MZTiBiquadParams* params = nullptr;
    SectionState* states[2] = { nullptr, nullptr };
    const MZTiBiquadParams* target = nullptr;
    /** Applied to both channels before this section; ignored for one channel. */
    ChannelMix mix = ChannelMix::none;
};

/** The most sections a chain holds: two cut filters of four sections and four bands. */
constexpr int maxChainSections = 12;

/** Which instructions the chain runs on: `best` lets each call take the fastest kernel this
    processor has for its lanes and whether they glide; the others ask for one kernel (so that each can be
    checked on one machine), and fall back to `best` where the processor lacks it. `plain` runs
    processChainInTurn, which is all a processor without a kernel has. */
enum class ChainInstructions
{
    best,
    sse2,
    avx2,
    avx512,
    neon,
    plain
};

/** Runs `count` sections in series, in place, over the left channel and, when not null, the right.
    Every section sees exactly the samples and does exactly the arithmetic of processSection, so
    the result is the same bit for bit; the sections and channels run side by side in SIMD lanes,
    each section one sample behind the one before it. Channels mixed to mid and side are mixed back
    to left and right after the last section; with one channel, mixes and the sections that pass
    it through are left out.
*/
void processChain (const ChainSection* sections, int count, float* left, float* right, int numSamples,
                   ChainInstructions instructions = ChainInstructions::best) noexcept;

/** The same result, one section and one channel after another with processSection: the reference. */
void processChainInTurn (const ChainSection* sections, int count, float* left, float* right, int numSamples) noexcept;

/** Whether this processor (and its operating system) runs the kernel for `instructions`. */
bool chainInstructionsAvailable (ChainInstructions instructions) noexcept;

/** The kernel `best` takes for `sections` sections on `channels` channels, some `gliding`. */
ChainInstructions chainInstructionsFor (int sections, int channels, bool gliding) noexcept;

/** "sse2", "avx2", "avx512", "neon", "plain" or "best". */
const char* chainInstructionsName (ChainInstructions instructions) noexcept;
} // namespace FilterStage
