#pragma once

#include "FilterStage.h"

namespace FilterStage
{
/** One section of a chain: its coefficients and its memory for the left and the right channel.
    With a target, the coefficients glide from `params` to `target` across the call's samples, as
    processSectionGliding runs them. */
struct ChainSection
{
    const MZTiBiquadParams* params = nullptr;
    SectionState* states[2] = { nullptr, nullptr };
    const MZTiBiquadParams* target = nullptr;
};

/** The most sections a chain holds: two cut filters of four sections and four bands. */
constexpr int maxChainSections = 12;

/** Which instructions the chain runs on: the widest this processor has, or SSE2, which every
    x86-64 has (so that both can be checked on one machine). */
enum class ChainInstructions
{
    best,
    baseline
};

/** Runs `count` sections in series, in place, over the left channel and, when not null, the right.
    Every section sees exactly the samples and does exactly the arithmetic of processSection, so
    the result is the same bit for bit; the sections and channels run side by side in SIMD lanes,
    each section one sample behind the one before it.
*/
void processChain (const ChainSection* sections, int count, float* left, float* right, int numSamples,
                   ChainInstructions instructions = ChainInstructions::best) noexcept;

/** The same result, one section and one channel after another with processSection: the reference. */
void processChainInTurn (const ChainSection* sections, int count, float* left, float* right, int numSamples) noexcept;

/** Name of the instruction set processChain uses on this processor ("avx2", "sse2"). */
const char* chainInstructionSet() noexcept;
} // namespace FilterStage
