#pragma once

#include <cstdint>

/** Filter design, processing and response evaluation of the equaliser. Plain C++, no framework. */
namespace FilterStage
{

/** Shape of one designed section. Values outside the list design like lowPass1. */
enum MZTiFilterType : std::int32_t
{
    peak = 0,
    lowShelf = 1,
    highShelf = 2,
    lowPass2 = 3,
    highPass2 = 4,
    lowPass1 = 5,
    highPass1 = 6,
    /** 0 dB at the design frequency, its width from Q: what a bell works on, heard alone. */
    bandPass = 7
};

/** Kind of a cut filter: anything other than highPass designs a low-pass. */
enum HighOrderFilterType : std::int32_t
{
    lowPass = 0,
    highPass = 1
};

/** Common base of the coefficient records. */
class FilterParams
{
public:
    FilterParams() = default;
    FilterParams (const FilterParams&) = default;
    FilterParams& operator= (const FilterParams&) = default;
    virtual ~FilterParams() = default;
};

/** One second-order section: C(z) * B(z) / A(z), matched-z poles and zeros plus a 3-tap
    FIR that restores the analog prototype's magnitude at three frequencies. The fields are
    the weights of the section step run by processSection(). A new set passes audio through.
*/
class MZTiBiquadParams : public FilterParams
{
public:
    /** Designs the section; returns at once when every input equals the last design's. Invalid
        input (non-finite values, a sample rate or frequency not above 0, a Q not above 0 for the
        shapes that use it) leaves the set and the cached inputs untouched.
    */
    void setFilter (float freq, float q, float gainDb, MZTiFilterType type, float sampleRate) noexcept;

    float g = 1.0f;  /**< sqrt (1 + a1 + a2), the integrator gain of the pole section */
    float a2 = 0.0f; /**< a2 of A(z) */
    float t0 = 1.0f; /**< 1 / g */
    float t1 = 0.0f; /**< -b2 / g */
    float ts = 1.0f; /**< (1 + b1 + b2) / g^2 */
    float c0 = 1.0f; /**< taps of the correction section C(z) */
    float c1 = 0.0f;
    float c2 = 0.0f;

    float lastFreq = 0.0f;
    float lastQ = 0.0f;
    float lastGainDb = 0.0f;
    float lastSampleRate = 0.0f;
    MZTiFilterType lastType = highPass2;
};

/** The eight weights of the section step, in one order for whatever handles them all alike. */
inline constexpr float MZTiBiquadParams::*sectionWeights[] = { &MZTiBiquadParams::g,  &MZTiBiquadParams::a2,
                                                               &MZTiBiquadParams::t0, &MZTiBiquadParams::t1,
                                                               &MZTiBiquadParams::ts, &MZTiBiquadParams::c0,
                                                               &MZTiBiquadParams::c1, &MZTiBiquadParams::c2 };

/** Makes the three-point fit of the correction taps well-posed. m0, m1 and m2 are the target
    magnitudes at 0 Hz, a sixth and a third of the sample rate; a real 3-tap C exists only where
    P(w) = r0 + r1 cos w + r2 cos 2w (|C|^2 through the three target powers) stays >= 0, and C
    gets a zero near the unit circle where P nearly touches 0. When P's minimum lies below a
    quarter of the smallest target power, m1 and m2 are pulled towards m0 until it does not;
    otherwise they are left exactly as they are.
*/
void limitCorrectionTargets (double m0, double& m1, double& m2) noexcept;

/** Memory of one section for one channel. */
struct SectionState
{
    float u = 0.0f;  /**< first-order recursion */
    float s = 0.0f;  /**< integrator */
    float e1 = 0.0f; /**< intermediate signal one sample back */
    float e2 = 0.0f; /**< intermediate signal two samples back */
};

/** Runs one section over a block in place. A state that is no longer finite at the end of the
    block (after NaN or infinite input) is cleared, so the filter recovers by the next block.
*/
void processSection (const MZTiBiquadParams& params, SectionState& state, float* samples, int numSamples) noexcept;

/** The per-sample step of a coefficient that glides from `from` to `to` over `numSamples`:
    sample i of the glide runs on from + step * (i + 1), so the last one runs on (nearly) `to`.
    Between two stable designs every point of such a glide is stable: the pole pair's weights
    (g, a2) stay inside the stability region, which is convex in them, and the rest are FIR taps. */
inline float glideStep (float from, float to, int numSamples) noexcept
{
    return (to - from) / static_cast<float> (numSamples);
}

/** processSection while the coefficients glide in a straight line from `from` to `to` across the
    block (see glideStep); the same step, sample by sample, as with fixed coefficients. */
void processSectionGliding (const MZTiBiquadParams& from, const MZTiBiquadParams& to, SectionState& state,
                            float* samples, int numSamples) noexcept;

/** One equaliser band: its coefficients and the memory of both channels. */
class FilterInstance
{
public:
    /** Filters left, then right, in place; a null channel is skipped. */
    void processBlock (float* left, float* right, int numSamples) noexcept;

    /** Clears both channels' memory. */
    void reset() noexcept;

    MZTiBiquadParams params;
    SectionState leftState;
    SectionState rightState;
};

/** Coefficients of a Butterworth cut filter of order 1 to 8: up to four cascaded sections. */
class HigherOrderParams
{
public:
    static constexpr int maxOrder = 8;

    /** Designs the cascade; returns at once when nothing changed. `order` must lie in 0..8
        (other values are ignored).
    */
    void setFilter (int order, float freq, HighOrderFilterType type, float sampleRate) noexcept;

    /** Number of sections in use for the current order. */
    int numSections() const noexcept { return (order + 1) / 2; }

    MZTiBiquadParams sections[4];
    int order = 0;
    float lastFreq = 0.0f;
    float lastSampleRate = 0.0f;
    HighOrderFilterType lastType = lowPass;
};

/** Memory of one cut filter for one channel. */
class HighOrderState
{
public:
    /** Filters one channel in place; a null pointer, a count <= 0 or order 0 does nothing. */
    void processBlock (const HigherOrderParams& params, float* samples, int numSamples) noexcept;

    SectionState states[4];
};

/** Evaluation of designed sections on a frequency grid, for drawing. */
namespace FilterResponse
{
/** sin2Out[i] = sin^2 (pi * freqs[i] / sampleRate). */
void createSin2W2 (float* sin2Out, const float* freqs, double sampleRate, int count) noexcept;

/** Multiplies power[i] by the squared magnitude of the section at sin2[i]; with initialise,
        power[] is first set to 1.
    */
void getResponse (const MZTiBiquadParams& params, float* power, const float* sin2, int count, bool initialise) noexcept;
} // namespace FilterResponse

} // namespace FilterStage
