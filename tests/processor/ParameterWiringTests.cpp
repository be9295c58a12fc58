// Every one of the 30 parameters, moved alone from a working setting, changes what the
// processor does where it must, and moving it back gives the same output bit for bit.

#include "../dsp/DspTestHelpers.h"
#include "ProcessorTestHelpers.h"

#include <cstring>

using namespace vorla::test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int length = 1 << 16;

/** Every stage on and audible: a low shelf, two bells, the high band as a bell, both cuts at
    12 dB/oct. */
void workingSetting (VorlaAudioProcessor& p)
{
    const std::pair<const char*, float> values[] = {
        { "Band_Low", 1.0f },   { "Freq_Low", 100.0f },    { "Q_Low", 0.707f },     { "Gain_Low", 6.0f },
        { "Band_LoMid", 1.0f }, { "Freq_LoMid", 500.0f },  { "Q_LoMid", 1.0f },     { "Gain_LoMid", -6.0f },
        { "Band_HiMid", 1.0f }, { "Freq_HiMid", 3000.0f }, { "Q_HiMid", 1.0f },     { "Gain_HiMid", 6.0f },
        { "Band_High", 1.0f },  { "Freq_High", 10000.0f }, { "Q_High", 1.0f },      { "Gain_High", -6.0f },
        { "LoShelf", 0.0f },    { "HiShelf", 0.0f },       { "Band_HP", 1.0f },     { "Freq_HP", 30.0f },
        { "Order_HP", 1.0f },   { "Band_LP", 1.0f },       { "Freq_LP", 18000.0f }, { "Order_LP", 1.0f },
    };

    for (const auto& [id, value] : values)
        setPlain (p, id, value);
}

/** The left channel's response to an impulse, the filters' memory flushed by silence first. */
std::vector<float> impulseResponse (VorlaAudioProcessor& p)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int i = 0; i < 2 * length; i += 512)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
    }

    std::vector<float> out;

    for (int i = 0; i < length; i += 512)
    {
        buffer.clear();

        if (i == 0)
        {
            buffer.setSample (0, 0, 1.0f);
            buffer.setSample (1, 0, 1.0f);
        }

        p.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
    }

    return out;
}

struct Move
{
    const char* id;
    float movedTo; // plain value
    double atHz;   // where the change must show
    double minDb;  // the level there must change by at least this much, signed
};
} // namespace

TEST (ParameterWiring, EachParameterMovedAloneChangesItsStageAndMovedBackRestoresTheOutput)
{
    const Move moves[] = {
        { "Band_Low", 0.0f, 40.0, -3.0 },       // the +6 dB low shelf leaves
        { "Freq_Low", 400.0f, 250.0, 2.0 },     // the shelf's corner moves up past 250 Hz
        { "Q_Low", 4.0f, 170.0, -1.0 },         // a resonant shelf dips above its corner
        { "Gain_Low", -6.0f, 40.0, -9.0 },      // lift becomes cut
        { "Band_LoMid", 0.0f, 500.0, 5.0 },     // the -6 dB bell leaves
        { "Freq_LoMid", 2000.0f, 500.0, 4.0 },  // the bell moves away
        { "Q_LoMid", 4.0f, 250.0, 1.5 },        // narrower: an octave below is nearly flat
        { "Gain_LoMid", 6.0f, 500.0, 11.0 },    // cut becomes lift
        { "Band_HiMid", 0.0f, 3000.0, -5.0 },   // the +6 dB bell leaves
        { "Freq_HiMid", 800.0f, 3000.0, -4.0 }, // the bell moves away
        { "Q_HiMid", 4.0f, 1500.0, -1.5 },      // narrower
        { "Gain_HiMid", -6.0f, 3000.0, -11.0 }, // lift becomes cut
        { "Band_High", 0.0f, 10000.0, 5.0 },    // the -6 dB bell leaves
        { "Freq_High", 4000.0f, 10000.0, 3.0 }, // the bell moves away
        { "Q_High", 4.0f, 5000.0, 1.5 },        // narrower
        { "Gain_High", 6.0f, 10000.0, 11.0 },   // cut becomes lift
        { "LoShelf", 1.0f, 40.0, -2.0 },        // the low band becomes a bell: less lift far below
        { "HiShelf", 1.0f, 16000.0, -2.0 },     // the high band becomes a shelf: more cut far above
        { "Band_HP", 0.0f, 20.0, 3.0 },         // the high-pass leaves
        { "Freq_HP", 100.0f, 60.0, -3.0 },      // the high-pass cuts higher
        { "Order_HP", 5.0f, 20.0, -5.0 },       // 12 -> 36 dB/oct: steeper below the cut
        { "Band_LP", 0.0f, 21000.0, 2.0 },      // the low-pass leaves
        { "Freq_LP", 5000.0f, 10000.0, -3.0 },  // the low-pass cuts lower
        { "Order_LP", 5.0f, 21000.0, -2.0 },    // 12 -> 36 dB/oct: steeper above the cut
        // Moved to the side or the right, a stage no longer touches the left of a signal that is
        // the same in both channels, as if it were off.
        { "Place_Low", 2.0f, 40.0, -3.0 },
        { "Place_LoMid", 4.0f, 500.0, 5.0 },
        { "Place_HiMid", 2.0f, 3000.0, -5.0 },
        { "Place_High", 4.0f, 10000.0, 5.0 },
        { "Place_HP", 2.0f, 20.0, 3.0 },
        { "Place_LP", 4.0f, 21000.0, 2.0 },
    };

    VorlaAudioProcessor p;
    p.setRateAndBufferSizeDetails (sampleRate, 512);
    p.prepareToPlay (sampleRate, 512);
    workingSetting (p);
    const auto reference = impulseResponse (p);
    ASSERT_EQ (p.getParameters().size(), static_cast<int> (std::size (moves)));

    for (const auto& move : moves)
    {
        auto& parameter = param (p, move.id);
        const float original = parameter.getValue();

        setPlain (p, move.id, move.movedTo);
        const auto moved = impulseResponse (p);
        const double change = spectrumDb (moved, move.atHz, sampleRate) - spectrumDb (reference, move.atHz, sampleRate);

        if (move.minDb > 0.0)
            EXPECT_GT (change, move.minDb) << move.id << " at " << move.atHz << " Hz";
        else
            EXPECT_LT (change, move.minDb) << move.id << " at " << move.atHz << " Hz";

        parameter.setValueNotifyingHost (original);
        const auto back = impulseResponse (p);
        EXPECT_EQ (std::memcmp (back.data(), reference.data(), sizeof (float) * reference.size()), 0)
            << move.id << " moved back";
    }
}
