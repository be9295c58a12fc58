/*
 * Designs second-order sections and runs them over blocks, and also computes their power
 * responses. The analog prototype's poles and zeros are mapped to the z-plane. A three-tap FIR
 * then corrects the magnitude so that it matches the analog one at three probe frequencies.
 * `MZTiBiquadParams::setFilter` stores eight weights (g, a2, t0, t1, ts, c0, c1, c2). `runSection`
 * consumes these weights per sample, and `getResponse` turns them back into direct-form
 * polynomials. `HigherOrderParams` builds Butterworth cascades of these sections, and each
 * `HighOrderState` runs one channel through them.
 */
#include "FilterStage.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace FilterStage
{
namespace
{
constexpr double pi = 3.14159265358979323846;

/** Analog prototype (b2 s^2 + b1 s + b0) / (a2 s^2 + a1 s + a0), s = j at the design frequency. */
struct Prototype
{
    double beta2, beta1, beta0, alpha2, alpha1, alpha0;
};

// A is the square root of the linear gain, so a peak's ratio at s = j is (A/q)/(1/(Aq)) = A^2, and
// shelves reach A^2 at s = 0 (low) or s → ∞ (high).
Prototype makePrototype (MZTiFilterType type, double A, double q) noexcept
{
    const double sqrtA = std::sqrt (A);

    switch (type)
    {
        case peak: return { 1.0, A / q, 1.0, 1.0, 1.0 / (A * q), 1.0 };
        case lowShelf: return { A, A * sqrtA / q, A * A, A, sqrtA / q, 1.0 };
        case highShelf: return { A * A, A * sqrtA / q, A, 1.0, sqrtA / q, A };
        case lowPass2: return { 0.0, 0.0, 1.0, 1.0, 1.0 / q, 1.0 };
        case highPass2: return { 1.0, 0.0, 0.0, 1.0, 1.0 / q, 1.0 };
        case highPass1: return { 0.0, 1.0, 0.0, 0.0, 1.0, 1.0 };
        case bandPass: return { 0.0, 1.0 / q, 0.0, 1.0, 1.0 / q, 1.0 };
        case lowPass1:
        default: return { 0.0, 0.0, 1.0, 0.0, 1.0, 1.0 };
    }
}

// Only these types read q; the first-order ones ignore it, so setFilter accepts any q for them.
bool usesQ (MZTiFilterType type) noexcept
{
    return type == peak || type == lowShelf || type == highShelf || type == lowPass2 || type == highPass2 ||
           type == bandPass;
}

/** Matched z-transform of p2 s^2 + p1 s + p0 into 1 + k1 z^-1 + k2 z^-2. */
void matchPolynomial (double p2, double p1, double p0, double w, double& k1, double& k2) noexcept
{
    // The roots s = (-p1 ± √delta)/(2 p2) map to z = exp(s·w); k1 is minus their sum and k2 their
    // product.
    if (p2 != 0.0)
    {
        const double delta = p1 * p1 - 4.0 * p0 * p2;

        if (delta >= 0.0)
        {
            const double root = std::sqrt (delta);
            const double zPlus = std::exp (-((p1 + root) / (2.0 * p2)) * w);
            const double zMinus = std::exp (-((p1 - root) / (2.0 * p2)) * w);
            k1 = -(zPlus + zMinus);
            k2 = zPlus * zMinus;
        }
        else
        {
            // Complex roots are a conjugate pair, so the radius and angle of one give k1 = -2·Re
            // and k2 = |z|^2.
            const double radius = std::exp (-w * p1 / (2.0 * p2));
            const double theta = w * std::sqrt (-delta) / (2.0 * p2);
            const double re = radius * std::cos (theta);
            const double im = radius * std::sin (theta);
            k1 = -2.0 * re;
            k2 = im * im + re * re;
        }
    }
    else if (p1 != 0.0)
    {
        // A first-order polynomial has the single root s = -p0/p1, giving a one-zero polynomial.
        k1 = -std::exp (-w * p0 / p1);
        k2 = 0.0;
    }
    else
    {
        // A constant polynomial maps to the monic 1; its level is left to the correction FIR.
        k1 = 0.0;
        k2 = 0.0;
    }
}

/** |1 + k1 e^-jw + k2 e^-2jw|^2 with phi = sin^2 (w / 2). */
double monicPower (double k1, double k2, double phi) noexcept
{
    // Expanding the squared magnitude of a monic quadratic with cos w = 1 - 2 phi gives this form;
    // at DC (phi = 0) it reduces to (1 + k1 + k2)^2.
    const double dc = 1.0 + k1 + k2;
    return dc * dc - 4.0 * (k1 + 4.0 * k2 + k1 * k2) * phi + 16.0 * k2 * phi * phi;
}

/** Smallest value of P(w) = r0 + r1 cos w + r2 cos 2w, a quadratic in cos w on [-1, 1]. */
double minimumOfTrigPolynomial (double r0, double r1, double r2) noexcept
{
    // P = (r0 - r2) + r1 c + 2 r2 c^2 with c = cos w
    double lowest = std::min (r0 + r1 + r2, r0 - r1 + r2);

    if (r2 > 0.0)
    {
        // The vertex is a minimum only when r2 > 0; otherwise the endpoints already hold the
        // smallest value.
        const double vertex = -r1 / (4.0 * r2);

        if (vertex > -1.0 && vertex < 1.0)
            lowest = std::min (lowest, (r0 - r2) - r1 * r1 / (8.0 * r2));
    }

    return lowest;
}

bool allFinite (std::initializer_list<float> values) noexcept
{
    for (auto v : values)
        if (! std::isfinite (v))
            return false;

    return true;
}
} // namespace

//==============================================================================
void limitCorrectionTargets (double m0, double& m1, double& m2) noexcept
{
    // The probes sit near w = 0, w = π/3 and w = 2π/3, where (cos w, cos 2w) are about (1, 1),
    // (1/2, -1/2) and (-1/2, -1/2). Solving these three points gives r1 = p1 - p2, r0 = (p0 + 2
    // p2)/3 and r2 = p0 - r0 - r1, the power curve that the FIR would follow.
    const double p0 = m0 * m0;
    const double p1 = m1 * m1;
    const double p2 = m2 * m2;

    const double r1 = p1 - p2;
    const double r0 = (p0 + 2.0 * p2) / 3.0;
    const double r2 = p0 - r0 - r1;

    const double pMin = minimumOfTrigPolynomial (r0, r1, r2);
    const double smallest = std::min ({ m0, m1, m2 });
    const double floorPower = 0.25 * smallest * smallest;

    // This also returns on NaN. Otherwise the FIR's power would dip below a quarter of the
    // smallest target, that is, below half of its magnitude.
    if (! (pMin < floorPower))
        return;

    // Blending p1 and p2 toward p0 by t scales the curve's swing around p0 by t. The new minimum
    // is therefore (1 - t)·p0 + t·pMin, which is exactly floorPower. Because floorPower ≤ p0/4 <
    // p0, the divisor is positive.
    const double t = std::clamp ((p0 - floorPower) / (p0 - pMin), 0.0, 1.0);
    m1 = std::sqrt ((1.0 - t) * p0 + t * p1);
    m2 = std::sqrt ((1.0 - t) * p0 + t * p2);
}

void MZTiBiquadParams::setFilter (float freq, float q, float gainDb, MZTiFilterType type, float sampleRate) noexcept
{
    // The last* fields change only after a design succeeds, so a rejected call is retried by the
    // next identical one.
    if (freq == lastFreq && q == lastQ && gainDb == lastGainDb && type == lastType && sampleRate == lastSampleRate)
        return;

    // A design from these would be meaningless or not finite; keep the current set and let the
    // next valid call design.
    if (! allFinite ({ freq, q, gainDb, sampleRate }) || ! (sampleRate > 0.0f) || ! (freq > 0.0f) ||
        (usesQ (type) && ! (q > 0.0f)))
        return;

    const double A = std::pow (10.0, static_cast<double> (gainDb) * 0.025);
    const auto proto = makePrototype (type, A, static_cast<double> (q));

    const double sr = static_cast<double> (sampleRate);
    const double w = 2.0 * pi * static_cast<double> (freq) / sr;

    double b1, b2, a1, a2d;
    // Both polynomials are monic, so the absolute level and the shape the mapping loses are left
    // to the correction taps.
    matchPolynomial (proto.beta2, proto.beta1, proto.beta0, w, b1, b2);
    matchPolynomial (proto.alpha2, proto.alpha1, proto.alpha0, w, a1, a2d);

    const float doubledRate = sampleRate + sampleRate;
    // At a 44100 Hz rate the first probe is 1 Hz, close to DC; the others are rate/6 and rate/3.
    const double probes[3] = { sr / 44100.0, sr / 6.0, static_cast<double> (doubledRate) / 6.0 };
    double m[3];

    for (int i = 0; i < 3; ++i)
    {
        const double f = probes[i];
        const double s = std::sin (pi * f / sr);
        const double phi = s * s;
        // omega is the probe frequency relative to the design frequency, where the prototype has s
        // = j; the prototype is evaluated at s = j·omega.
        const double omega = f / static_cast<double> (freq);

        const double numRe = proto.beta0 - proto.beta2 * omega * omega;
        const double numIm = proto.beta1 * omega;
        const double denRe = proto.alpha0 - proto.alpha2 * omega * omega;
        const double denIm = proto.alpha1 * omega;
        const double analogPower = (numRe * numRe + numIm * numIm) / (denRe * denRe + denIm * denIm);

        // Each m is the magnitude that the FIR must supply so that the digital response equals the
        // analog one at that probe.
        m[i] = std::sqrt (analogPower / (monicPower (b1, b2, phi) / monicPower (a1, a2d, phi)));
    }

    double m0 = m[0], m1 = m[1], m2 = m[2];
    limitCorrectionTargets (m0, m1, m2);

    // The taps are solved from the three targets, with negative radicands clamped to zero. c0
    // makes the taps sum to m0, which is the FIR's gain at DC.
    const float newC1 =
        static_cast<float> ((m0 - std::sqrt (std::max (0.0, m0 * m0 - 2.0 * m1 * m1 + 2.0 * m2 * m2))) * 0.5);
    const double c1d = static_cast<double> (newC1);
    const float threeC1Squared = 3.0f * newC1 * newC1;
    const double radicand2 = 12.0 * m1 * m1 - 3.0 * m0 * m0 - 6.0 * m0 * c1d - static_cast<double> (threeC1Squared);
    const float newC2 = static_cast<float> ((3.0 * (m0 - c1d) - std::sqrt (std::max (0.0, radicand2))) / 6.0);
    const float newC0 = static_cast<float> (m0 - c1d - static_cast<double> (newC2));

    const float newA2 = static_cast<float> (a2d);
    // g^2 = 1 + a1 + a2, the denominator at DC. A negative sum yields NaN, which is rejected
    // below.
    const float newG = static_cast<float> (std::sqrt (1.0 + a1 + a2d));
    const float newT0 = 1.0f / newG;
    const float newT1 = static_cast<float> (-b2 / static_cast<double> (newG));
    const float gSquared = newG * newG;
    const float newTs = static_cast<float> ((1.0 + b1 + b2) / static_cast<double> (gSquared));

    // The design is committed all at once or not at all: a non-finite weight keeps the previous
    // set and its cache keys.
    if (! allFinite ({ newG, newA2, newT0, newT1, newTs, newC0, newC1, newC2 }))
        return;

    lastFreq = freq;
    lastQ = q;
    lastGainDb = gainDb;
    lastType = type;
    lastSampleRate = sampleRate;

    g = newG;
    a2 = newA2;
    t0 = newT0;
    t1 = newT1;
    ts = newTs;
    c0 = newC0;
    c1 = newC1;
    c2 = newC2;
}

//==============================================================================
namespace
{
/** The section step over a block; `weights (i, w)` fills w with the eight weights of sample i. */
template <class Weights>
void runSection (SectionState& state, float* samples, int numSamples, Weights&& weights) noexcept
{
    if (samples == nullptr || numSamples <= 0)
        return;

    // The state is kept in locals for the loop and written back once.
    float u = state.u, s = state.s, e1 = state.e1, e2 = state.e2;
    MZTiBiquadParams w;

    for (int i = 0; i < numSamples; ++i)
    {
        weights (i, w);
        const float x = samples[i];
        const float uNew = (x - s) * w.g + w.a2 * u;
        const float sNew = w.g * uNew + s;
        const float e = w.ts * s + (w.t1 * u + w.t0 * uNew);
        samples[i] = w.c2 * e2 + (w.c1 * e1 + w.c0 * e);
        u = uNew;
        s = sNew;
        e2 = e1;
        e1 = e;
    }

    // A section whose memory blew up starts again from silence instead of carrying NaN or infinity
    // into later blocks. The samples of this block are still written as computed.
    if (std::isfinite (u) && std::isfinite (s) && std::isfinite (e1) && std::isfinite (e2))
        state = { u, s, e1, e2 };
    else
        state = {};
}

} // namespace

void processSection (const MZTiBiquadParams& p, SectionState& state, float* samples, int numSamples) noexcept
{
    // A copy the output cannot alias, so the weights stay in registers.
    const MZTiBiquadParams fixed = p;
    runSection (state, samples, numSamples, [&fixed] (int, MZTiBiquadParams& w) { w = fixed; });
}

void processSectionGliding (const MZTiBiquadParams& from, const MZTiBiquadParams& to, SectionState& state,
                            float* samples, int numSamples) noexcept
{
    float start[std::size (sectionWeights)], step[std::size (sectionWeights)];

    for (size_t k = 0; k < std::size (sectionWeights); ++k)
    {
        start[k] = from.*sectionWeights[k];
        step[k] = glideStep (start[k], to.*sectionWeights[k], numSamples);
    }

    runSection (state, samples, numSamples,
                [&] (int i, MZTiBiquadParams& w)
                {
                    // Sample i uses start + step·(i+1), so even the first sample moves one step
                    // away from `from`.
                    const auto position = static_cast<float> (i + 1);

                    for (size_t k = 0; k < std::size (sectionWeights); ++k)
                        w.*sectionWeights[k] = start[k] + step[k] * position;
                });
}

void FilterInstance::processBlock (float* left, float* right, int numSamples) noexcept
{
    // A null channel is skipped inside runSection, so one-channel use needs no branch here.
    processSection (params, leftState, left, numSamples);
    processSection (params, rightState, right, numSamples);
}

void FilterInstance::reset() noexcept
{
    leftState = {};
    rightState = {};
}

//==============================================================================
void HigherOrderParams::setFilter (int newOrder, float freq, HighOrderFilterType type, float sampleRate) noexcept
{
    if (freq == lastFreq && type == lastType && sampleRate == lastSampleRate && newOrder == order)
        return;

    // A rejected order also leaves the cache keys untouched. Validity of freq and rate is left to
    // each section.
    if (newOrder < 0 || newOrder > maxOrder)
        return;

    order = newOrder;
    lastFreq = freq;
    lastType = type;
    lastSampleRate = sampleRate;

    const bool isHighPass = type == highPass;

    for (int k = 0; k < order / 2; ++k)
    {
        // These are Butterworth pole Qs. For order 4: k = 0 gives cos(5π/8) ≈ -0.383 and q ≈
        // 1.307, and k = 1 gives cos(7π/8) ≈ -0.924 and q ≈ 0.541.
        const auto qk = static_cast<float> (-0.5 / std::cos (pi * (order + 1 + 2 * k) / (2.0 * order)));
        sections[k].setFilter (freq, qk, 0.0f, isHighPass ? highPass2 : lowPass2, sampleRate);
    }

    // For an odd order the first-order section goes in the slot after the second-order ones.
    if (order % 2 != 0)
        sections[order / 2].setFilter (freq, 0.0f, 0.0f, isHighPass ? highPass1 : lowPass1, sampleRate);
}

void HighOrderState::processBlock (const HigherOrderParams& params, float* samples, int numSamples) noexcept
{
    if (params.order <= 0 || samples == nullptr || numSamples <= 0)
        return;

    // At most four sections run, matching the four memories that the chain and fades address.
    const int count = std::min (params.numSections(), 4);

    for (int k = 0; k < count; ++k)
        processSection (params.sections[k], states[k], samples, numSamples);
}

//==============================================================================
namespace FilterResponse
{
void createSin2W2 (float* sin2Out, const float* freqs, double sampleRate, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        // This stores sin^2(w/2), the phi that getResponse and monicPower expect.
        const auto x = static_cast<float> (static_cast<double> (freqs[i]) * pi / sampleRate);
        const float s = std::sin (x);
        sin2Out[i] = s * s;
    }
}

void getResponse (const MZTiBiquadParams& p, float* power, const float* sin2, int count, bool initialise) noexcept
{
    if (count <= 0)
        return;

    // Without initialise, the result multiplies into `power`, so calls for several sections build
    // up the response of a cascade.
    if (initialise)
        std::fill (power, power + count, 1.0f);

    // This rebuilds the direct form from the weights. b0 = t0·g = 1 and b2 = -t1·g recover the
    // matched zeros, b1 = ts·g^2 - 1 - b2, and a1 = g^2 - 1 - a2.
    const double g = p.g, t0 = p.t0, t1 = p.t1, ts = p.ts, a2d = p.a2;
    const auto b0 = static_cast<float> (t0 * g);
    const auto b1 = static_cast<float> (ts * g * g - t0 * g + t1 * g);
    const auto b2 = static_cast<float> (-(t1 * g));
    const auto a1 = static_cast<float> (g * g - 1.0 - a2d);
    const float a2 = p.a2;

    const float bSum = b0 + b1 + b2;
    const float bDc = bSum * bSum;
    const float bLin = 4.0f * (b0 * b1 + 4.0f * b0 * b2 + b1 * b2);
    const float bQuad = 16.0f * b0 * b2;
    const float aSum = 1.0f + a1 + a2;
    const float aDc = aSum * aSum;
    const float aLin = 4.0f * (a1 + 4.0f * a2 + a1 * a2);
    const float aQuad = 16.0f * a2;

    for (int i = 0; i < count; ++i)
    {
        const float phi = sin2[i];
        const float num = bQuad * phi * phi + (bDc - bLin * phi);
        const float den = aQuad * phi * phi + (aDc - aLin * phi);
        power[i] = power[i] * num / den;
    }

    // The correction FIR's power, in the same phi form, multiplies the pole-zero part.
    const float cSum = p.c0 + p.c1 + p.c2;
    const float cDc = cSum * cSum;
    const float cLin = 4.0f * (p.c0 * p.c1 + 4.0f * p.c0 * p.c2 + p.c1 * p.c2);
    const float cQuad = 16.0f * p.c0 * p.c2;

    for (int i = 0; i < count; ++i)
    {
        const float phi = sin2[i];
        power[i] = power[i] * (cQuad * phi * phi + (cDc - cLin * phi));
    }
}
} // namespace FilterResponse

} // namespace FilterStage
