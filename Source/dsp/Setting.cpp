// The design model: what a setting asks of each stage, how far apart two settings are, and the
// points a glide between them passes.

#include "Setting.h"

#include <algorithm>
#include <cmath>

namespace FilterStage
{
namespace
{
/** A glide is designed at points no further apart than a quarter octave of a band's frequency
    or Q, 1.5 dB of its gain or 1/48 octave of a cut filter's frequency (whose steep slopes bend
    away from a straight line sooner), as many as the move needs, up to one a sample; between two
    points the coefficients move in straight lines, sample by sample, so the filter never steps.
    Designs that close lie on a path a straight line follows well: a straight line between designs
    far apart passes through resonances no design has, and rings without bound. A host's
    automation, which moves a little in every block, costs about one design a block. */
constexpr float octavesPerPoint = 0.25f, dbPerPoint = 1.5f, cutOctavesPerPoint = 1.0f / 48.0f;

/** a to b, `fraction` of the way on a log scale (both are frequencies or Qs, so positive). */
float logBetween (float a, float b, float fraction) noexcept
{
    if (! (a > 0.0f && b > 0.0f))
        return b;

    return static_cast<float> (static_cast<double> (a) * std::pow (static_cast<double> (b) / static_cast<double> (a),
                                                                   static_cast<double> (fraction)));
}
} // namespace

bool Setting::isOn (int stage) const noexcept
{
    return stage == hpStage ? hpOn : stage == lpStage ? lpOn : bandOn[stage - firstBandStage];
}

bool Setting::sameLayout (const Setting& o, int stage) const noexcept
{
    // Where a stage that is off would work changes nothing.
    if (isOn (stage) && place[stage] != o.place[stage])
        return false;

    if (stage == hpStage)
        return hpOn == o.hpOn && hpOrder == o.hpOrder;

    if (stage == lpStage)
        return lpOn == o.lpOn && lpOrder == o.lpOrder;

    const int b = stage - firstBandStage;
    return bandOn[b] == o.bandOn[b] && shape[b] == o.shape[b];
}

bool Setting::sameDesign (const Setting& o, int stage) const noexcept
{
    if (sampleRate != o.sampleRate)
        return false;

    if (stage == hpStage)
        return hpOrder == o.hpOrder && hpFreq == o.hpFreq;

    if (stage == lpStage)
        return lpOrder == o.lpOrder && lpFreq == o.lpFreq;

    const int b = stage - firstBandStage;
    return shape[b] == o.shape[b] && freq[b] == o.freq[b] && q[b] == o.q[b] && gain[b] == o.gain[b];
}

void Setting::copyStage (const Setting& o, int stage) noexcept
{
    place[stage] = o.place[stage];

    if (stage == hpStage)
    {
        hpOn = o.hpOn;
        hpOrder = o.hpOrder;
        hpFreq = o.hpFreq;
    }
    else if (stage == lpStage)
    {
        lpOn = o.lpOn;
        lpOrder = o.lpOrder;
        lpFreq = o.lpFreq;
    }
    else
    {
        const int b = stage - firstBandStage;
        bandOn[b] = o.bandOn[b];
        shape[b] = o.shape[b];
        freq[b] = o.freq[b];
        q[b] = o.q[b];
        gain[b] = o.gain[b];
    }
}

float Setting::distanceTo (const Setting& to, const bool* stages) const noexcept
{
    const auto octaves = [] (float a, float b, float perPoint = octavesPerPoint)
    {
        return a > 0.0f && b > 0.0f ? std::abs (std::log2 (b / a)) / perPoint : 0.0f;
    };

    float points = 0.0f;

    for (int b = 0; b < 4; ++b)
        if (stages[firstBandStage + b])
            points = std::max ({ points, octaves (freq[b], to.freq[b]), octaves (q[b], to.q[b]),
                                 std::abs (to.gain[b] - gain[b]) / dbPerPoint });

    if (stages[hpStage])
        points = std::max (points, octaves (hpFreq, to.hpFreq, cutOctavesPerPoint));

    if (stages[lpStage])
        points = std::max (points, octaves (lpFreq, to.lpFreq, cutOctavesPerPoint));

    return points;
}

Setting Setting::towards (const Setting& to, float fraction) const noexcept
{
    if (fraction >= 1.0f)
        return to;

    auto point = to;

    for (int b = 0; b < 4; ++b)
    {
        point.freq[b] = logBetween (freq[b], to.freq[b], fraction);
        point.q[b] = logBetween (q[b], to.q[b], fraction);
        point.gain[b] = gain[b] + (to.gain[b] - gain[b]) * fraction;
    }

    point.hpFreq = logBetween (hpFreq, to.hpFreq, fraction);
    point.lpFreq = logBetween (lpFreq, to.lpFreq, fraction);
    return point;
}

void Setting::design (int stage, MZTiBiquadParams* const* bands, HigherOrderParams& hp,
                      HigherOrderParams& lp) const noexcept
{
    if (stage == hpStage)
        hp.setFilter (hpOrder, hpFreq, highPass, sampleRate);
    else if (stage == lpStage)
        lp.setFilter (lpOrder, lpFreq, lowPass, sampleRate);
    else
    {
        const int b = stage - firstBandStage;
        bands[b]->setFilter (freq[b], q[b], gain[b], shape[b], sampleRate);
    }
}

void Setting::designAll (Coefficients& out) const noexcept
{
    MZTiBiquadParams* bands[4];

    for (size_t b = 0; b < 4; ++b)
        bands[b] = &out.bands[b];

    for (int stage = 0; stage < numStages; ++stage)
        design (stage, bands, out.hp, out.lp);
}

bool Setting::sameAs (const Setting& o) const noexcept
{
    for (int stage = 0; stage < numStages; ++stage)
        if (isOn (stage) != o.isOn (stage) || place[stage] != o.place[stage] || ! sameDesign (o, stage))
            return false;

    return true;
}

Setting::Audition Setting::auditionOf (int stage) const noexcept
{
    constexpr float butterworthQ = 0.70710678f;
    // From 20 Hz to 20 kHz; an octave of a pink spectrum holds a tenth of its power.
    const double audibleOctaves = std::log2 (1000.0);

    Audition a {};
    double octaves = audibleOctaves;

    const auto below = [&] (float f)
    {
        a = { lowPass2, f, butterworthQ, 1.0f };
        octaves = std::log2 (static_cast<double> (f) / 20.0);
    };

    const auto above = [&] (float f)
    {
        a = { highPass2, f, butterworthQ, 1.0f };
        octaves = std::log2 (20000.0 / static_cast<double> (f));
    };

    if (stage == hpStage)
        below (hpFreq);
    else if (stage == lpStage)
        above (lpFreq);
    else
    {
        const int b = stage - firstBandStage;

        if (shape[b] == lowShelf)
            below (freq[b]);
        else if (shape[b] == highShelf)
            above (freq[b]);
        else
        {
            a = { bandPass, freq[b], q[b], 1.0f };
            // The band-pass's width between its half-power points, in octaves.
            octaves = q[b] > 0.0f ? 2.0 * std::asinh (0.5 / static_cast<double> (q[b])) / std::log (2.0) : 0.0;
        }
    }

    const double lossDb = 10.0 * std::log10 (audibleOctaves / std::max (octaves, 0.01));
    a.gain = static_cast<float> (std::pow (10.0, std::clamp (lossDb, 0.0, 12.0) / 20.0));
    return a;
}
} // namespace FilterStage
