#include "Chain.h"

#include "ChainKernel.h"

#include <algorithm>
#include <cmath>

namespace FilterStage
{
namespace
{
// Chosen once, when the library loads: the widest instruction set this processor runs.
auto chainKernel = xsimd::dispatch<detail::ChainArchs> (detail::ChainKernel {});

/** Below this, filling and draining the pipeline costs more than running side by side saves. */
constexpr int shortestPipelinedBlock = 32;

/** The kernel counts steps in single precision; blocks are cut well below its exact range. */
constexpr int longestKernelRun = 1 << 16;

void laneOf (detail::ChainLanes& l, int lane, const MZTiBiquadParams& p, const SectionState& state, float start,
             const MZTiBiquadParams* target = nullptr, int numSamples = 1)
{
    // A lane that does not glide steps by -0, which leaves every weight exactly as it is.
    const auto step = [&] (float from, float to)
    {
        return target != nullptr ? glideStep (from, to, numSamples) : -0.0f;
    };

    const auto& to = target != nullptr ? *target : p;
    l.dg[lane] = step (p.g, to.g);
    l.da2[lane] = step (p.a2, to.a2);
    l.dt0[lane] = step (p.t0, to.t0);
    l.dt1[lane] = step (p.t1, to.t1);
    l.dts[lane] = step (p.ts, to.ts);
    l.dc0[lane] = step (p.c0, to.c0);
    l.dc1[lane] = step (p.c1, to.c1);
    l.dc2[lane] = step (p.c2, to.c2);

    l.g[lane] = p.g;
    l.a2[lane] = p.a2;
    l.t0[lane] = p.t0;
    l.t1[lane] = p.t1;
    l.ts[lane] = p.ts;
    l.c0[lane] = p.c0;
    l.c1[lane] = p.c1;
    l.c2[lane] = p.c2;
    l.start[lane] = start;
    l.u[lane] = state.u;
    l.s[lane] = state.s;
    l.e1[lane] = state.e1;
    l.e2[lane] = state.e2;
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
    l.lanes = count * l.channels;

    for (int k = 0; k < count; ++k)
    {
        l.anyGliding = l.anyGliding || sections[k].target != nullptr;

        for (int c = 0; c < l.channels; ++c)
            laneOf (l, k * l.channels + c, *sections[k].params, *sections[k].states[c],
                    static_cast<float> (k * detail::chainSkew), sections[k].target, numSamples);
    }

    // Lanes past the chain pass through and never move on.
    const MZTiBiquadParams passThrough;

    for (int lane = l.lanes; lane < detail::ChainLanes::maxLanes; ++lane)
        laneOf (l, lane, passThrough, {}, 1.0e30f);

    for (int done = 0; done < numSamples; done += longestKernelRun)
    {
        const int n = std::min (longestKernelRun, numSamples - done);
        float* r = right != nullptr ? right + done : nullptr;
        l.firstSample = done;

        if (instructions == ChainInstructions::baseline)
            detail::ChainKernel {}(xsimd::sse2 {}, l, left + done, r, n);
        else
            chainKernel (l, left + done, r, n);
    }

    // As processSection does: memory that is no longer a number starts again from silence.
    for (int k = 0; k < count; ++k)
    {
        for (int c = 0; c < l.channels; ++c)
        {
            const int lane = k * l.channels + c;
            const SectionState state { l.u[lane], l.s[lane], l.e1[lane], l.e2[lane] };
            const bool finite = std::isfinite (state.u) && std::isfinite (state.s) && std::isfinite (state.e1) &&
                                std::isfinite (state.e2);
            *sections[k].states[c] = finite ? state : SectionState {};
        }
    }
}

const char* chainInstructionSet() noexcept
{
    return xsimd::available_architectures().best >= xsimd::avx2::version() ? "avx2" : "sse2";
}
} // namespace FilterStage
