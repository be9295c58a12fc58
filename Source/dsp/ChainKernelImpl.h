#pragma once

// The body of the chain's kernel; included by one file per instruction set.

#include "ChainKernel.h"

namespace FilterStage::detail
{
template <class Arch, std::size_t numVectors>
void runChain (ChainLanes& l, float* left, float* right, int n) noexcept
{
    using Batch = xsimd::batch<float, Arch>;
    constexpr std::size_t width = Batch::size;

    Batch g[numVectors], a2[numVectors], t0[numVectors], t1[numVectors], ts[numVectors];
    Batch c0[numVectors], c1[numVectors], c2[numVectors], start[numVectors];
    Batch u[numVectors], s[numVectors], e1[numVectors], e2[numVectors];

    for (std::size_t j = 0; j < numVectors; ++j)
    {
        const auto o = j * width;
        g[j] = Batch::load_aligned (l.g + o);
        a2[j] = Batch::load_aligned (l.a2 + o);
        t0[j] = Batch::load_aligned (l.t0 + o);
        t1[j] = Batch::load_aligned (l.t1 + o);
        ts[j] = Batch::load_aligned (l.ts + o);
        c0[j] = Batch::load_aligned (l.c0 + o);
        c1[j] = Batch::load_aligned (l.c1 + o);
        c2[j] = Batch::load_aligned (l.c2 + o);
        start[j] = Batch::load_aligned (l.start + o);
        u[j] = Batch::load_aligned (l.u + o);
        s[j] = Batch::load_aligned (l.s + o);
        e1[j] = Batch::load_aligned (l.e1 + o);
        e2[j] = Batch::load_aligned (l.e2 + o);
    }

    const int channels = l.channels;
    const auto feedChannels = static_cast<std::size_t> (channels);
    const int lastLanes = (l.sections - 1) * channels;
    const int latency = (l.sections - 1) * chainSkew;
    const Batch length (static_cast<float> (n));

    for (int t = 0, slot = 0; t < n + latency; ++t, slot = slot + 1 == chainSkew ? 0 : slot + 1)
    {
        float* feed = l.feed[slot];

        if (t < n)
        {
            feed[0] = left[t];

            if (channels == 2)
                feed[1] = right[t];
        }

        Batch x[numVectors];

        for (std::size_t j = 0; j < numVectors; ++j)
            x[j] = Batch::load_aligned (feed + j * width);

        const Batch now (static_cast<float> (t));

        for (std::size_t j = 0; j < numVectors; ++j)
        {
            // The section step exactly as processSection writes it, lane by lane.
            const Batch uNew = (x[j] - s[j]) * g[j] + a2[j] * u[j];
            const Batch sNew = g[j] * uNew + s[j];
            const Batch e = ts[j] * s[j] + (t1[j] * u[j] + t0[j] * uNew);
            const Batch y = c2[j] * e2[j] + (c1[j] * e1[j] + c0[j] * e);

            // Only lanes whose section has a sample of this block at this step move on.
            const auto active = (now >= start[j]) & (now < start[j] + length);
            u[j] = xsimd::select (active, uNew, u[j]);
            s[j] = xsimd::select (active, sNew, s[j]);
            e2[j] = xsimd::select (active, e1[j], e2[j]);
            e1[j] = xsimd::select (active, e, e1[j]);

            // Section k's output is section k + 1's input, `chainSkew` steps from now.
            y.store_unaligned (feed + feedChannels + j * width);
        }

        const int done = t - latency;

        if (done >= 0)
        {
            left[done] = feed[lastLanes + channels];

            if (channels == 2)
                right[done] = feed[lastLanes + channels + 1];
        }
    }

    for (std::size_t j = 0; j < numVectors; ++j)
    {
        const auto o = j * width;
        u[j].store_aligned (l.u + o);
        s[j].store_aligned (l.s + o);
        e1[j].store_aligned (l.e1 + o);
        e2[j].store_aligned (l.e2 + o);
    }
}

template <class Arch>
void ChainKernel::operator() (Arch, ChainLanes& l, float* left, float* right, int n) const noexcept
{
    constexpr int width = static_cast<int> (xsimd::batch<float, Arch>::size);

    switch ((l.lanes + width - 1) / width)
    {
        case 1: runChain<Arch, 1> (l, left, right, n); break;
        case 2: runChain<Arch, 2> (l, left, right, n); break;
        case 3: runChain<Arch, 3> (l, left, right, n); break;
        case 4: runChain<Arch, 4> (l, left, right, n); break;
        case 5: runChain<Arch, 5> (l, left, right, n); break;
        case 6: runChain<Arch, 6> (l, left, right, n); break;
        default: break;
    }
}
} // namespace FilterStage::detail
