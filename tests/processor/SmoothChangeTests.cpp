// Moves and switches through the processor, measured by the two figures of ToneFigures.h, and a
// static setting against what Vorla 1.0.0 rendered.

#include "ReferenceRender.h"

#include "../support/ToneFigures.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace vorla::test;
using namespace vorla::tone;

namespace
{
// One scenario for the tone test. `setUp` fixes the parameters that stay put. `at` drives the move
// and is called once at progress 0 before preparing, then during the render. `isSwitch` exempts
// the scenario from the comparison with the per-sample render.
struct Change
{
    // Printed beside the figures and added to every failure message, so it also names the scenario
    // in the output.
    const char* what;
    std::function<void (VorlaAudioProcessor&)> setUp;
    /** Sets the parameters for the point `progress` (0 to 1) of the move; a switch flips at 0.5. */
    std::function<void (VorlaAudioProcessor&, double progress)> at;
    // True when the scenario flips something in one step rather than gliding. Such a change is
    // held only to the `aboveDb` bound, at every block size.
    bool isSwitch;
};

/** The tone through the processor at host blocks of `block` samples; the analysed window. */
std::vector<float> render (const Change& change, int block)
{
    VorlaAudioProcessor p;
    change.setUp (p);
    // The move's starting values are set before `prepareToPlay`, so the processor is prepared with
    // the point the render begins from.
    change.at (p, 0.0);
    p.setRateAndBufferSizeDetails (rate, block);
    p.prepareToPlay (rate, block);
    // The tone renderer calls back with the progress it has reached, and the lambda forwards that
    // to `change.at` on this same processor. With `block` 1, the parameters can change before
    // every sample.
    return vorla::tone::render (p, block, [&] (double progress) { change.at (p, progress); });
}

/** The stages of the Low and LoMid bands, as the editor asks to hear them alone. */
constexpr int lowStage = FilterStage::Setting::firstBandStage, loMidStage = lowStage + 1;

float logBetween (float a, float b, double progress)
{
    return static_cast<float> (a * std::pow (b / a, progress));
}

// Fourteen scenarios. Some glide a frequency, gain or Q. Others flip an on switch, a slope, a
// shape, the stage heard alone, or a placement.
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
          // By the labels here, Order steps are 6 dB/oct each: 0 is 6, 3 is 24 and 7 is 48 dB/oct.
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
          // LoShelf 1 turns the Low band into a bell, so the Low band stands in for a bell in this
          // sweep.
          setPlain (p, "LoShelf", 1.0f);
          setPlain (p, "Gain_Low", -10.0f);
      },
      [] (VorlaAudioProcessor& p, double x) { setPlain (p, "Freq_Low", logBetween (300.0f, 3000.0f, x)); }, false },
    { "a bell switched on, +12 dB at 1 kHz",
      [] (VorlaAudioProcessor& p)
      {
          // Band_LoMid is left to `at`, which holds it at 0 until progress 0.5 and then turns it
          // on. The gain is already +12 dB, so the whole bell appears at once.
          setPlain (p, "Freq_LoMid", 1000.0f);
          setPlain (p, "Gain_LoMid", 12.0f);
      },
      [] (VorlaAudioProcessor& p, double x) { setPlain (p, "Band_LoMid", x >= 0.5 ? 1.0f : 0.0f); }, true },
    { "high-pass switched on, 48 dB/oct at 900 Hz",
      [] (VorlaAudioProcessor& p)
      {
          // The high-pass's on switch is left to `at`, which turns it on at progress 0.5 with the
          // cut already at 900 Hz and 48 dB/oct.
          setPlain (p, "Freq_HP", 900.0f);
          setPlain (p, "Order_HP", 7.0f);
      },
      [] (VorlaAudioProcessor& p, double x) { setPlain (p, "Band_HP", x >= 0.5 ? 1.0f : 0.0f); }, true },
    { "high-pass slope 6 to 48 dB/oct at 900 Hz",
      [] (VorlaAudioProcessor& p)
      {
          // The high-pass is on throughout, and only its Order jumps from 0 to 7 at progress 0.5,
          // so the slope goes from 6 to 48 dB/oct in one step.
          setPlain (p, "Band_HP", 1.0f);
          setPlain (p, "Freq_HP", 900.0f);
      },
      [] (VorlaAudioProcessor& p, double x) { setPlain (p, "Order_HP", x >= 0.5 ? 7.0f : 0.0f); }, true },
    { "low band from shelf to bell, +8 dB at 1 kHz",
      [] (VorlaAudioProcessor& p)
      {
          // The Low band is on as a shelf. At progress 0.5 LoShelf becomes 1, which makes it a
          // bell at the same frequency and gain.
          setPlain (p, "Band_Low", 1.0f);
          setPlain (p, "Freq_Low", 1000.0f);
          setPlain (p, "Gain_Low", 8.0f);
      },
      [] (VorlaAudioProcessor& p, double x) { setPlain (p, "LoShelf", x >= 0.5 ? 1.0f : 0.0f); }, true },
    { "a bell heard alone and let go, 1 kHz, Q 2",
      [] (VorlaAudioProcessor& p)
      {
          setPlain (p, "Freq_LoMid", 1000.0f);
          // The stage is heard alone from progress 0.25 up to 0.75 and at -1 otherwise, so each
          // render crosses two switches.
          setPlain (p, "Q_LoMid", 2.0f);
      },
      [] (VorlaAudioProcessor& p, double x) { p.auditionStage = x >= 0.25 && x < 0.75 ? loMidStage : -1; }, true },
    { "a low shelf heard alone and let go, 2 kHz",
      [] (VorlaAudioProcessor& p)
      {
          // The same pattern as the bell above, but the Low band is audible and stays a shelf,
          // since LoShelf is untouched.
          setPlain (p, "Band_Low", 1.0f);
          setPlain (p, "Gain_Low", 6.0f);
          setPlain (p, "Freq_Low", 2000.0f);
      },
      [] (VorlaAudioProcessor& p, double x) { p.auditionStage = x >= 0.25 && x < 0.75 ? lowStage : -1; }, true },
    { "a bell heard alone, swept 300 Hz to 3 kHz",
      [] (VorlaAudioProcessor& p)
      {
          setPlain (p, "Q_LoMid", 2.0f);
          // The stage heard alone is set once and held, so only the frequency glides. That is why
          // this scenario counts as a move and not a switch.
          p.auditionStage = loMidStage;
      },
      [] (VorlaAudioProcessor& p, double x) { setPlain (p, "Freq_LoMid", logBetween (300.0f, 3000.0f, x)); }, false },
    // The tone is the same in both channels: it has no side, and the left is what is measured.
    { "a bell +12 dB at 1 kHz placed on the side and back",
      [] (VorlaAudioProcessor& p)
      {
          // The bell is at +12 dB on the left. Between progress 0.25 and 0.75 it is placed on the
          // side (Place 2), where a tone equal in both channels has nothing to work on.
          setPlain (p, "Band_LoMid", 1.0f);
          setPlain (p, "Freq_LoMid", 1000.0f);
          setPlain (p, "Gain_LoMid", 12.0f);
      },
      [] (VorlaAudioProcessor& p, double x) { setPlain (p, "Place_LoMid", x >= 0.25 && x < 0.75 ? 2.0f : 0.0f); },
      true },
    { "high-pass 48 dB/oct at 900 Hz placed mid, left, right",
      [] (VorlaAudioProcessor& p)
      {
          setPlain (p, "Band_HP", 1.0f);
          setPlain (p, "Freq_HP", 900.0f);
          setPlain (p, "Order_HP", 7.0f);
      },
      [] (VorlaAudioProcessor& p, double x) {
          // Place_HP steps from 1 to 3 at progress 0.33 and to 4 at 0.66, giving the three
          // placements in this scenario's label.
          setPlain (p, "Place_HP", x < 0.33 ? 1.0f : x < 0.66 ? 3.0f : 4.0f);
      },
      true },
};
} // namespace

TEST (SmoothChange, MovesGlideAndSwitchesFadeWithoutZipperOrClickAtAnyBlockSize)
{
    for (const auto& change : changes)
    {
        // The render at one-sample blocks is the baseline the larger host blocks are compared
        // with.
        const auto perSample = measure (render (change, 1));
        std::printf ("%-46s block 1: %7.1f / %7.1f dB\n", change.what, perSample.outsideDb, perSample.aboveDb);

        for (const int block : { 64, 512, 2048 })
        {
            const auto figures = measure (render (change, block));
            std::printf ("%-46s block %d: %7.1f / %7.1f dB\n", change.what, block, figures.outsideDb, figures.aboveDb);
            const auto where = std::string (change.what) + ", block " + std::to_string (block);

            // Every scenario, switch or not, must keep `aboveDb` at or below -90 dB at blocks of
            // 64, 512 and 2048.
            EXPECT_LE (figures.aboveDb, -90.0) << where;

            // Only moves at blocks up to 512 are compared with the per-sample render. A block of
            // 2048 and every switch are held just to the bound above.
            if (! change.isSwitch && block <= 512)
            {
                // Passes within 6 dB of the per-sample figure or at or under -70 dB. With
                // per-sample at -100, a figure of -72 fails the first test but passes the floor.
                // With per-sample at -80, a figure of -65 fails both.
                EXPECT_TRUE (figures.outsideDb <= perSample.outsideDb + 6.0 || figures.outsideDb <= -70.0)
                    << where << ": " << figures.outsideDb << " dB outside against " << perSample.outsideDb
                    << " dB per sample";
            }
        }
    }
}

TEST (SmoothChange, AStaticSettingSoundsBitForBitAsVorla100Did)
{
    // Raw floats in this machine's byte order: left then right, `referenceLength` samples each.
    std::ifstream file (VORLA_RENDERS_DIR "/static-1.0.0.f32", std::ios::binary);
    std::vector<float> expected (2 * referenceLength);
    file.read (reinterpret_cast<char*> (expected.data()),
               static_cast<std::streamsize> (expected.size() * sizeof (float)));
    // good() turns false when the file is missing or holds fewer bytes than the two channels need.
    ASSERT_TRUE (file.good());

    const auto rendered = renderReference();
    ASSERT_EQ (rendered.size(), expected.size());
    // memcmp compares bit patterns, so -0 against +0, or a difference in the last bit, also fails.
    EXPECT_EQ (std::memcmp (rendered.data(), expected.data(), expected.size() * sizeof (float)), 0);
}

// Committed from an x86-64 build; set VORLA_WRITE_MOVING_RENDER to a file name to render it again
// after a deliberate change of how things move.
TEST (SmoothChange, AMovingSettingSoundsBitForBitAsCommittedOnEveryProcessor)
{
    // moveEverything sets eight parameters before each of the varied blocks, so glides, fades and
    // a slope change overlap.
    const auto rendered = renderReference (moveEverything);

    // With the variable set, the render goes to that file name instead of being compared.
    if (const auto* rewrite = std::getenv ("VORLA_WRITE_MOVING_RENDER"))
    {
        std::ofstream (rewrite, std::ios::binary)
            .write (reinterpret_cast<const char*> (rendered.data()),
                    static_cast<std::streamsize> (rendered.size() * sizeof (float)));
        // Skipped, so a run that rewrites the file is never reported as having checked it.
        GTEST_SKIP() << "written to " << rewrite;
    }

    std::ifstream file (VORLA_RENDERS_DIR "/moving.f32", std::ios::binary);
    std::vector<float> expected (rendered.size());
    file.read (reinterpret_cast<char*> (expected.data()),
               static_cast<std::streamsize> (expected.size() * sizeof (float)));
    ASSERT_TRUE (file.good());

    // Compares float by float as bytes to find the first difference. An index below 8192 is a left
    // sample, and 8192 and above is right sample index − 8192.
    std::size_t firstDifference = 0;

    while (firstDifference < expected.size() &&
           std::memcmp (&rendered[firstDifference], &expected[firstDifference], sizeof (float)) == 0)
        ++firstDifference;

    EXPECT_EQ (firstDifference, expected.size()) << "first different sample: " << firstDifference;
}

// Parameters jumping anywhere in every block, blocks of any length: every glide stays as loud as
// the designs it passes through can be (four bands at +24 dB and Q 12 on one frequency, 96 dB, at
// most 3.2e4 from this input), never the runaway resonance of coefficients interpolated between
// designs too far apart.
TEST (SmoothChange, StaysWithinReachOfItsDesignsWhileEveryParameterJumps)
{
    VorlaAudioProcessor p;
    p.setRateAndBufferSizeDetails (48000.0, 512);
    p.prepareToPlay (48000.0, 512);
    // A fixed seed makes every run draw the same blocks, inputs and jumps.
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> sample (-0.5f, 0.5f), value (0.0f, 1.0f);
    std::uniform_int_distribution<int> blockSize (1, 600);
    juce::AudioBuffer<float> buffer (2, 600);
    juce::MidiBuffer midi;
    const auto& parameters = p.getParameters();
    float loudest = 0.0f;

    // Every parameter starts from a random normalised value, not from its default.
    for (auto* parameter : parameters)
        parameter->setValueNotifyingHost (value (rng));

    for (int block = 0; block < 10000; ++block)
    {
        const int n = blockSize (rng);
        // The buffer is resized to 1 to 600 samples each block. With avoidReallocating true, the
        // storage allocated for 600 samples is reused.
        buffer.setSize (2, n, false, false, true);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, sample (rng));

        // Three randomly chosen parameters jump to a random normalised value before each block. A
        // parameter may be drawn twice, or drawn again in the next block.
        for (int j = 0; j < 3; ++j)
            parameters[static_cast<int> (rng() % static_cast<unsigned> (parameters.size()))]->setValueNotifyingHost (
                value (rng));

        p.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                loudest = std::max (loudest, std::abs (buffer.getSample (c, i)));
    }

    // The bound of 1e5 sits above the 3.2e4 the designs can reach from this input.
    EXPECT_LT (loudest, 1.0e5f);
}
