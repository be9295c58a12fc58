#pragma once

// The chain's SIMD kernel, compiled once per instruction set (ChainKernelSse2.cpp,
// ChainKernelAvx2.cpp) and chosen at run time; shared by those files and Chain.cpp only.

#include "Chain.h"

#include <xsimd/xsimd.hpp>

namespace FilterStage::detail
{
/** Each section feeds the next this many samples later, so that the step of one section never
    waits for the result of the one before it in the same sample: the loop is bound by how many
    operations the processor issues, not by how long one of them takes. */
constexpr int chainSkew = 3;

/** The chain laid out in lanes: lane k * channels + c is section k on channel c. */
struct ChainLanes
{
    static constexpr int maxLanes = 2 * maxChainSections + 8; // whole vectors of up to 8 lanes

    alignas (64) float g[maxLanes], a2[maxLanes], t0[maxLanes], t1[maxLanes], ts[maxLanes];
    alignas (64) float c0[maxLanes], c1[maxLanes], c2[maxLanes];
    /** The step at which each lane's section sees the block's first sample. */
    alignas (64) float start[maxLanes];
    alignas (64) float u[maxLanes], s[maxLanes], e1[maxLanes], e2[maxLanes];
    /** Each weight's step per sample (glideStep) where a lane glides, else -0. */
    alignas (64) float dg[maxLanes], da2[maxLanes], dt0[maxLanes], dt1[maxLanes], dts[maxLanes];
    alignas (64) float dc0[maxLanes], dc1[maxLanes], dc2[maxLanes];
    /** What each lane reads next, per step modulo the skew: the outputs of the section before,
        shifted by one section's lanes, with the block's new samples in the first lanes. */
    alignas (64) float feed[chainSkew][maxLanes + 8];

    int sections = 0;
    int channels = 0;
    int lanes = 0;
    bool anyGliding = false;
    /** The index, within the glide, of the first sample of this run. */
    int firstSample = 0;
};

using ChainArchs = xsimd::arch_list<xsimd::avx2, xsimd::sse2>;

struct ChainKernel
{
    template <class Arch>
    void operator() (Arch, ChainLanes& lanes, float* left, float* right, int numSamples) const noexcept;
};

extern template void ChainKernel::operator()<xsimd::avx2> (xsimd::avx2, ChainLanes&, float*, float*,
                                                           int) const noexcept;
extern template void ChainKernel::operator()<xsimd::sse2> (xsimd::sse2, ChainLanes&, float*, float*,
                                                           int) const noexcept;
} // namespace FilterStage::detail
