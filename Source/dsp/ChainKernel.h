#pragma once

// The chain's SIMD kernel, compiled once per instruction set (ChainKernelSse2.cpp,
// ChainKernelAvx2.cpp, ChainKernelAvx512.cpp on x86-64, ChainKernelNeon.cpp on arm64) and chosen
// at run time; shared by those files and Chain.cpp only.

#include "Chain.h"

#include <iterator>

#include <xsimd/xsimd.hpp>

// The kernels this build has; Source/dsp/CMakeLists.txt compiles the same files for the same
// processors. Any other processor runs the chain one section after another.
#if defined(__x86_64__) || defined(_M_X64)
#define VORLA_CHAIN_X86 1
#elif defined(__aarch64__) || defined(_M_ARM64)
#define VORLA_CHAIN_NEON 1
#endif

namespace FilterStage::detail
{
/** Each section feeds the next this many samples later, so that the step of one section never
    waits for the result of the one before it in the same sample: the loop is bound by how many
    operations the processor issues, not by how long one of them takes. */
constexpr int chainSkew = 3;

/** The chain laid out for a kernel of `width` lanes per vector, each section on each channel in
    a lane of its own. Each channel's sections run side by side in their own `vectors` vectors
    where both channels' weights then sit in the same positions of theirs, so that a gliding weight
    is computed once for both (`split`); otherwise the channels of a section share a vector's
    neighbouring lanes, which takes fewer vectors for short chains. Within a channel's vectors (or
    all of them), section k runs in vector k mod V, so each section's input is the output of the
    same lanes of the vector before: stored and loaded whole and aligned, so the processor forwards
    every store to its load. Only the first vector takes its input from the last, rotated by one
    section's lanes, with the block's new samples in its lowest lanes. Every field below is in
    these positions. */
struct ChainLanes
{
    /** Whole vectors of up to 16 lanes, and rows of the rings that keep each vector aligned. */
    static constexpr int maxLanes = 32;
    static_assert (maxLanes >= 2 * maxChainSections && maxLanes % 16 == 0);
    static constexpr int numWeights = static_cast<int> (std::size (sectionWeights));

    /** The weights, in the order of sectionWeights. */
    alignas (64) float weights[numWeights][maxLanes];
    /** Each weight's step per sample (glideStep) where a lane glides, else -0. */
    alignas (64) float steps[numWeights][maxLanes];
    /** The step at which each lane's section sees the block's first sample. */
    alignas (64) float start[maxLanes];
    alignas (64) float u[maxLanes], s[maxLanes], e1[maxLanes], e2[maxLanes];
    /** What each lane reads next, per step modulo the skew: the outputs of the section before,
        shifted by one section's lanes, with the block's new samples in the first lanes. */
    alignas (64) float feed[chainSkew][maxLanes];
    /** Each step's e, per step modulo the skew, where the kernel has too few registers to hold
        e1 and e2 beside u and s: the two steps before are e1 and e2. */
    alignas (64) float history[chainSkew][maxLanes];
    /** Where `routed`: non-zero where the two channels become their sum and difference before
        the lane's section (processChain halves what needs halving after the chain) ... */
    alignas (64) float mixes[maxLanes];
    /** ... and non-zero where the lane's section passes its channel through untouched. */
    alignas (64) float bypass[maxLanes];

    int sections = 0;
    int channels = 0;
    int width = 0;
    /** Vectors per channel where `split`, else in all. */
    int vectors = 0;
    bool split = false;
    bool anyGliding = false;
    /** Some sections mix the channels or pass one through. */
    bool routed = false;
    /** The index, within the glide, of the first sample of this run. */
    int firstSample = 0;
    /** Where the last section's output for each channel is. */
    int lastPosition[2] = {};
};

struct ChainKernel
{
    template <class Arch>
    void operator() (Arch, ChainLanes& lanes, float* left, float* right, int numSamples) const noexcept;
};

#if VORLA_CHAIN_X86
extern template void ChainKernel::operator()<xsimd::avx512f> (xsimd::avx512f, ChainLanes&, float*, float*,
                                                              int) const noexcept;
extern template void ChainKernel::operator()<xsimd::avx2> (xsimd::avx2, ChainLanes&, float*, float*,
                                                           int) const noexcept;
extern template void ChainKernel::operator()<xsimd::sse2> (xsimd::sse2, ChainLanes&, float*, float*,
                                                           int) const noexcept;
#elif VORLA_CHAIN_NEON
extern template void ChainKernel::operator()<xsimd::neon64> (xsimd::neon64, ChainLanes&, float*, float*,
                                                             int) const noexcept;
#endif
} // namespace FilterStage::detail
