/*
 * Checks single-section design by `MZTiBiquadParams::setFilter`. It compares worked coefficients
 * rebuilt through polynomialsOf, correction-tap magnitudes at DC and at a sixth and a third of the
 * rate, and the analog magnitude of a peak. It also covers the early return on identical inputs,
 * the fallback of unknown shapes to first-order low-pass, and keeping the previous design for
 * unusable input. The CorrectionGuard tests drive limitCorrectionTargets directly and through
 * swept high-Q shelves, whose neighbouring designs must not jump.
 */
#include "DspTestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <map>

using namespace FilterStage;
using namespace vorla::test;

namespace
{
// Starts from a default section, which the pass-through test below shows to be unity.
MZTiBiquadParams design (float freq, float q, float gain, MZTiFilterType type, float rate)
{
    MZTiBiquadParams p;
    p.setFilter (freq, q, gain, type, rate);
    return p;
}

bool sameBits (const MZTiBiquadParams& a, const MZTiBiquadParams& b)
{
    // Packs every stored float into one array so a single memcmp compares bits; lastType is an
    // enum and is compared on its own.
    const float fa[] = { a.g,  a.a2, a.t0,       a.t1,    a.ts,         a.c0,
                         a.c1, a.c2, a.lastFreq, a.lastQ, a.lastGainDb, a.lastSampleRate };
    const float fb[] = { b.g,  b.a2, b.t0,       b.t1,    b.ts,         b.c0,
                         b.c1, b.c2, b.lastFreq, b.lastQ, b.lastGainDb, b.lastSampleRate };
    return std::memcmp (fa, fb, sizeof (fa)) == 0 && a.lastType == b.lastType;
}

struct CoefficientRow
{
    const char* what;
    MZTiBiquadParams params;
    const char* field;
    double expected, margin;
};

// polynomialsOf rebuilds b1, b2, a1 and a2 from g, t1, ts and a2. An unknown name records a
// failure and returns 0, so a mistyped row fails instead of passing.
double fieldOf (const MZTiBiquadParams& p, const std::string& field)
{
    const auto poly = polynomialsOf (p);
    const std::map<std::string, double> fields = { { "b1", poly.b1 }, { "b2", poly.b2 }, { "a1", poly.a1 },
                                                   { "a2", poly.a2 }, { "g", p.g },      { "ts", p.ts },
                                                   { "c0", p.c0 },    { "c1", p.c1 },    { "c2", p.c2 } };
    const auto found = fields.find (field);

    if (found == fields.end())
    {
        ADD_FAILURE() << "unknown field " << field;
        return 0.0;
    }

    return found->second;
}
} // namespace

TEST (SectionDesign, ReproducesTheWorkedCoefficients)
{
    const auto flat = design (1000.0f, 0.707f, 0.0f, peak, 48000.0f);
    const auto bell = design (1000.0f, 0.707f, 6.0f, peak, 48000.0f);
    const auto shelf = design (10000.0f, 0.707f, 12.0f, highShelf, 44100.0f);
    const auto firstOrder = design (1000.0f, 5.0f, 9.0f, lowPass1, 48000.0f);
    const auto aboveNyquist = design (20000.0f, 0.707f, 6.0f, peak, 32000.0f);
    const auto highPass = design (250.0f, 2.0f, 0.0f, highPass2, 44100.0f);

    // A flat peak has equal numerator and denominator with taps (1, 0, 0). The 20 kHz peak at 32
    // kHz lies above the 16 kHz Nyquist yet still gives finite coefficients. The high-pass
    // numerator (1, -2, 1) is a double zero at DC.
    const CoefficientRow rows[] = {
        { "flat peak", flat, "b1", -1.81536, 1e-5 },
        { "flat peak", flat, "a1", -1.81536, 1e-5 },
        { "flat peak", flat, "b2", 0.830981, 1e-6 },
        { "flat peak", flat, "a2", 0.830981, 1e-6 },
        { "flat peak", flat, "ts", 1.0, 1e-6 },
        { "flat peak", flat, "c0", 1.0, 1e-6 },
        { "flat peak", flat, "c1", 0.0, 1e-6 },
        { "flat peak", flat, "c2", 0.0, 1e-6 },
        { "+6 dB peak", bell, "b1", -1.75482, 1e-5 },
        { "+6 dB peak", bell, "b2", 0.769874, 1e-6 },
        { "+6 dB peak", bell, "a1", -1.86112, 1e-5 },
        { "+6 dB peak", bell, "a2", 0.877152, 1e-6 },
        { "+6 dB peak", bell, "c0", 1.06473, 1e-5 },
        { "+6 dB peak", bell, "c1", 4.70e-4, 1e-6 },
        { "+6 dB peak", bell, "c2", -6.99e-5, 1e-7 },
        { "+6 dB peak", bell, "g", 0.126635, 1e-6 },
        { "high shelf", shelf, "c0", 1.9999, 1e-4 },
        { "high shelf", shelf, "c1", -0.02637, 1e-5 },
        { "high shelf", shelf, "c2", 0.004877, 1e-6 },
        { "low-pass 1", firstOrder, "a1", -0.877306, 1e-6 },
        { "low-pass 1", firstOrder, "a2", 0.0, 0.0 },
        { "low-pass 1", firstOrder, "b1", 0.0, 1e-7 },
        { "low-pass 1", firstOrder, "b2", 0.0, 0.0 },
        { "low-pass 1", firstOrder, "g", 0.350277, 1e-6 },
        { "above Nyquist", aboveNyquist, "a1", 0.27075, 1e-5 },
        { "above Nyquist", aboveNyquist, "a2", 0.0196, 1e-4 },
        { "above Nyquist", aboveNyquist, "c0", 1.2757, 1e-4 },
        { "above Nyquist", aboveNyquist, "c1", 0.058902, 1e-6 },
        { "above Nyquist", aboveNyquist, "c2", 0.0074715, 1e-7 },
        { "high-pass 2", highPass, "b1", -2.0, 1e-6 },
        { "high-pass 2", highPass, "b2", 1.0, 1e-6 },
        { "high-pass 2", highPass, "ts", 0.0, 0.0 },
    };

    for (const auto& row : rows)
        EXPECT_NEAR (fieldOf (row.params, row.field), row.expected, row.margin) << row.what << ": " << row.field;
}

TEST (SectionDesign, CorrectionTapsHitTheTargetMagnitudes)
{
    struct Row
    {
        const char* what;
        MZTiBiquadParams params;
        double m0, m1, m2, margin;
    };

    // m0, m1 and m2 are the target magnitudes at w = 0, pi/3 and 2pi/3, which are DC and a sixth
    // and a third of the rate.
    const Row rows[] = {
        { "+6 dB peak", design (1000.0f, 0.707f, 6.0f, peak, 48000.0f), 1.06513, 1.06500, 1.06453, 2e-5 },
        { "high shelf", design (10000.0f, 0.707f, 12.0f, highShelf, 44100.0f), 1.97841, 1.98437, 2.01083, 2e-5 },
    };

    for (const auto& row : rows)
    {
        EXPECT_NEAR (tapMagnitude (row.params, 0.0), row.m0, row.margin) << row.what;
        EXPECT_NEAR (tapMagnitude (row.params, pi / 3.0), row.m1, row.margin) << row.what;
        EXPECT_NEAR (tapMagnitude (row.params, 2.0 * pi / 3.0), row.m2, row.margin) << row.what;
    }
}

TEST (SectionDesign, MatchesTheAnalogMagnitudeOfTheWorkedPeak)
{
    const auto bell = design (1000.0f, 0.707f, 6.0f, peak, 48000.0f);

    struct Row
    {
        double freq, expectedDb, margin;
        const char* what;
    };

    // 8 kHz and 16 kHz are a sixth and a third of 48 kHz, where the correction taps meet the
    // analog prototype.
    const Row rows[] = {
        { 1000.0, 6.000, 1e-3, "centre" },
        { 8000.0, 0.2013, 1e-4, "a sixth of the rate" },
        { 16000.0, 0.0506, 1e-4, "a third of the rate" },
    };

    for (const auto& row : rows)
        EXPECT_NEAR (responseDb ({ &bell }, row.freq, 48000.0), row.expectedDb, row.margin) << row.what;
}

TEST (SectionDesign, ReturnsAtOnceForIdenticalInputs)
{
    auto p = design (1000.0f, 0.707f, 6.0f, peak, 48000.0f);
    // Hand-set c0 and g reveal any redesign: an identical call must keep them bit for bit.
    p.c0 = 42.0f;
    p.g = 0.5f;
    const auto edited = p;

    p.setFilter (1000.0f, 0.707f, 6.0f, peak, 48000.0f);
    EXPECT_TRUE (sameBits (p, edited));

    // Changing only the rate must redesign and record the new rate.
    p.setFilter (1000.0f, 0.707f, 6.0f, peak, 44100.0f);
    EXPECT_NE (p.c0, 42.0f);
    EXPECT_EQ (p.lastSampleRate, 44100.0f);
}

TEST (SectionDesign, DesignsUnknownShapesAsFirstOrderLowPass)
{
    // bandPass + 1 is past the last shape. The coefficients must equal a lowPass1 design while
    // lastType keeps the value given.
    const auto unknown = design (1000.0f, 0.707f, 6.0f, static_cast<MZTiFilterType> (bandPass + 1), 48000.0f);
    auto reference = design (1000.0f, 0.707f, 6.0f, lowPass1, 48000.0f);
    reference.lastType = static_cast<MZTiFilterType> (bandPass + 1);
    EXPECT_TRUE (sameBits (unknown, reference));
}

TEST (SectionDesign, StartsAsPassThroughAndKeepsItForUnusableInput)
{
    const MZTiBiquadParams fresh;
    // A fresh section passes signal through with unity g, t0, ts and c0, and records highPass2 as
    // its type.
    EXPECT_EQ (fresh.g, 1.0f);
    EXPECT_EQ (fresh.t0, 1.0f);
    EXPECT_EQ (fresh.ts, 1.0f);
    EXPECT_EQ (fresh.c0, 1.0f);
    EXPECT_EQ (fresh.lastType, highPass2);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Row
    {
        const char* what;
        float freq, q, gain, rate;
        MZTiFilterType type;
    };

    // Each row is one input setFilter must reject, leaving the section as it was.
    const Row rows[] = {
        { "zero rate", 1000.0f, 0.707f, 6.0f, 0.0f, peak },
        { "negative rate", 1000.0f, 0.707f, 6.0f, -48000.0f, peak },
        { "NaN rate", 1000.0f, 0.707f, 6.0f, nan, peak },
        { "NaN frequency", nan, 0.707f, 6.0f, 48000.0f, peak },
        { "NaN Q", 1000.0f, nan, 6.0f, 48000.0f, lowShelf },
        { "NaN gain", 1000.0f, 0.707f, nan, 48000.0f, highShelf },
        { "infinite gain", 1000.0f, 0.707f, inf, 48000.0f, peak },
        { "infinite frequency", inf, 0.707f, 6.0f, 48000.0f, peak },
        { "zero frequency", 0.0f, 0.707f, 6.0f, 48000.0f, peak },
        { "zero Q", 1000.0f, 0.0f, 6.0f, 48000.0f, peak },
        { "negative Q", 1000.0f, -1.0f, 6.0f, 48000.0f, lowPass2 },
        { "huge gain", 1000.0f, 0.707f, 2000.0f, 48000.0f, peak },
    };

    const auto designed = design (500.0f, 1.0f, -3.0f, peak, 48000.0f);

    for (const auto& row : rows)
    {
        MZTiBiquadParams p;
        p.setFilter (row.freq, row.q, row.gain, row.type, row.rate);
        EXPECT_TRUE (sameBits (p, fresh)) << row.what;

        auto q = designed;
        q.setFilter (row.freq, row.q, row.gain, row.type, row.rate);
        // A rejected call also leaves an already designed section untouched.
        EXPECT_TRUE (sameBits (q, designed)) << row.what;

        q.setFilter (500.0f, 1.0f, -3.0f, peak, 48000.0f);
        // The original inputs still match the recorded ones, so this call returns at once and the
        // bits stay the same.
        EXPECT_TRUE (sameBits (q, designed)) << row.what;
    }

    // First-order shapes take no Q, so a Q of 0 designs them.
    auto firstOrder = fresh;
    firstOrder.setFilter (1000.0f, 0.0f, 0.0f, highPass1, 48000.0f);
    // The recorded type shows the design happened, whereas zero Q on a peak is rejected.
    EXPECT_EQ (firstOrder.lastType, highPass1);
}

TEST (CorrectionGuard, LeavesRealisableTargetsBitForBit)
{
    const double rows[][3] = {
        { 1.06513, 1.06500, 1.06453 }, { 1.97841, 1.98437, 2.01083 }, { 1.0, 1.0, 1.0 }, { 0.5, 0.4, 0.3 }
    };

    for (const auto& row : rows)
    {
        double m1 = row[1], m2 = row[2];
        // Only m1 and m2 are checked for change after the call.
        limitCorrectionTargets (row[0], m1, m2);
        EXPECT_EQ (m1, row[1]);
        EXPECT_EQ (m2, row[2]);
    }
}

TEST (CorrectionGuard, LiftsTheSquaredMagnitudeToAQuarterOfTheSmallestTarget)
{
    // Targets with no real 3-tap solution or a near-zero of C on the unit circle.
    const double rows[][3] = { { 1.0, 4.0, 0.1 }, { 2.0, 0.1, 4.0 }, { 1.0, 0.05, 0.05 }, { 4.0, 4.0, 0.2 } };

    for (const auto& row : rows)
    {
        double m1 = row[1], m2 = row[2];
        limitCorrectionTargets (row[0], m1, m2);

        // The squared magnitude of three taps is r0 + r1·cos w + r2·cos 2w. Meeting p0, p1 and p2
        // at 0, pi/3 and 2pi/3 gives these r's; targets {1, 1, 1} give r0 = 1 and r1 = r2 = 0, a
        // flat 1.
        const double p0 = row[0] * row[0], p1 = m1 * m1, p2 = m2 * m2;
        const double r1 = p1 - p2, r0 = (p0 + 2.0 * p2) / 3.0, r2 = p0 - r0 - r1;
        double lowest = 1e300;

        // 2001 points over [0, pi] find the lowest squared magnitude. It must be at least a
        // quarter of the smallest target squared, a magnitude of at least half, with 1e-6 for
        // rounding.
        for (int i = 0; i <= 2000; ++i)
        {
            const double w = pi * i / 2000.0;
            lowest = std::min (lowest, r0 + r1 * std::cos (w) + r2 * std::cos (2.0 * w));
        }

        const double smallest = std::min ({ row[0], row[1], row[2] });
        EXPECT_GE (lowest, 0.25 * smallest * smallest * (1.0 - 1e-6)) << row[0] << " " << row[1] << " " << row[2];
    }
}

TEST (CorrectionGuard, KeepsHighQShelfSweepsFiniteAndFreeOfJumps)
{
    struct Row
    {
        MZTiFilterType type;
        float gain, q;
        double rate;
    };

    const Row rows[] = {
        { highShelf, 12.0f, 4.0f, 44100.0 }, { highShelf, 24.0f, 4.0f, 44100.0 }, { highShelf, -20.0f, 8.0f, 44100.0 },
        { lowShelf, -24.0f, 6.0f, 44100.0 }, { highShelf, 24.0f, 6.0f, 48000.0 }, { peak, 24.0f, 6.0f, 32000.0 },
    };

    int limited = 0;
    double worstError = 0.0;

    for (const auto& row : rows)
    {
        std::vector<float> grid;

        // A log grid from 20 Hz in 2% steps up to Nyquist, probed for every design in the sweep.
        for (double f = 20.0; f < row.rate / 2.0; f *= 1.02)
            grid.push_back (static_cast<float> (f));

        const int count = static_cast<int> (grid.size());
        int limitedInRow = 0;
        std::vector<float> sin2 (grid.size()), previous, current (grid.size());
        FilterResponse::createSin2W2 (sin2.data(), grid.data(), row.rate, count);

        // Designs 4 Hz apart from 10 kHz to 16 kHz; each must have finite taps.
        for (float freq = 10000.0f; freq <= 16000.0f; freq += 4.0f)
        {
            const auto p = design (freq, row.q, row.gain, row.type, static_cast<float> (row.rate));
            ASSERT_TRUE (std::isfinite (p.c0) && std::isfinite (p.c1) && std::isfinite (p.c2)) << freq;

            FilterResponse::getResponse (p, current.data(), sin2.data(), count, true);

            // getResponse yields power, so 10·log10 converts it to dB.
            for (auto& v : current)
                v = 10.0f * std::log10 (v);

            // Neighbouring designs may differ by less than 1 dB at every grid point, so limiting
            // the targets causes no jumps.
            if (! previous.empty())
                for (size_t i = 0; i < grid.size(); ++i)
                    ASSERT_LT (std::abs (current[i] - previous[i]), 1.0f)
                        << "gain " << row.gain << ", Q " << row.q << ": at " << grid[i] << " Hz, design " << freq
                        << " Hz";

            previous = current;

            // A fit left alone meets the prototype at a sixth and a third of the rate.
            double error = 0.0;

            for (double probe : { row.rate / 6.0, row.rate / 3.0 })
                error = std::max (error, std::abs (responseDb ({ &p }, probe, row.rate) -
                                                   analogDb (row.type, freq, row.q, row.gain, probe)));

            // A fit more than 1e-3 dB off the prototype at either probe counts as limited.
            if (error > 1e-3)
                ++limitedInRow;

            worstError = std::max (worstError, error);
        }

        // The 12 dB shelf at Q 4 has realisable targets throughout and must never be limited.
        if (row.gain == 12.0f)
            EXPECT_EQ (limitedInRow, 0) << "a realisable sweep is fitted exactly";

        limited += limitedInRow;
    }

    // At least one limited design shows the guard was exercised; the 30 dB bound caps how far a
    // limited fit strays.
    EXPECT_GT (limited, 0);
    EXPECT_LT (worstError, 30.0);
    // Records the count of limited designs as a test property in gtest's output.
    RecordProperty ("limitedDesigns", limited);
}
