// What a listener hears while something moves: a -12 dBFS 1 kHz tone through the processor, the
// value set once per host block as hosts automate. Two figures, in dB of the whole: energy
// outside 1 kHz +- 40 Hz (a smooth move only modulates the tone slowly) and energy above 4 kHz
// (a step in a coefficient or a switch is broadband: a click).

#include "ReferenceRender.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace vorla::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int fftOrder = 15;
constexpr int windowLength = 1 << fftOrder;
/** The move runs over this many samples, starting this far into the analysed window. */
constexpr int moveLength = 24000, moveStart = 4000;
/** Settling before the window, so that only the move is measured. */
constexpr int preRoll = 9600;

struct Figures
{
    double outsideDb, aboveDb;
};

/** The two figures of `x`, through a four-term Blackman-Harris window (side lobes at -92 dB). */
Figures measure (const std::vector<float>& x)
{
    juce::dsp::FFT fft (fftOrder);
    std::vector<float> data (2 * windowLength, 0.0f);

    for (int n = 0; n < windowLength; ++n)
    {
        const double phase = 2.0 * juce::MathConstants<double>::pi * n / windowLength;
        const double w =
            0.35875 - 0.48829 * std::cos (phase) + 0.14128 * std::cos (2 * phase) - 0.01168 * std::cos (3 * phase);
        data[(size_t) n] = static_cast<float> (w * x[(size_t) n]);
    }

    fft.performRealOnlyForwardTransform (data.data(), true);
    double whole = 0.0, outside = 0.0, above = 0.0;

    for (int k = 1; k < windowLength / 2; ++k)
    {
        const double re = data[(size_t) (2 * k)], im = data[(size_t) (2 * k + 1)];
        const double power = re * re + im * im;
        const double f = k * rate / windowLength;
        whole += power;

        if (std::abs (f - 1000.0) > 40.0)
            outside += power;

        if (f > 4000.0)
            above += power;
    }

    const auto db = [whole] (double part)
    {
        return 10.0 * std::log10 (std::max (part, 1.0e-30) / whole);
    };

    return { db (outside), db (above) };
}

struct Change
{
    const char* what;
    std::function<void (VorlaAudioProcessor&)> setUp;
    /** Sets the parameters for the point `progress` (0 to 1) of the move; a switch flips at 0.5. */
    std::function<void (VorlaAudioProcessor&, double progress)> at;
    bool isSwitch;
};

/** The tone through the processor at host blocks of `block` samples; the analysed window. */
std::vector<float> render (const Change& change, int block)
{
    VorlaAudioProcessor p;
    change.setUp (p);
    change.at (p, 0.0);
    p.setRateAndBufferSizeDetails (rate, block);
    p.prepareToPlay (rate, block);

    const int total = preRoll + windowLength;
    std::vector<float> out ((size_t) total);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;

    for (int start = 0; start < total; start += block)
    {
        const int n = std::min (block, total - start);
        const double progress = juce::jlimit (0.0, 1.0, double (start - preRoll - moveStart) / moveLength);
        change.at (p, progress);

        buffer.setSize (2, n, false, false, true);

        for (int i = 0; i < n; ++i)
        {
            const auto v = static_cast<float> (
                0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (start + i) / rate));
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
        }

        p.processBlock (buffer, midi);

        for (int i = 0; i < n; ++i)
            out[(size_t) (start + i)] = buffer.getSample (0, i);
    }

    return std::vector<float> (out.begin() + preRoll, out.end());
}

float logBetween (float a, float b, double progress)
{
    return static_cast<float> (a * std::pow (b / a, progress));
}

const Change changes[] = {
    { "bell gain -12 to +12 dB at 1 kHz",
      [] (VorlaAudioProcessor& p)
      {
          setPlain (p, "Band_LoMid", 1.0f);
          setPlain (p, "Freq_LoMid", 1000.0f);
      },
      [] (VorlaAudioProcessor& p, double x) { setPlain (p, "Gain_LoMid", static_cast<float> (-12.0 + 24.0 * x)); },
      false },
    { "high-pass 20 to 900 Hz at 48 dB/oct",
      [] (VorlaAudioProcessor& p)
      {
          setPlain (p, "Band_HP", 1.0f);
          setPlain (p, "Order_HP", 7.0f);
      },
      [] (VorlaAudioProcessor& p, double x) { setPlain (p, "Freq_HP", logBetween (20.0f, 900.0f, x)); }, false },
    { "low-pass 20 kHz to 1.5 kHz at 24 dB/oct",
      [] (VorlaAudioProcessor& p)
      {
          setPlain (p, "Band_LP", 1.0f);
          setPlain (p, "Order_LP", 3.0f);
      },
      [] (VorlaAudioProcessor& p, double x) { setPlain (p, "Freq_LP", logBetween (20000.0f, 1500.0f, x)); }, false },
    { "bell Q 0.5 to 6 at 1.2 kHz, +9 dB",
      [] (VorlaAudioProcessor& p)
      {
          setPlain (p, "Band_HiMid", 1.0f);
          setPlain (p, "Freq_HiMid", 1200.0f);
          setPlain (p, "Gain_HiMid", 9.0f);
      },
      [] (VorlaAudioProcessor& p, double x) { setPlain (p, "Q_HiMid", logBetween (0.5f, 6.0f, x)); }, false },
    { "bell swept 300 Hz to 3 kHz, -10 dB",
      [] (VorlaAudioProcessor& p)
      {
          setPlain (p, "Band_Low", 1.0f);
          setPlain (p, "LoShelf", 1.0f);
          setPlain (p, "Gain_Low", -10.0f);
      },
      [] (VorlaAudioProcessor& p, double x) { setPlain (p, "Freq_Low", logBetween (300.0f, 3000.0f, x)); }, false },
    { "a bell switched on, +12 dB at 1 kHz",
      [] (VorlaAudioProcessor& p)
      {
          setPlain (p, "Freq_LoMid", 1000.0f);
          setPlain (p, "Gain_LoMid", 12.0f);
      },
      [] (VorlaAudioProcessor& p, double x) { setPlain (p, "Band_LoMid", x >= 0.5 ? 1.0f : 0.0f); }, true },
    { "high-pass switched on, 48 dB/oct at 900 Hz",
      [] (VorlaAudioProcessor& p)
      {
          setPlain (p, "Freq_HP", 900.0f);
          setPlain (p, "Order_HP", 7.0f);
      },
      [] (VorlaAudioProcessor& p, double x) { setPlain (p, "Band_HP", x >= 0.5 ? 1.0f : 0.0f); }, true },
    { "high-pass slope 6 to 48 dB/oct at 900 Hz",
      [] (VorlaAudioProcessor& p)
      {
          setPlain (p, "Band_HP", 1.0f);
          setPlain (p, "Freq_HP", 900.0f);
      },
      [] (VorlaAudioProcessor& p, double x) { setPlain (p, "Order_HP", x >= 0.5 ? 7.0f : 0.0f); }, true },
    { "low band from shelf to bell, +8 dB at 1 kHz",
      [] (VorlaAudioProcessor& p)
      {
          setPlain (p, "Band_Low", 1.0f);
          setPlain (p, "Freq_Low", 1000.0f);
          setPlain (p, "Gain_Low", 8.0f);
      },
      [] (VorlaAudioProcessor& p, double x) { setPlain (p, "LoShelf", x >= 0.5 ? 1.0f : 0.0f); }, true },
};
} // namespace

TEST (SmoothChange, MovesGlideAndSwitchesFadeWithoutZipperOrClickAtAnyBlockSize)
{
    for (const auto& change : changes)
    {
        const auto perSample = measure (render (change, 1));
        std::printf ("%-46s block 1: %7.1f / %7.1f dB\n", change.what, perSample.outsideDb, perSample.aboveDb);

        for (const int block : { 64, 512, 2048 })
        {
            const auto figures = measure (render (change, block));
            std::printf ("%-46s block %d: %7.1f / %7.1f dB\n", change.what, block, figures.outsideDb, figures.aboveDb);
            const auto where = std::string (change.what) + ", block " + std::to_string (block);

            EXPECT_LE (figures.aboveDb, -90.0) << where;

            if (! change.isSwitch && block <= 512)
                EXPECT_TRUE (figures.outsideDb <= perSample.outsideDb + 6.0 || figures.outsideDb <= -70.0)
                    << where << ": " << figures.outsideDb << " dB outside against " << perSample.outsideDb
                    << " dB per sample";
        }
    }
}

TEST (SmoothChange, AStaticSettingSoundsBitForBitAsVorla100Did)
{
    std::ifstream file (VORLA_RENDERS_DIR "/static-1.0.0.f32", std::ios::binary);
    std::vector<float> expected (2 * referenceLength);
    file.read (reinterpret_cast<char*> (expected.data()),
               static_cast<std::streamsize> (expected.size() * sizeof (float)));
    ASSERT_TRUE (file.good());

    const auto rendered = renderReference();
    ASSERT_EQ (rendered.size(), expected.size());
    EXPECT_EQ (std::memcmp (rendered.data(), expected.data(), expected.size() * sizeof (float)), 0);
}
