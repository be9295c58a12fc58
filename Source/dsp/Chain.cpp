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
#if VORLA_CHAIN_X86
        __builtin_cpu_init();
        avx2 = __builtin_cpu_supports ("avx2") != 0;
        avx512 = avx2 && __builtin_cpu_supports ("avx512f") != 0;
#endif
    }

    bool avx2 = false;
    bool avx512 = false;
};

const Processor processor;

/** The AVX2 kernel's lanes per vector. Beyond two such vectors, the AVX-512 kernel is faster: its
    32 registers hold every section's memory, where AVX2's 16 send some of it through memory. So it
    is beyond one for a gliding chain, whose every weight it then computes once for both channels.
    Up to there, AVX2's shorter additions win: a vector waits on each step's latency. */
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

/** Runs the kernel for `kernel`, which this build has and this processor runs. */
void runKernel (ChainInstructions kernel, detail::ChainLanes& l, float* left, float* right, int n) noexcept
{
#if VORLA_CHAIN_X86
    if (kernel == ChainInstructions::avx512)
        detail::ChainKernel {}(xsimd::avx512f {}, l, left, right, n);
    else if (kernel == ChainInstructions::avx2)
        detail::ChainKernel {}(xsimd::avx2 {}, l, left, right, n);
    else
        detail::ChainKernel {}(xsimd::sse2 {}, l, left, right, n);
#elif VORLA_CHAIN_NEON
    (void) kernel;
    detail::ChainKernel {}(xsimd::neon64 {}, l, left, right, n);
#else
    (void) kernel, (void) l, (void) left, (void) right, (void) n;
#endif
}

/** Turns a block of both channels into their sum and difference, sample by sample as the kernel's
    lanes do, then scales them by `scale`. The chain mixes without halving (a power of two, so every
    sample on the way is exactly twice what it would be) and halves once at its end. */
void mixChannels (float* left, float* right, int numSamples, bool mix, float scale) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float a = left[i], b = right[i];
        left[i] = (mix ? a + b : a) * scale;
        right[i] = (mix ? a - b : b) * scale;
    }
}

/** After the chain's last section: back to left and right where it ended in mid and side, and
    each mix to mid and side's doubling undone. */
void finishMixes (const ChainSection* sections, int count, float* left, float* right, int numSamples) noexcept
{
    int doublings = 0;
    bool midSide = false;

    for (int k = 0; k < count; ++k)
        if (sections[k].mix != ChannelMix::none)
        {
            midSide = sections[k].mix == ChannelMix::toMidSide;
            doublings += midSide ? 1 : 0;
        }

    if (doublings > 0 || midSide)
        mixChannels (left, right, numSamples, midSide, std::ldexp (1.0f, -doublings));
}

/** Calls f (p, k, c) for every position p of the kernel's vectors, p holding section k (perhaps
    past the chain) on channel c (see ChainLanes). */
template <class F>
void forEachPosition (const detail::ChainLanes& l, F&& f)
{
    const int groups = l.split ? l.channels : 1, lanesPerSection = l.split ? 1 : l.channels;

    for (int g = 0, p = 0; g < groups; ++g)
        for (int j = 0; j < l.vectors; ++j)
            for (int r = 0; r < l.width; ++r, ++p)
                f (p, (lanesPerSection == 2 ? r >> 1 : r) * l.vectors + j, l.split ? g : r & (lanesPerSection - 1));
}

/** Position p's section: its coefficients, memory and the step at which it starts; the weights it
    glides to (its own without a target) go where their steps will be (see glideSteps). */
void place (detail::ChainLanes& l, int p, const MZTiBiquadParams& w, const SectionState& state, float start,
            const MZTiBiquadParams* target) noexcept
{
    const auto& to = target != nullptr ? *target : w;

    for (int f = 0; f < detail::ChainLanes::numWeights; ++f)
    {
        l.weights[f][p] = w.*sectionWeights[f];
        l.steps[f][p] = to.*sectionWeights[f];
    }

    l.start[p] = start;
    l.u[p] = state.u;
    l.s[p] = state.s;
    l.e1[p] = state.e1;
    l.e2[p] = state.e2;
}

/** Turns the weights place() left into glideStep()s, all positions at once; a position that does
    not glide steps by -0, which leaves every weight exactly as it is. */
void glideSteps (detail::ChainLanes& l, const bool* glides, int positions, int numSamples) noexcept
{
    for (int f = 0; f < detail::ChainLanes::numWeights; ++f)
        for (int p = 0; p < positions; ++p)
            l.steps[f][p] = glides[p] ? glideStep (l.weights[f][p], l.steps[f][p], numSamples) : -0.0f;
}
} // namespace

void processChainInTurn (const ChainSection* sections, int count, float* left, float* right, int numSamples) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        const auto& section = sections[k];

        if (right != nullptr && section.mix != ChannelMix::none)
            mixChannels (left, right, numSamples, true, 1.0f);

        for (int c = 0; c < (right != nullptr ? 2 : 1); ++c)
        {
            float* samples = c == 0 ? left : right;
            auto* state = section.states[c];

            if (state == nullptr)
                continue;

            if (section.target != nullptr)
                processSectionGliding (*section.params, *section.target, *state, samples, numSamples);
            else
                processSection (*section.params, *state, samples, numSamples);
        }
    }

    if (right != nullptr)
        finishMixes (sections, count, left, right, numSamples);
}

void processChain (const ChainSection* sections, int count, float* left, float* right, int numSamples,
                   ChainInstructions instructions) noexcept
{
    count = std::min (count, maxChainSections);

    if (count <= 0 || left == nullptr || numSamples <= 0)
        return;

    const auto isRouted = [] (const ChainSection& k)
    {
        return k.mix != ChannelMix::none || k.states[0] == nullptr || k.states[1] == nullptr;
    };

    // One channel: only the sections that work on it, and no mixes.
    ChainSection kept[maxChainSections];

    if (right == nullptr && std::any_of (sections, sections + count, isRouted))
    {
        int n = 0;

        for (int k = 0; k < count; ++k)
            if (sections[k].states[0] != nullptr)
            {
                kept[n] = sections[k];
                kept[n++].mix = ChannelMix::none;
            }

        sections = kept;
        count = n;

        if (count == 0)
            return;
    }

    const bool routed = right != nullptr && std::any_of (sections, sections + count, isRouted);

    if (numSamples < shortestPipelinedBlock)
    {
        processChainInTurn (sections, count, left, right, numSamples);
        return;
    }

    detail::ChainLanes l;
    l.sections = count;
    l.channels = right != nullptr ? 2 : 1;

    const bool gliding = std::any_of (sections, sections + count, [] (const auto& k) { return k.target != nullptr; });
    const auto kernel = chainInstructionsAvailable (instructions) && instructions != ChainInstructions::best
                            ? instructions
                            : chainInstructionsFor (count, l.channels, gliding);

    if (kernel == ChainInstructions::plain)
    {
        processChainInTurn (sections, count, left, right, numSamples);
        return;
    }

    l.width = widthOf (kernel);

    // Each channel in vectors of its own where that takes no more of them.
    const int vectorsPerChannel = (count + l.width - 1) / l.width;
    const int vectorsInAll = (count * l.channels + l.width - 1) / l.width;
    l.split = l.channels == 2 && vectorsPerChannel * 2 == vectorsInAll;
    l.routed = routed;
    l.vectors = l.split ? vectorsPerChannel : vectorsInAll;
    const int positions = (l.split ? 2 : 1) * l.vectors * l.width;

    // Positions no section takes pass their input through and never start.
    const MZTiBiquadParams passThrough;
    bool glides[detail::ChainLanes::maxLanes] {};

    forEachPosition (l,
                     [&] (int p, int k, int c)
                     {
                         l.mixes[p] = k < count && sections[k].mix != ChannelMix::none ? 1.0f : 0.0f;
                         l.bypass[p] = k < count && sections[k].states[c] == nullptr ? 1.0f : 0.0f;

                         if (k >= count)
                         {
                             place (l, p, passThrough, {}, 1.0e30f, nullptr);
                             return;
                         }

                         // A channel the section passes through runs it all the same (both
                         // channels' lanes share their weights) from silence, and its output is
                         // not taken.
                         const auto* state = sections[k].states[c];
                         const auto* target = sections[k].target;
                         place (l, p, *sections[k].params, state != nullptr ? *state : SectionState {},
                                static_cast<float> (k * detail::chainSkew), target);
                         glides[p] = target != nullptr;

                         if (k == count - 1)
                             l.lastPosition[c] = p;
                     });

    l.anyGliding = gliding;

    if (gliding)
        glideSteps (l, glides, positions, numSamples);

    for (int done = 0; done < numSamples; done += longestKernelRun)
    {
        const int n = std::min (longestKernelRun, numSamples - done);
        float* r = right != nullptr ? right + done : nullptr;
        l.firstSample = done;
        runKernel (kernel, l, left + done, r, n);
    }

    // As processSection does: memory that is no longer a number starts again from silence.
    forEachPosition (l,
                     [&] (int p, int k, int c)
                     {
                         if (k >= count || sections[k].states[c] == nullptr)
                             return;

                         const SectionState state { l.u[p], l.s[p], l.e1[p], l.e2[p] };
                         const bool finite = std::isfinite (state.u) && std::isfinite (state.s) &&
                                             std::isfinite (state.e1) && std::isfinite (state.e2);
                         *sections[k].states[c] = finite ? state : SectionState {};
                     });

    if (routed)
        finishMixes (sections, count, left, right, numSamples);
}

bool chainInstructionsAvailable (ChainInstructions instructions) noexcept
{
    switch (instructions)
    {
        case ChainInstructions::avx512: return processor.avx512;
        case ChainInstructions::avx2: return processor.avx2;
#if VORLA_CHAIN_X86
        case ChainInstructions::sse2: return true;
        case ChainInstructions::neon: return false;
#elif VORLA_CHAIN_NEON
        case ChainInstructions::sse2: return false;
        case ChainInstructions::neon: return true;
#else
        case ChainInstructions::sse2:
        case ChainInstructions::neon: return false;
#endif
        case ChainInstructions::plain:
        case ChainInstructions::best: return true;
    }

    return false;
}

ChainInstructions chainInstructionsFor (int sections, int channels, bool gliding) noexcept
{
#if VORLA_CHAIN_X86
    if (processor.avx512 && sections * channels > (gliding ? 1 : 2) * avx2Lanes)
        return ChainInstructions::avx512;

    return processor.avx2 ? ChainInstructions::avx2 : ChainInstructions::sse2;
#elif VORLA_CHAIN_NEON
    (void) sections, (void) channels, (void) gliding;
    return ChainInstructions::neon;
#else
    (void) sections, (void) channels, (void) gliding;
    return ChainInstructions::plain;
#endif
}

const char* chainInstructionsName (ChainInstructions instructions) noexcept
{
    switch (instructions)
    {
        case ChainInstructions::avx512: return "avx512";
        case ChainInstructions::avx2: return "avx2";
        case ChainInstructions::sse2: return "sse2";
        case ChainInstructions::neon: return "neon";
        case ChainInstructions::plain: return "plain";
        case ChainInstructions::best: break;
    }

    return "best";
}
} // namespace FilterStage
