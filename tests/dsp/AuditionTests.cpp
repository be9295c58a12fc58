// Listening to one stage alone: what each kind of stage is heard as, and how the engine starts,
// follows and ends it.

#include "DspTestHelpers.h"
#include "Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using FilterStage::Engine;
using FilterStage::Setting;

namespace
{
constexpr float rate = 48000.0f;
constexpr double pi = 3.14159265358979323846;

Setting plainSetting()
{
    Setting s;
    s.sampleRate = rate;

    for (int b = 0; b < 4; ++b)
    {
        s.freq[b] = 1000.0f;
        s.q[b] = 0.707f;
        s.shape[b] = FilterStage::peak;
    }

    s.hpFreq = 20.0f;
    s.lpFreq = 20000.0f;
    s.hpOrder = s.lpOrder = 2;
    return s;
}

/** A steady sine at `freq` into both engines, a second long in blocks of 512; the level in dB of
    what the first gives out at its end, against the sine's own, and whether both gave the same. */
struct Heard
{
    double db;
    bool same;
};

Heard sineThrough (Engine& engine, Engine& other, const Setting& setting, double freq)
{
    constexpr int length = 48000, measured = 12000;
    std::vector<float> out (length), otherOut (length);

    for (int i = 0; i < length; ++i)
        out[static_cast<size_t> (i)] = otherOut[static_cast<size_t> (i)] =
            static_cast<float> (0.25 * std::sin (2.0 * pi * freq * i / rate));

    for (int start = 0; start < length; start += 512)
    {
        const int n = std::min (512, length - start);
        engine.process (setting, out.data() + start, nullptr, n);
        other.process (setting, otherOut.data() + start, nullptr, n);
    }

    double squares = 0.0;
    bool same = true;

    for (int i = length - measured; i < length; ++i)
    {
        squares += double (out[static_cast<size_t> (i)]) * out[static_cast<size_t> (i)];
        same = same && out[static_cast<size_t> (i)] == otherOut[static_cast<size_t> (i)];
    }

    return { 10.0 * std::log10 (squares / measured / (0.25 * 0.25 / 2.0)), same };
}
} // namespace

TEST (Audition, HearsEachKindOfStageAsChosen)
{
    struct Point
    {
        double ratio, db;
    };

    struct Row
    {
        const char* what;
        int stage;
        void (*set) (Setting&);
        float freq;
        /** Levels at multiples of the stage's frequency, make-up gain included. */
        std::vector<Point> points;
    };

    const Row rows[] = {
        { "wide bell, Q 0.3: band-pass, +4.3 dB",
          3,
          [] (Setting& s) { s.q[1] = 0.3f; },
          1000.0f,
          { { 1.0, 4.30 }, { 2.0, 3.50 }, { 0.25, 0.75 } } },
        { "bell, Q 1: band-pass, +8.6 dB",
          3,
          [] (Setting& s) { s.q[1] = 1.0f; },
          1000.0f,
          { { 1.0, 8.56 }, { 2.0, 3.44 }, { 0.5, 3.44 }, { 4.0, -3.22 } } },
        { "narrow bell, Q 4: band-pass, +12 dB at most",
          3,
          [] (Setting& s) { s.q[1] = 4.0f; },
          1000.0f,
          { { 1.0, 12.0 }, { 2.0, -3.68 }, { 0.25, -11.54 } } },
        { "low shelf at 100 Hz: 12 dB/oct low-pass",
          2,
          [] (Setting& s)
          {
              s.shape[0] = FilterStage::lowShelf;
              s.freq[0] = 100.0f;
          },
          100.0f,
          { { 1.0, 3.32 }, { 2.0, -5.98 }, { 4.0, -17.77 }, { 0.5, 6.06 } } },
        { "high shelf at 3 kHz: 12 dB/oct high-pass",
          5,
          [] (Setting& s)
          {
              s.shape[3] = FilterStage::highShelf;
              s.freq[3] = 3000.0f;
          },
          3000.0f,
          { { 1.0, 2.60 }, { 0.5, -6.69 }, { 0.25, -18.49 }, { 2.0, 5.35 } } },
        { "high-pass at 80 Hz: what it removes, below",
          0,
          [] (Setting& s) { s.hpFreq = 80.0f; },
          80.0f,
          { { 1.0, 3.96 }, { 2.0, -5.33 }, { 4.0, -17.12 }, { 0.5, 6.71 } } },
        { "low-pass at 5 kHz: what it removes, above",
          1,
          [] (Setting& s) { s.lpFreq = 5000.0f; },
          5000.0f,
          { { 1.0, 3.96 }, { 0.5, -5.33 }, { 0.25, -17.12 }, { 2.0, 6.71 } } },
    };

    for (const auto& row : rows)
    {
        auto setting = plainSetting();
        row.set (setting);
        const auto audition = setting.auditionOf (row.stage);
        FilterStage::MZTiBiquadParams filter;
        filter.setFilter (audition.freq, audition.q, 0.0f, audition.shape, rate);
        const double gainDb = 20.0 * std::log10 (double (audition.gain));

        for (const auto& point : row.points)
            EXPECT_NEAR (vorla::test::responseDb ({ &filter }, row.freq * point.ratio, rate) + gainDb, point.db, 0.5)
                << row.what << " at " << point.ratio << " times its frequency";
    }
}

TEST (Audition, HearsTheInputThroughTheStageAloneAndEndsWhereTheChainIs)
{
    // The chain cuts 1 kHz away (a steep high-pass at 5 kHz); the LoMid bell at 1 kHz, Q 1, is off.
    auto setting = plainSetting();
    setting.q[1] = 1.0f;
    setting.hpOn = true;
    setting.hpOrder = 8;
    setting.hpFreq = 5000.0f;

    Engine heard, never;
    EXPECT_LT (sineThrough (heard, never, setting, 1000.0).db, -60.0);

    heard.audition (Setting::firstBandStage + 1);
    EXPECT_NEAR (sineThrough (heard, never, setting, 1000.0).db, 8.56, 0.5) << "the bell's centre, heard alone";
    EXPECT_NEAR (sineThrough (heard, never, setting, 4000.0).db, -3.22, 0.5) << "two octaves above it";

    // Let go: once the fade is over, the output is the chain's, sample for sample, as if the
    // audition had never been.
    heard.audition (-1);
    EXPECT_TRUE (sineThrough (heard, never, setting, 1000.0).same);
}
