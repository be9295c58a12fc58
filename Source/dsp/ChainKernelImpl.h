#pragma once

// The body of the chain's kernel; included by one file per instruction set.

#include "ChainKernel.h"

namespace FilterStage::detail
{
/** 0, 1, 2 ... : which lane of a vector is which. */
alignas (64) inline constexpr float laneNumbers[16] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };

/** Lanes rotated up by `by` within a vector: lane i takes lane i - by, the lowest lanes the top. */
template <unsigned by>
struct RotateUp
{
    static constexpr unsigned get (unsigned i, unsigned size) { return (i + size - by) % size; }
};

/** Where the kernel keeps each lane. Section k runs in vector k mod V, so each section's input is
    the output of the same lanes of the vector before: stored and loaded whole and aligned, so the
    processor forwards every store to its load. Only vector 0 takes its input from the last vector,
    rotated by one section's lanes, with the block's new samples in the lowest lanes. */
template <std::size_t width, std::size_t numVectors, int channels>
struct Layout
{
    static constexpr int positions = static_cast<int> (width * numVectors);

    /** The kernel's position of chain lane k * channels + c. */
    static constexpr int of (int lane)
    {
        const int k = lane / channels, c = lane % channels;
        return (k % int (numVectors)) * int (width) + (k / int (numVectors)) * channels + c;
    }

    explicit Layout (int lanes)
    {
        // Positions no section takes copy a lane past the chain: it passes through, never starts.
        for (auto& from : source)
            from = lanes;

        for (int lane = 0; lane < lanes; ++lane)
            source[of (lane)] = lane;
    }

    /** `field`, chain-ordered, in the kernel's order. */
    void gather (const float* field, float* out) const
    {
        for (int p = 0; p < positions; ++p)
            out[p] = field[source[p]];
    }

    /** The kernel's `values` back into the chain's lanes. */
    void scatter (const float* values, float* field, int lanes) const
    {
        for (int lane = 0; lane < lanes; ++lane)
            field[lane] = values[of (lane)];
    }

    int source[width * numVectors] {};
};

template <class Arch, std::size_t numVectors, bool gliding, int channels>
void runChain (ChainLanes& l, float* left, float* right, int n) noexcept
{
    using Batch = xsimd::batch<float, Arch>;
    constexpr std::size_t width = Batch::size;
    static_assert (width % channels == 0);
    const Layout<width, numVectors, channels> layout (l.lanes);

    // Every field in the kernel's order, from the chain's.
    constexpr int fieldCount = 21;
    alignas (64) float fields[fieldCount][width * numVectors];
    const float* const chainOrder[fieldCount] = { l.g,   l.a2,    l.t0,  l.t1,  l.ts,  l.c0,  l.c1,
                                                  l.c2,  l.start, l.u,   l.s,   l.e1,  l.e2,  l.dg,
                                                  l.da2, l.dt0,   l.dt1, l.dts, l.dc0, l.dc1, l.dc2 };

    for (int f = 0; f < (gliding ? fieldCount : 13); ++f)
        layout.gather (chainOrder[f], fields[f]);

    Batch g[numVectors], a2[numVectors], t0[numVectors], t1[numVectors], ts[numVectors];
    Batch c0[numVectors], c1[numVectors], c2[numVectors], start[numVectors];
    Batch u[numVectors], s[numVectors], e1[numVectors], e2[numVectors];
    Batch dg[numVectors], da2[numVectors], dt0[numVectors], dt1[numVectors], dts[numVectors];
    Batch dc0[numVectors], dc1[numVectors], dc2[numVectors];
    Batch* const batches[fieldCount] = { g,  a2, t0, t1,  ts,  c0,  c1,  c2,  start, u,  s,
                                         e1, e2, dg, da2, dt0, dt1, dts, dc0, dc1,   dc2 };

    for (int f = 0; f < (gliding ? fieldCount : 13); ++f)
        for (std::size_t j = 0; j < numVectors; ++j)
            batches[f][j] = Batch::load_aligned (fields[f] + j * width);

    // A lane's sample i within the glide, plus one, is the step minus its start plus this.
    const Batch firstPosition (static_cast<float> (l.firstSample + 1));
    const auto at = [] (const Batch& weight, const Batch& step, const Batch& position)
    {
        // Each weight of a gliding lane at its sample i: start + step * (i + 1), as
        // processSectionGliding computes it. A lane that does not glide steps by -0, and
        // w + -0 * (i + 1) is w exactly, its sign included.
        return weight + step * position;
    };

    const int latency = (l.sections - 1) * chainSkew;
    const int lastLeft = Layout<width, numVectors, channels>::of ((l.sections - 1) * channels);
    const Batch length (static_cast<float> (n));

    using Lanes = xsimd::batch<std::uint32_t, Arch>;
    const auto laneIndex = Batch::load_aligned (laneNumbers);
    const auto inputLanes = laneIndex < Batch (static_cast<float> (channels));

    // One step of every lane; `masked` where some lanes' sections have no sample of this block
    // at this step (the pipeline filling or draining), which must not move on.
    const auto step = [&] (int t, int slot, auto masked)
    {
        float* feed = l.feed[slot];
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

        for (std::size_t j = 0; j < numVectors; ++j)
        {
            Batch wg = g[j], wa2 = a2[j], wt0 = t0[j], wt1 = t1[j], wts = ts[j], wc0 = c0[j], wc1 = c1[j], wc2 = c2[j];

            if constexpr (gliding)
            {
                const Batch position = (now - start[j]) + firstPosition;
                wg = at (g[j], dg[j], position);
                wa2 = at (a2[j], da2[j], position);
                wt0 = at (t0[j], dt0[j], position);
                wt1 = at (t1[j], dt1[j], position);
                wts = at (ts[j], dts[j], position);
                wc0 = at (c0[j], dc0[j], position);
                wc1 = at (c1[j], dc1[j], position);
                wc2 = at (c2[j], dc2[j], position);
            }

            // The section step exactly as processSection writes it, lane by lane.
            const Batch uNew = (x[j] - s[j]) * wg + wa2 * u[j];
            const Batch sNew = wg * uNew + s[j];
            const Batch e = wts * s[j] + (wt1 * u[j] + wt0 * uNew);
            const Batch y = wc2 * e2[j] + (wc1 * e1[j] + wc0 * e);

            if constexpr (decltype (masked)::value)
            {
                // Only lanes whose section has a sample of this block at this step move on.
                const auto active = (now >= start[j]) & (now < start[j] + length);
                u[j] = xsimd::select (active, uNew, u[j]);
                s[j] = xsimd::select (active, sNew, s[j]);
                e2[j] = xsimd::select (active, e1[j], e2[j]);
                e1[j] = xsimd::select (active, e, e1[j]);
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
        }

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

    float* const memories[4] = { l.u, l.s, l.e1, l.e2 };
    const Batch* const kept[4] = { u, s, e1, e2 };

    for (int f = 0; f < 4; ++f)
    {
        for (std::size_t j = 0; j < numVectors; ++j)
            kept[f][j].store_aligned (fields[f] + j * width);

        layout.scatter (fields[f], memories[f], l.lanes);
    }
}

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

    switch ((l.lanes + width - 1) / width)
    {
        case 1: run (std::integral_constant<std::size_t, 1> {}); break;
        case 2: run (std::integral_constant<std::size_t, 2> {}); break;
        case 3: run (std::integral_constant<std::size_t, 3> {}); break;
        case 4: run (std::integral_constant<std::size_t, 4> {}); break;
        case 5: run (std::integral_constant<std::size_t, 5> {}); break;
        case 6: run (std::integral_constant<std::size_t, 6> {}); break;
        default: break;
    }
}
} // namespace FilterStage::detail
