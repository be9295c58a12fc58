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

template <class Arch, std::size_t numVectors, bool gliding, int channels>
void runChain (ChainLanes& l, float* left, float* right, int n) noexcept
{
    using Batch = xsimd::batch<float, Arch>;
    constexpr std::size_t width = Batch::size;
    static_assert (width % channels == 0);
    // u, s, e1 and e2 of every vector and a handful of temporaries; where they would not fit in
    // the registers, e1 and e2 go through memory, off the steps' recurrences, rather than the
    // compiler spilling what it likes (u and s, whose every step would then wait on the stack).
    constexpr std::size_t registers = std::is_base_of_v<xsimd::avx512f, Arch> ? 32 : 16;
    constexpr bool historyInMemory = 4 * numVectors + 6 > registers;

    const auto weight = [] (const float* field, std::size_t j)
    {
        return Batch::load_aligned (field + j * width);
    };

    // The weights, copied where the compiler sees that nothing the loop stores can change them,
    // so that it may keep some in registers and read the rest as memory operands.
    struct W
    {
        enum
        {
            g,
            a2,
            t0,
            t1,
            ts,
            c0,
            c1,
            c2,
            start,
            dg,
            da2,
            dt0,
            dt1,
            dts,
            dc0,
            dc1,
            dc2,
            count
        };
    };
    const float* const weights[W::count] = { l.g,  l.a2,  l.t0,  l.t1,  l.ts,  l.c0,  l.c1,  l.c2, l.start,
                                             l.dg, l.da2, l.dt0, l.dt1, l.dts, l.dc0, l.dc1, l.dc2 };
    alignas (64) float local[W::count][width * numVectors];

    for (int f = 0; f < (gliding ? int (W::count) : int (W::dg)); ++f)
        for (std::size_t j = 0; j < numVectors; ++j)
            weight (weights[f], j).store_aligned (local[f] + j * width);

    // Never addressed as a whole, so that the compiler keeps them in registers.
    Batch u[numVectors], s[numVectors], e1[numVectors], e2[numVectors];

    for (std::size_t j = 0; j < numVectors; ++j)
    {
        u[j] = weight (l.u, j);
        s[j] = weight (l.s, j);

        if constexpr (historyInMemory)
        {
            weight (l.e1, j).store_aligned (l.history[chainSkew - 1] + j * width);
            weight (l.e2, j).store_aligned (l.history[chainSkew - 2] + j * width);
        }
        else
        {
            e1[j] = weight (l.e1, j);
            e2[j] = weight (l.e2, j);
        }
    }

    // Each lane's sample within the glide, plus one: the step minus its start plus the run's
    // first sample, plus one. Whole numbers far below 2^24, so counting up by one is exact.
    Batch position[numVectors];

    for (std::size_t j = 0; j < numVectors; ++j)
        position[j] = (Batch (0.0f) - weight (local[W::start], j)) + Batch (static_cast<float> (l.firstSample + 1));

    const int latency = (l.sections - 1) * chainSkew;
    const int lastLeft = l.positionOf (l.sections - 1, 0);
    const Batch length (static_cast<float> (n));

    using Lanes = xsimd::batch<std::uint32_t, Arch>;
    const auto laneIndex = Batch::load_aligned (laneNumbers);
    const auto inputLanes = laneIndex < Batch (static_cast<float> (channels));

    // One step of every lane; `masked` where some lanes' sections have no sample of this block
    // at this step (the pipeline filling or draining), which must not move on.
    const auto step = [&] (int t, int slot, auto masked) VORLA_ALWAYS_INLINE
    {
        float* feed = l.feed[slot];
        float* const history = l.history[slot];
        float* const history1 = l.history[slot == 0 ? chainSkew - 1 : slot - 1];
        const float* const history2 = l.history[slot >= 2 ? slot - 2 : slot + chainSkew - 2];
        Batch x[numVectors];

        // Written `chainSkew` steps ago: each vector's input is the vector before's output.
        x[0] = xsimd::swizzle (Batch::load_aligned (feed + (numVectors - 1) * width),
                               xsimd::make_batch_constant<Lanes, RotateUp<static_cast<unsigned> (channels)>>());

        for (std::size_t j = 1; j < numVectors; ++j)
            x[j] = Batch::load_aligned (feed + (j - 1) * width);

        // The block's new samples enter the lowest lanes from registers: a scalar store read
        // back as part of a vector could not be forwarded, and would stall every step.
        if (t < n)
        {
            Batch in (left[t]);

            if constexpr (channels == 2)
                in = xsimd::select (laneIndex == Batch (1.0f), Batch (right[t]), in);

            x[0] = xsimd::select (inputLanes, in, x[0]);
        }

        const Batch now (static_cast<float> (t));

        forEachIndex<numVectors> (
            [&] (auto vector) VORLA_ALWAYS_INLINE
            {
                constexpr std::size_t j = decltype (vector)::value;
                Batch wg = weight (local[W::g], j), wa2 = weight (local[W::a2], j), wt0 = weight (local[W::t0], j),
                      wt1 = weight (local[W::t1], j);
                Batch wts = weight (local[W::ts], j), wc0 = weight (local[W::c0], j), wc1 = weight (local[W::c1], j),
                      wc2 = weight (local[W::c2], j);

                if constexpr (gliding)
                {
                    // Each weight of a gliding lane at its sample i: start + step * (i + 1), as
                    // processSectionGliding computes it. A lane that does not glide steps by -0, and
                    // w + -0 * (i + 1) is w exactly, its sign included.
                    const Batch at = position[j];
                    position[j] = at + Batch (1.0f);
                    wg = wg + weight (local[W::dg], j) * at;
                    wa2 = wa2 + weight (local[W::da2], j) * at;
                    wt0 = wt0 + weight (local[W::dt0], j) * at;
                    wt1 = wt1 + weight (local[W::dt1], j) * at;
                    wts = wts + weight (local[W::dts], j) * at;
                    wc0 = wc0 + weight (local[W::dc0], j) * at;
                    wc1 = wc1 + weight (local[W::dc1], j) * at;
                    wc2 = wc2 + weight (local[W::dc2], j) * at;
                }

                // The section step exactly as processSection writes it, lane by lane.
                const Batch uNew = (x[j] - s[j]) * wg + wa2 * u[j];
                const Batch sNew = wg * uNew + s[j];
                const Batch e = wts * s[j] + (wt1 * u[j] + wt0 * uNew);
                if constexpr (historyInMemory)
                {
                    e1[j] = Batch::load_aligned (history1 + j * width);
                    e2[j] = Batch::load_aligned (history2 + j * width);
                }

                const Batch y = wc2 * e2[j] + (wc1 * e1[j] + wc0 * e);

                if constexpr (decltype (masked)::value)
                {
                    // Only lanes whose section has a sample of this block at this step move on.
                    const Batch start = weight (local[W::start], j);
                    const auto active = (now >= start) & (now < start + length);
                    u[j] = xsimd::select (active, uNew, u[j]);
                    s[j] = xsimd::select (active, sNew, s[j]);

                    if constexpr (historyInMemory)
                    {
                        // A lane that stays keeps its e1 and e2 where the next step reads them.
                        xsimd::select (active, e, e1[j]).store_aligned (history + j * width);
                        xsimd::select (active, e1[j], e2[j]).store_aligned (history1 + j * width);
                    }
                    else
                    {
                        e2[j] = xsimd::select (active, e1[j], e2[j]);
                        e1[j] = xsimd::select (active, e, e1[j]);
                    }
                }
                else if constexpr (historyInMemory)
                {
                    u[j] = uNew;
                    s[j] = sNew;
                    e.store_aligned (history + j * width);
                }
                else
                {
                    u[j] = uNew;
                    s[j] = sNew;
                    e2[j] = e1[j];
                    e1[j] = e;
                }

                // Section k's output is section k + 1's input, `chainSkew` steps from now.
                y.store_aligned (feed + j * width);
            });

        const int done = t - latency;

        if (done >= 0)
        {
            left[done] = feed[lastLeft];

            if constexpr (channels == 2)
                right[done] = feed[lastLeft + 1];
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

    for (std::size_t j = 0; j < numVectors; ++j)
    {
        if constexpr (historyInMemory)
        {
            e1[j] = Batch::load_aligned (lastE1 + j * width);
            e2[j] = Batch::load_aligned (lastE2 + j * width);
        }

        u[j].store_aligned (l.u + j * width);
        s[j].store_aligned (l.s + j * width);
        e1[j].store_aligned (l.e1 + j * width);
        e2[j].store_aligned (l.e2 + j * width);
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

        if (l.channels == 2)
        {
            if (l.anyGliding)
                runChain<Arch, v, true, 2> (l, left, right, n);
            else
                runChain<Arch, v, false, 2> (l, left, right, n);
        }
        else if (l.anyGliding)
            runChain<Arch, v, true, 1> (l, left, right, n);
        else
            runChain<Arch, v, false, 1> (l, left, right, n);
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
