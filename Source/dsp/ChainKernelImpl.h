#pragma once

// The body of the chain's kernel; included by one file per instruction set.

#include "ChainKernel.h"

#include <type_traits>
#include <utility>

// Where the compiler must inline, so that arrays indexed with constants can live in registers.
#if defined(__GNUC__)
#define VORLA_ALWAYS_INLINE __attribute__ ((always_inline))
#else
#define VORLA_ALWAYS_INLINE
#endif

namespace FilterStage::detail
{
// Local to each instruction set's file: one set's code compiled with another's flags must never
// be what the linker keeps for both.
namespace
{
/** 0, 1, 2 ... : which lane of a vector is which. */
alignas (64) constexpr float laneNumbers[16] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };

/** Where a section's channels are neighbours: 1 in the first channel's lanes, -1 in the second's,
    so that a lane times its sign plus its neighbour is a + b in the first and a - b (exactly, as
    IEEE defines a - b as a + -b) in the second. */
alignas (64) constexpr float pairSigns[16] = { 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1 };

/** Each lane swapped with its neighbour: a section's two channels, where they are neighbours. */
struct SwapPairs
{
    static constexpr unsigned get (unsigned i, unsigned) { return i ^ 1u; }
};

/** Lanes rotated up by `by` within a vector: lane i takes lane i - by, the lowest lanes the top. */
template <unsigned by>
struct RotateUp
{
    static constexpr unsigned get (unsigned i, unsigned size) { return (i + size - by) % size; }
};

template <class F, std::size_t... j>
inline VORLA_ALWAYS_INLINE void forEachIndex (F&& f, std::index_sequence<j...>)
{
    (f (std::integral_constant<std::size_t, j> {}), ...);
}

/** Calls `f` with std::integral_constant<std::size_t, j> for j = 0 .. count - 1, every call
    inlined: indices the compiler sees as constants. */
template <std::size_t count, class F>
inline VORLA_ALWAYS_INLINE void forEachIndex (F&& f)
{
    forEachIndex (f, std::make_index_sequence<count> {});
}

/** The chain over one run of `n` samples. Each of the `groups` groups (both channels where the
    layout is split, else one) has `numVectors` vectors; a step's weights are the same in every
    group, so each is read or glided once for all. */
template <class Arch, std::size_t numVectors, bool gliding, int channels, bool split, bool routed = false>
void runChain (ChainLanes& l, float* left, float* right, int n) noexcept
{
    static_assert (! routed || channels == 2);

    using Batch = xsimd::batch<float, Arch>;
    constexpr std::size_t width = Batch::size;
    constexpr std::size_t groups = split ? channels : 1;
    constexpr std::size_t allVectors = groups * numVectors;
    constexpr unsigned lanesPerSection = split ? 1 : channels;
    static_assert (width % lanesPerSection == 0);

    // u, s, e1 and e2 of every vector and a handful of temporaries; where they would not fit in
    // the registers, e1 and e2 go through memory, off the steps' recurrences, rather than the
    // compiler spilling what it likes (u and s, whose every step would then wait on the stack).
    constexpr std::size_t registers =
        std::is_base_of_v<xsimd::avx512f, Arch> || std::is_base_of_v<xsimd::neon64, Arch> ? 32 : 16;
    constexpr bool historyInMemory = 4 * allVectors + 6 > registers;

    const auto load = [] (const float* field, std::size_t v)
    {
        return Batch::load_aligned (field + v * width);
    };

    // The first group's weights, copied where the compiler sees that nothing the loop stores can
    // change them, so that it may keep some in registers and read the rest as memory operands.
    constexpr int numWeights = ChainLanes::numWeights;
    alignas (64) float weights[numWeights][width * numVectors], steps[numWeights][width * numVectors];
    alignas (64) float start[width * numVectors];

    for (std::size_t j = 0; j < numVectors; ++j)
    {
        load (l.start, j).store_aligned (start + j * width);

        for (int f = 0; f < numWeights; ++f)
        {
            load (l.weights[f], j).store_aligned (weights[f] + j * width);

            if constexpr (gliding)
                load (l.steps[f], j).store_aligned (steps[f] + j * width);
        }
    }

    // Where routed: which lanes mix the channels (the same in both groups) and which pass through.
    xsimd::batch_bool<float, Arch> mixes[numVectors], passes[allVectors];

    if constexpr (routed)
    {
        for (std::size_t j = 0; j < numVectors; ++j)
            mixes[j] = load (l.mixes, j) != Batch (0.0f);

        for (std::size_t v = 0; v < allVectors; ++v)
            passes[v] = load (l.bypass, v) != Batch (0.0f);
    }

    // Never addressed as a whole, so that the compiler keeps them in registers.
    Batch u[allVectors], s[allVectors], e1[allVectors], e2[allVectors];

    for (std::size_t v = 0; v < allVectors; ++v)
    {
        u[v] = load (l.u, v);
        s[v] = load (l.s, v);

        if constexpr (historyInMemory)
        {
            load (l.e1, v).store_aligned (l.history[chainSkew - 1] + v * width);
            load (l.e2, v).store_aligned (l.history[chainSkew - 2] + v * width);
        }
        else
        {
            e1[v] = load (l.e1, v);
            e2[v] = load (l.e2, v);
        }
    }

    // Each lane's sample within the glide, plus one: the step minus its start plus the run's
    // first sample, plus one. Whole numbers far below 2^24, so counting up by one is exact.
    Batch position[numVectors];

    for (std::size_t j = 0; j < numVectors; ++j)
        position[j] = (Batch (0.0f) - load (start, j)) + Batch (static_cast<float> (l.firstSample + 1));

    const int latency = (l.sections - 1) * chainSkew;
    const int lastLeft = l.lastPosition[0], lastRight = l.lastPosition[1];
    const Batch length (static_cast<float> (n));

    using Lanes = xsimd::batch<std::uint32_t, Arch>;
    const auto laneIndex = Batch::load_aligned (laneNumbers);
    const auto inputLanes = laneIndex < Batch (static_cast<float> (lanesPerSection));
    const auto rotated = xsimd::make_batch_constant<Lanes, RotateUp<lanesPerSection>>();
    const auto swapPairs = xsimd::make_batch_constant<Lanes, SwapPairs>();
    const auto signs = Batch::load_aligned (pairSigns);

    // One step of every lane; `masked` where some lanes' sections have no sample of this block
    // at this step (the pipeline filling or draining), which must not move on.
    const auto step = [&] (int t, int slot, auto masked) VORLA_ALWAYS_INLINE
    {
        float* feed = l.feed[slot];
        float* const history = l.history[slot];
        float* const history1 = l.history[slot == 0 ? chainSkew - 1 : slot - 1];
        const float* const history2 = l.history[slot >= 2 ? slot - 2 : slot + chainSkew - 2];
        Batch x[allVectors];

        // Written `chainSkew` steps ago: each vector's input is the vector before's output.
        forEachIndex<groups> (
            [&] (auto group) VORLA_ALWAYS_INLINE
            {
                constexpr std::size_t first = decltype (group)::value * numVectors;
                x[first] = xsimd::swizzle (load (feed, first + numVectors - 1), rotated);

                for (std::size_t j = 1; j < numVectors; ++j)
                    x[first + j] = load (feed, first + j - 1);

                // The block's new samples enter the lowest lanes from registers: a scalar store
                // read back as part of a vector could not be forwarded, and would stall every step.
                if (t < n)
                {
                    Batch in (first == 0 ? left[t] : right[t]);

                    if constexpr (lanesPerSection == 2)
                        in = xsimd::select (laneIndex == Batch (1.0f), Batch (right[t]), in);

                    x[first] = xsimd::select (inputLanes, in, x[first]);
                }
            });

        // The two channels of a section become their sum and difference where it mixes them, as
        // the plain chain mixes a pair: split, they are the same lane of their groups' vectors;
        // otherwise neighbouring lanes of one.
        if constexpr (routed && split)
        {
            forEachIndex<numVectors> (
                [&] (auto vector) VORLA_ALWAYS_INLINE
                {
                    constexpr std::size_t j = decltype (vector)::value;
                    const Batch a = x[j], b = x[numVectors + j];
                    x[j] = xsimd::select (mixes[j], a + b, a);
                    x[numVectors + j] = xsimd::select (mixes[j], a - b, b);
                });
        }
        else if constexpr (routed)
        {
            forEachIndex<numVectors> (
                [&] (auto vector) VORLA_ALWAYS_INLINE
                {
                    constexpr std::size_t j = decltype (vector)::value;
                    const Batch own = x[j], other = xsimd::swizzle (own, swapPairs);
                    x[j] = xsimd::select (mixes[j], own * signs + other, own);
                });
        }

        const Batch now (static_cast<float> (t));

        forEachIndex<numVectors> (
            [&] (auto vector) VORLA_ALWAYS_INLINE
            {
                constexpr std::size_t j = decltype (vector)::value;
                Batch w[numWeights];

                for (int f = 0; f < numWeights; ++f)
                    w[f] = load (weights[f], j);

                if constexpr (gliding)
                {
                    // Each weight of a gliding lane at its sample i: start + step * (i + 1), as
                    // processSectionGliding computes it. A lane that does not glide steps by -0,
                    // and w + -0 * (i + 1) is w exactly, its sign included.
                    const Batch at = position[j];
                    position[j] = at + Batch (1.0f);

                    for (int f = 0; f < numWeights; ++f)
                        w[f] = w[f] + load (steps[f], j) * at;
                }

                const Batch &g = w[0], &a2 = w[1], &t0 = w[2], &t1 = w[3], &ts = w[4];
                const Batch &c0 = w[5], &c1 = w[6], &c2 = w[7];
                xsimd::batch_bool<float, Arch> active;

                if constexpr (decltype (masked)::value)
                {
                    // Only lanes whose section has a sample of this block at this step move on.
                    const Batch from = load (start, j);
                    active = (now >= from) & (now < from + length);
                }

                forEachIndex<groups> (
                    [&] (auto group) VORLA_ALWAYS_INLINE
                    {
                        constexpr std::size_t v = decltype (group)::value * numVectors + j;

                        // The section step exactly as processSection writes it, lane by lane.
                        const Batch uNew = (x[v] - s[v]) * g + a2 * u[v];
                        const Batch sNew = g * uNew + s[v];
                        const Batch e = ts * s[v] + (t1 * u[v] + t0 * uNew);

                        if constexpr (historyInMemory)
                        {
                            e1[v] = load (history1, v);
                            e2[v] = load (history2, v);
                        }

                        Batch y = c2 * e2[v] + (c1 * e1[v] + c0 * e);

                        if constexpr (routed)
                            y = xsimd::select (passes[v], x[v], y);

                        if constexpr (decltype (masked)::value)
                        {
                            u[v] = xsimd::select (active, uNew, u[v]);
                            s[v] = xsimd::select (active, sNew, s[v]);

                            if constexpr (historyInMemory)
                            {
                                // A lane that stays keeps its e1 and e2 where the next step reads them.
                                xsimd::select (active, e, e1[v]).store_aligned (history + v * width);
                                xsimd::select (active, e1[v], e2[v]).store_aligned (history1 + v * width);
                            }
                            else
                            {
                                e2[v] = xsimd::select (active, e1[v], e2[v]);
                                e1[v] = xsimd::select (active, e, e1[v]);
                            }
                        }
                        else
                        {
                            u[v] = uNew;
                            s[v] = sNew;

                            if constexpr (historyInMemory)
                            {
                                e.store_aligned (history + v * width);
                            }
                            else
                            {
                                e2[v] = e1[v];
                                e1[v] = e;
                            }
                        }

                        // Section k's output is section k + 1's input, `chainSkew` steps from now.
                        y.store_aligned (feed + v * width);
                    });
            });

        const int done = t - latency;

        if (done >= 0)
        {
            left[done] = feed[lastLeft];

            if constexpr (channels == 2)
                right[done] = feed[lastRight];
        }
    };

    // Filling the pipeline, every lane at once, then draining it: only the first and last phases
    // need the masks. (Positions no section takes never start, so in the middle phase they pass
    // their input through, which nothing reads.)
    int t = 0, slot = 0;
    const auto advance = [&]
    {
        ++t;
        slot = slot + 1 == chainSkew ? 0 : slot + 1;
    };

    for (; t < latency; advance())
        step (t, slot, std::true_type {});

    for (; t < n; advance())
        step (t, slot, std::false_type {});

    for (; t < n + latency; advance())
        step (t, slot, std::true_type {});

    const float* const lastE1 = l.history[(t + chainSkew - 1) % chainSkew];
    const float* const lastE2 = l.history[(t + chainSkew - 2) % chainSkew];

    for (std::size_t v = 0; v < allVectors; ++v)
    {
        if constexpr (historyInMemory)
        {
            e1[v] = load (lastE1, v);
            e2[v] = load (lastE2, v);
        }

        u[v].store_aligned (l.u + v * width);
        s[v].store_aligned (l.s + v * width);
        e1[v].store_aligned (l.e1 + v * width);
        e2[v].store_aligned (l.e2 + v * width);
    }
}

} // namespace

template <class Arch>
void ChainKernel::operator() (Arch, ChainLanes& l, float* left, float* right, int n) const noexcept
{
    constexpr int width = static_cast<int> (xsimd::batch<float, Arch>::size);

    const auto run = [&] (auto numVectors)
    {
        constexpr auto v = decltype (numVectors)::value;

        if (l.routed)
        {
            // Split, each channel's sections fill whole vectors of their own: no more of them
            // than one channel's longest chain needs.
            if (l.split)
            {
                if constexpr (v <= (maxChainSections + width - 1) / width)
                {
                    if (l.anyGliding)
                        runChain<Arch, v, true, 2, true, true> (l, left, right, n);
                    else
                        runChain<Arch, v, false, 2, true, true> (l, left, right, n);
                }
            }
            else if (l.anyGliding)
                runChain<Arch, v, true, 2, false, true> (l, left, right, n);
            else
                runChain<Arch, v, false, 2, false, true> (l, left, right, n);
        }
        else if (l.channels == 2)
        {
            if (l.split)
            {
                if (l.anyGliding)
                    runChain<Arch, v, true, 2, true> (l, left, right, n);
                else
                    runChain<Arch, v, false, 2, true> (l, left, right, n);
            }
            else if (l.anyGliding)
                runChain<Arch, v, true, 2, false> (l, left, right, n);
            else
                runChain<Arch, v, false, 2, false> (l, left, right, n);
        }
        else if (l.anyGliding)
            runChain<Arch, v, true, 1, false> (l, left, right, n);
        else
            runChain<Arch, v, false, 1, false> (l, left, right, n);
    };

    // Only as many vectors as the longest chain fills.
    forEachIndex<(2 * maxChainSections + width - 1) / width> (
        [&] (auto index)
        {
            constexpr auto v = decltype (index)::value + 1;

            if (l.vectors == static_cast<int> (v))
                run (std::integral_constant<std::size_t, v> {});
        });
}
} // namespace FilterStage::detail

#undef VORLA_ALWAYS_INLINE
