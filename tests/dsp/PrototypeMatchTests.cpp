// Every shape against its analog prototype, and the design's "nothing changed" shortcut input
// by input: the faults a listener would hear as a wrong curve or a knob that does nothing.

#include "DspTestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using namespace FilterStage;
using namespace vorla::test;

namespace
{
struct ShapeRow
{
    std::string name;
    MZTiFilterType type;
    float freq, q, gain;
    double marginDb;
};

const char* nameOf (MZTiFilterType type)
{
    const char* names[] = {
        "peak", "low shelf", "high shelf", "low-pass 2", "high-pass 2", "low-pass 1", "high-pass 1", "band-pass"
    };
    return names[type];
}

/** Every shape at Q 0.3, about 1 and 12, each gain it takes, and three design frequencies. Q 0.3
    puts poles or zeros of every second-order shape on the real axis, so the matched-z mapping's
    real-root branch is checked as well as the complex-pair branch. The margin is the design's accuracy below a quarter of the sample rate:
    a few hundredths of a dB, up to 0.3 dB at the single-precision resonance of Q 12 at 100 Hz.
*/
std::vector<ShapeRow> shapeRows()
{
    std::vector<ShapeRow> rows;

    for (const auto type : { peak, lowShelf, highShelf, lowPass2, highPass2, lowPass1, highPass1, bandPass })
    {
        const bool firstOrder = type == lowPass1 || type == highPass1;
        const bool hasGain = type == peak || type == lowShelf || type == highShelf;

        for (const float q : { 0.3f, 1.0f, 12.0f })
        {
            if (firstOrder && q != 1.0f)
                continue;

            for (const float gain : { -24.0f, -6.0f, 6.0f, 24.0f })
            {
                if (! hasGain && gain != 6.0f)
                    continue;

                for (const float freq : { 100.0f, 1000.0f, 5000.0f })
                {
                    const double margin = q == 12.0f && freq == 100.0f ? 0.6 : 0.1;
                    rows.push_back ({ std::string (nameOf (type)) + ", " + std::to_string ((int) freq) + " Hz, Q " +
                                          std::to_string (q).substr (0, 4) +
                                          (hasGain ? ", " + std::to_string ((int) gain) + " dB" : std::string()),
                                      type, freq, q, hasGain ? gain : 0.0f, margin });
                }
            }
        }
    }

    return rows;
}

bool sameCoefficients (const MZTiBiquadParams& a, const MZTiBiquadParams& b)
{
    const float fa[] = { a.g, a.a2, a.t0, a.t1, a.ts, a.c0, a.c1, a.c2 };
    const float fb[] = { b.g, b.a2, b.t0, b.t1, b.ts, b.c0, b.c1, b.c2 };
    return std::memcmp (fa, fb, sizeof (fa)) == 0;
}

bool sameCoefficients (const HigherOrderParams& a, const HigherOrderParams& b)
{
    for (int k = 0; k < 4; ++k)
        if (! sameCoefficients (a.sections[k], b.sections[k]))
            return false;

    return a.order == b.order;
}

/** Each change alone redesigns; repeating it leaves the bits; going back gives the base again. */
template <typename Params>
void expectEveryChangeRedesigns (const std::function<void (Params&)>& base,
                                 const std::vector<std::pair<const char*, std::function<void (Params&)>>>& changes)
{
    for (const auto& [input, change] : changes)
    {
        Params p;
        base (p);
        const auto before = p;

        change (p);
        EXPECT_FALSE (sameCoefficients (p, before)) << input;

        const auto changed = p;
        change (p);
        EXPECT_TRUE (sameCoefficients (p, changed)) << input << ", repeated";

        base (p);
        EXPECT_TRUE (sameCoefficients (p, before)) << input << ", back";
    }
}
} // namespace

TEST (PrototypeMatch, EveryShapeFollowsItsAnalogPrototypeWellBelowNyquist)
{
    constexpr double sampleRate = 48000.0;

    for (const auto& row : shapeRows())
    {
        MZTiBiquadParams p;
        p.setFilter (row.freq, row.q, row.gain, row.type, static_cast<float> (sampleRate));

        // 20 Hz to a quarter of the sample rate, a twelfth of an octave apart; levels below
        // -90 dB are left out, where single precision has nothing left to say.
        for (double f = 20.0; f <= sampleRate / 4.0; f *= std::pow (2.0, 1.0 / 12.0))
        {
            const double analog = analogDb (row.type, row.freq, row.q, row.gain, f);

            if (analog < -90.0)
                continue;

            ASSERT_NEAR (responseDb ({ &p }, f, sampleRate), analog, row.marginDb) << row.name << ", at " << f << " Hz";
        }
    }
}

TEST (DesignShortcut, EverySingleChangedInputRedesignsAndRepeatsLeaveTheBits)
{
    using Design = std::function<void (MZTiBiquadParams&)>;
    const auto section = [] (float freq, float q, float gain, MZTiFilterType type, float rate) -> Design
    {
        return [=] (MZTiBiquadParams& p)
        {
            p.setFilter (freq, q, gain, type, rate);
        };
    };

    expectEveryChangeRedesigns<MZTiBiquadParams> (section (1000.0f, 1.0f, 6.0f, peak, 48000.0f),
                                                  {
                                                      { "frequency", section (1001.0f, 1.0f, 6.0f, peak, 48000.0f) },
                                                      { "Q", section (1000.0f, 1.01f, 6.0f, peak, 48000.0f) },
                                                      { "gain", section (1000.0f, 1.0f, 6.1f, peak, 48000.0f) },
                                                      { "shape", section (1000.0f, 1.0f, 6.0f, lowShelf, 48000.0f) },
                                                      { "sample rate", section (1000.0f, 1.0f, 6.0f, peak, 44100.0f) },
                                                  });

    using CutDesign = std::function<void (HigherOrderParams&)>;
    const auto cut = [] (int order, float freq, HighOrderFilterType kind, float rate) -> CutDesign
    {
        return [=] (HigherOrderParams& p)
        {
            p.setFilter (order, freq, kind, rate);
        };
    };

    expectEveryChangeRedesigns<HigherOrderParams> (cut (4, 1000.0f, highPass, 48000.0f),
                                                   {
                                                       { "order", cut (3, 1000.0f, highPass, 48000.0f) },
                                                       { "cut frequency", cut (4, 1001.0f, highPass, 48000.0f) },
                                                       { "kind", cut (4, 1000.0f, lowPass, 48000.0f) },
                                                       { "cut sample rate", cut (4, 1000.0f, highPass, 96000.0f) },
                                                   });
}
