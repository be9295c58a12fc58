#include "Chain.h"

#include "ChainKernel.h"

#include <algorithm>
#include <cmath>

namespace FilterStage
{
namespace
{
/** What this processor runs, read once when the library loads. The compiler's own check also
    asks the operating system whether it saves the wider registers, which xsimd's does not. */
struct Processor
{
    Processor() noexcept
    {
        __builtin_cpu_init();
        avx2 = __builtin_cpu_supports ("avx2") != 0;
        avx512 = avx2 && __builtin_cpu_supports ("avx512f") != 0;
    }

    bool avx2 = false;
    bool avx512 = false;
};

const Processor processor;

/** The AVX2 kernel's lanes per vector. Beyond one such vector the AVX-512 kernel is faster: its
    32 registers hold every section's memory. Within one, AVX2's shorter additions win: a lone
    vector waits on each step's latency. */
constexpr int avx2Lanes = 8;

/** Below this, filling and draining the pipeline costs more than running side by side saves. */
constexpr int shortestPipelinedBlock = 32;

/** The kernel counts steps in single precision; blocks are cut well below its exact range. */
constexpr int longestKernelRun = 1 << 16;

/** Lanes per vector of each kernel. */
int widthOf (ChainInstructions kernel) noexcept
{
    return kernel == ChainInstructions::avx512 ? 16 : kernel == ChainInstructions::avx2 ? 8 : 4;
}

/** Calls f (p, k, c) for every position p of the kernel's vectors, p holding section k (perhaps
    past the chain) on channel c: the inverse of ChainLanes::positionOf, without a division. */
template <class F>
void forEachPosition (const detail::ChainLanes& l, F&& f)
{
    for (int j = 0, p = 0; j < l.vectors; ++j)
        for (int r = 0; r < l.width; ++r, ++p)
            f (p, (l.channels == 2 ? r >> 1 : r) * l.vectors + j, l.channels == 2 ? r & 1 : 0);
}

/** Position p's section: its coefficients, memory and the step at which it starts; the weights it
    glides to (its own without a target) go where their steps will be (see glideSteps). */
void place (detail::ChainLanes& l, int p, const MZTiBiquadParams& w, const SectionState& state, float start,
            const MZTiBiquadParams* target) noexcept
{
    l.g[p] = w.g;
    l.a2[p] = w.a2;
    l.t0[p] = w.t0;
    l.t1[p] = w.t1;
    l.ts[p] = w.ts;
    l.c0[p] = w.c0;
    l.c1[p] = w.c1;
    l.c2[p] = w.c2;
    l.start[p] = start;
    l.u[p] = state.u;
    l.s[p] = state.s;
    l.e1[p] = state.e1;
    l.e2[p] = state.e2;

    const auto& to = target != nullptr ? *target : w;
    l.dg[p] = to.g;
    l.da2[p] = to.a2;
    l.dt0[p] = to.t0;
    l.dt1[p] = to.t1;
    l.dts[p] = to.ts;
    l.dc0[p] = to.c0;
    l.dc1[p] = to.c1;
    l.dc2[p] = to.c2;
}

/** Turns the weights place() left into glideStep()s, all positions at once; a position that does
    not glide steps by -0, which leaves every weight exactly as it is. */
void glideSteps (detail::ChainLanes& l, const bool* glides, int positions, int numSamples) noexcept
{
    const float* const from[] = { l.g, l.a2, l.t0, l.t1, l.ts, l.c0, l.c1, l.c2 };
    float* const steps[] = { l.dg, l.da2, l.dt0, l.dt1, l.dts, l.dc0, l.dc1, l.dc2 };

    for (size_t f = 0; f < std::size (steps); ++f)
        for (int p = 0; p < positions; ++p)
            steps[f][p] = glides[p] ? glideStep (from[f][p], steps[f][p], numSamples) : -0.0f;
}
} // namespace

void processChainInTurn (const ChainSection* sections, int count, float* left, float* right, int numSamples) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        const auto& section = sections[k];

        for (int c = 0; c < (right != nullptr ? 2 : 1); ++c)
        {
            float* samples = c == 0 ? left : right;

            if (section.target != nullptr)
                processSectionGliding (*section.params, *section.target, *section.states[c], samples, numSamples);
            else
                processSection (*section.params, *section.states[c], samples, numSamples);
        }
    }
}

void processChain (const ChainSection* sections, int count, float* left, float* right, int numSamples,
                   ChainInstructions instructions) noexcept
{
    count = std::min (count, maxChainSections);

    if (count <= 0 || left == nullptr || numSamples <= 0)
        return;

    if (numSamples < shortestPipelinedBlock)
    {
        processChainInTurn (sections, count, left, right, numSamples);
        return;
    }

    detail::ChainLanes l;
    l.sections = count;
    l.channels = right != nullptr ? 2 : 1;

    const auto kernel = chainInstructionsAvailable (instructions) && instructions != ChainInstructions::best
                            ? instructions
                            : chainInstructionsFor (count, l.channels);
    l.width = widthOf (kernel);
    l.vectors = (count * l.channels + l.width - 1) / l.width;

    // Positions no section takes pass their input through and never start.
    const MZTiBiquadParams passThrough;
    bool glides[detail::ChainLanes::maxLanes] {};

    forEachPosition (l,
                     [&] (int p, int k, int c)
                     {
                         if (k >= count)
                         {
                             place (l, p, passThrough, {}, 1.0e30f, nullptr);
                             return;
                         }

                         const auto* target = sections[k].target;
                         place (l, p, *sections[k].params, *sections[k].states[c],
                                static_cast<float> (k * detail::chainSkew), target);
                         glides[p] = target != nullptr;
                         l.anyGliding = l.anyGliding || glides[p];
                     });

    if (l.anyGliding)
        glideSteps (l, glides, l.width * l.vectors, numSamples);

    for (int done = 0; done < numSamples; done += longestKernelRun)
    {
        const int n = std::min (longestKernelRun, numSamples - done);
        float* r = right != nullptr ? right + done : nullptr;
        l.firstSample = done;

        switch (kernel)
        {
            case ChainInstructions::avx512: detail::ChainKernel {}(xsimd::avx512f {}, l, left + done, r, n); break;
            case ChainInstructions::avx2: detail::ChainKernel {}(xsimd::avx2 {}, l, left + done, r, n); break;
            case ChainInstructions::sse2:
            case ChainInstructions::best: detail::ChainKernel {}(xsimd::sse2 {}, l, left + done, r, n); break;
        }
    }

    // As processSection does: memory that is no longer a number starts again from silence.
    forEachPosition (l,
                     [&] (int p, int k, int c)
                     {
                         if (k >= count)
                             return;

                         const SectionState state { l.u[p], l.s[p], l.e1[p], l.e2[p] };
                         const bool finite = std::isfinite (state.u) && std::isfinite (state.s) &&
                                             std::isfinite (state.e1) && std::isfinite (state.e2);
                         *sections[k].states[c] = finite ? state : SectionState {};
                     });
}

bool chainInstructionsAvailable (ChainInstructions instructions) noexcept
{
    switch (instructions)
    {
        case ChainInstructions::avx512: return processor.avx512;
        case ChainInstructions::avx2: return processor.avx2;
        case ChainInstructions::sse2:
        case ChainInstructions::best: return true;
    }

    return false;
}

ChainInstructions chainInstructionsFor (int sections, int channels) noexcept
{
    if (processor.avx512 && sections * channels > avx2Lanes)
        return ChainInstructions::avx512;

    return processor.avx2 ? ChainInstructions::avx2 : ChainInstructions::sse2;
}

const char* chainInstructionsName (ChainInstructions instructions) noexcept
{
    switch (instructions)
    {
        case ChainInstructions::avx512: return "avx512";
        case ChainInstructions::avx2: return "avx2";
        case ChainInstructions::sse2: return "sse2";
        case ChainInstructions::best: break;
    }

    return "best";
}
} // namespace FilterStage
