// Stages placed in the stereo picture: identities that only the right mid/side matrix keeps, a
// mixed chain against a reference in double precision, and what each placement does to one channel.

#include "Engine.h"
#include "EngineTestSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using FilterStage::Engine;
using FilterStage::Placement;
using FilterStage::Setting;

namespace
{
constexpr float rate = 48000.0f;
constexpr int length = 1500;

const char* nameOf (Placement p)
{
    static const char* const names[] = { "stereo", "mid", "side", "left", "right" };
    return names[static_cast<int> (p)];
}

/** Every stage on and audible, each placed as `places` says (by stage). */
Setting everyStageOn (const Placement (&places)[Setting::numStages])
{
    auto s = vorla::test::everyStageOn();
    std::copy (std::begin (places), std::end (places), s.place);
    return s;
}

/** One bell, +12 dB at 1 kHz, placed `where`. */
Setting oneBell (Placement where)
{
    Setting s;
    s.sampleRate = rate;
    s.bandOn[1] = true;
    s.freq[1] = 1000.0f;
    s.q[1] = 1.0f;
    s.gain[1] = 12.0f;
    s.shape[1] = FilterStage::peak;
    s.place[Setting::firstBandStage + 1] = where;
    return s;
}

struct Stereo
{
    std::vector<float> left, right;
};

/** Noise on the left; the right is `rightIs` times the left, or other noise when that is 0. */
Stereo input (float rightIs, std::uint32_t seed = 7)
{
    Stereo x { std::vector<float> (length), std::vector<float> (length) };

    for (int i = 0; i < length; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        x.left[(size_t) i] = static_cast<float> (seed >> 8) / 16777216.0f - 0.5f;
        seed = seed * 1664525u + 1013904223u;
        const float other = static_cast<float> (seed >> 8) / 16777216.0f - 0.5f;
        x.right[(size_t) i] = rightIs != 0.0f ? rightIs * x.left[(size_t) i] : other;
    }

    return x;
}

/** `x` through a new engine set to `setting`, in blocks of 256 and a remainder. */
Stereo run (const Setting& setting, Stereo x, bool mono = false)
{
    Engine engine;

    for (int done = 0; done < length; done += 256)
        engine.process (setting, x.left.data() + done, mono ? nullptr : x.right.data() + done,
                        std::min (256, length - done));

    return x;
}

bool same (const std::vector<float>& a, const std::vector<float>& b)
{
    return std::memcmp (a.data(), b.data(), sizeof (float) * a.size()) == 0;
}

/** The section step in double precision on the designed weights. */
struct DoubleSection
{
    const FilterStage::MZTiBiquadParams& w;
    double u = 0, s = 0, e1 = 0, e2 = 0;

    double operator() (double x)
    {
        const double uNew = (x - s) * w.g + w.a2 * u;
        const double e = w.ts * s + (w.t1 * u + w.t0 * uNew);
        const double y = w.c2 * e2 + (w.c1 * e1 + w.c0 * e);
        s = w.g * uNew + s;
        u = uNew;
        e2 = e1;
        e1 = e;
        return y;
    }
};
} // namespace

TEST (Placement, KeepsTheIdentitiesOfEachPlacement)
{
    // What the bell placed so gives against the same bell on both channels, for a mono signal in
    // both channels (L = R), a side signal (L = -R) and two unrelated channels.
    struct Row
    {
        Placement where;
        float rightIs;
        enum Expect
        {
            asStereoBell,
            untouched,
            onlyLeftFiltered,
            onlyRightFiltered
        } expect;
    };

    const Row rows[] = {
        { Placement::mid, 1.0f, Row::asStereoBell },      { Placement::mid, -1.0f, Row::untouched },
        { Placement::side, 1.0f, Row::untouched },        { Placement::side, -1.0f, Row::asStereoBell },
        { Placement::left, 0.0f, Row::onlyLeftFiltered }, { Placement::right, 0.0f, Row::onlyRightFiltered },
        { Placement::left, 1.0f, Row::onlyLeftFiltered }, { Placement::right, -1.0f, Row::onlyRightFiltered },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string (nameOf (row.where)) + ", right = " + std::to_string (row.rightIs) + " x left");
        const auto in = input (row.rightIs);
        const auto placed = run (oneBell (row.where), in);
        const auto stereo = run (oneBell (Placement::stereo), in);
        ASSERT_FALSE (same (stereo.left, in.left)) << "the bell must be heard";

        switch (row.expect)
        {
            case Row::asStereoBell:
                EXPECT_TRUE (same (placed.left, stereo.left));
                EXPECT_TRUE (same (placed.right, stereo.right));
                break;
            case Row::untouched:
                EXPECT_TRUE (same (placed.left, in.left));
                EXPECT_TRUE (same (placed.right, in.right));
                break;
            case Row::onlyLeftFiltered:
                EXPECT_TRUE (same (placed.left, stereo.left));
                EXPECT_TRUE (same (placed.right, in.right));
                break;
            case Row::onlyRightFiltered:
                EXPECT_TRUE (same (placed.left, in.left));
                EXPECT_TRUE (same (placed.right, stereo.right));
                break;
        }
    }
}

TEST (Placement, RunsAMixedChainAsAReferenceInDoublePrecision)
{
    using P = Placement;
    const Placement chains[][Setting::numStages] = {
        { P::side, P::left, P::mid, P::stereo, P::right, P::side },
        { P::mid, P::mid, P::side, P::side, P::mid, P::side },
        { P::left, P::right, P::stereo, P::left, P::right, P::stereo },
        { P::stereo, P::side, P::left, P::mid, P::stereo, P::right },
        { P::right, P::stereo, P::stereo, P::stereo, P::stereo, P::mid },
    };

    for (const auto& places : chains)
    {
        std::string what;

        for (const auto p : places)
            what += std::string (nameOf (p)) + " ";

        SCOPED_TRACE (what);
        const auto setting = everyStageOn (places);
        const auto in = input (0.0f);
        const auto out = run (setting, in);

        Engine designer;
        designer.process (setting, nullptr, nullptr, 0);
        const auto designs = designer.runningDesigns();

        // The reference: each stage's sections on the channels it works on, the channels turned
        // into mid and side and back around every stage that works on them.
        std::vector<double> left (in.left.begin(), in.left.end()), right (in.right.begin(), in.right.end());

        for (int stage = 0; stage < Setting::numStages; ++stage)
        {
            std::vector<const FilterStage::MZTiBiquadParams*> sections;

            if (stage == Setting::hpStage || stage == Setting::lpStage)
            {
                const auto& cut = stage == Setting::hpStage ? designs.hp : designs.lp;

                for (int k = 0; k < cut.numSections(); ++k)
                    sections.push_back (&cut.sections[k]);
            }
            else
                sections.push_back (&designs.bands[(size_t) (stage - Setting::firstBandStage)]);

            const auto where = places[stage];
            const bool midSide = where == P::mid || where == P::side;

            for (const auto* params : sections)
            {
                DoubleSection first { *params }, second { *params };

                for (size_t i = 0; i < left.size(); ++i)
                {
                    double a = left[i], b = right[i];

                    if (midSide)
                        a = (left[i] + right[i]) / 2, b = (left[i] - right[i]) / 2;

                    if (where == P::stereo || where == P::mid || where == P::left)
                        a = first (a);

                    if (where == P::stereo || where == P::side || where == P::right)
                        b = second (b);

                    left[i] = midSide ? a + b : a;
                    right[i] = midSide ? a - b : b;
                }
            }
        }

        double worst = 0.0;

        for (size_t i = 0; i < left.size(); ++i)
            worst = std::max ({ worst, std::abs (out.left[i] - left[i]), std::abs (out.right[i] - right[i]) });

        EXPECT_LT (worst, 2.0e-5) << "largest difference from the reference";
    }
}

TEST (Placement, OnOneChannelLeavesItAloneOnlyForASideStage)
{
    const auto in = input (0.0f);
    const auto stereoBell = run (oneBell (Placement::stereo), in, true);
    ASSERT_FALSE (same (stereoBell.left, in.left));

    for (const auto where : { Placement::mid, Placement::side, Placement::left, Placement::right })
    {
        SCOPED_TRACE (nameOf (where));
        const auto out = run (oneBell (where), in, true);
        EXPECT_TRUE (same (out.left, where == Placement::side ? in.left : stereoBell.left));
    }
}

TEST (Placement, IsHeardAloneWhereTheStageWorks)
{
    // After the 10 ms fade into the audition: which channels still carry sound.
    struct Row
    {
        Placement where;
        float rightIs;
        bool leftSounds, rightSounds;
    };

    const Row rows[] = {
        { Placement::side, 1.0f, false, false }, // a signal in both channels has no side
        { Placement::mid, -1.0f, false, false }, // nor one in opposite phase a mid
        { Placement::side, -1.0f, true, true },  { Placement::mid, 1.0f, true, true },
        { Placement::left, 0.0f, true, false },  { Placement::right, 0.0f, false, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string (nameOf (row.where)) + ", right = " + std::to_string (row.rightIs) + " x left");
        Engine engine;
        engine.audition (Setting::firstBandStage + 1);
        auto x = input (row.rightIs);
        engine.process (oneBell (row.where), x.left.data(), x.right.data(), length);

        const auto sounds = [] (const std::vector<float>& channel)
        {
            return std::any_of (channel.begin() + 600, channel.end(), [] (float v) { return v != 0.0f; });
        };

        EXPECT_EQ (sounds (x.left), row.leftSounds);
        EXPECT_EQ (sounds (x.right), row.rightSounds);
    }
}
