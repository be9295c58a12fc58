/*
 * Tests the processor's block path. Each test prepares a processor, sets parameters by plain or
 * normalised value, runs processBlock on seeded noise, and checks the output bit for bit, for
 * finiteness or for subnormals. Other tests read requestedSetting, whose designAll fills
 * FilterStage::Coefficients, to check shapes, cut orders and coefficient values without listening.
 * The last two tests count heap allocations while parameters move, and run designAll on a second
 * thread while blocks are processed.
 */
#include "AllocationCounter.h"
#include "ProcessorTestHelpers.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <thread>

using namespace vorla::test;

namespace
{
// Uniform noise in [-1, 1). A fixed seed makes each buffer repeatable, so a copy taken before
// processing is an exact reference.
juce::AudioBuffer<float> noise (int channels, int samples, unsigned seed = 1)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, dist (rng));

    return buffer;
}

bool bitIdentical (const float* a, const float* b, int n)
{
    // Compares raw bytes, so -0.0 and 0.0 differ, and any change the processor makes to a sample
    // fails the check.
    return std::memcmp (a, b, sizeof (float) * static_cast<size_t> (n)) == 0;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;

    return true;
}

void prepare (VorlaAudioProcessor& p, double rate = 48000.0, int block = 512)
{
    // Sets the rate and block size the processor reports, as a host does, before preparing it.
    p.setRateAndBufferSizeDetails (rate, block);
    p.prepareToPlay (rate, block);
}

void process (VorlaAudioProcessor& p, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

void switchEverythingOn (VorlaAudioProcessor& p)
{
    // Plain 1.0 is the top of each switch's 0 to 1 range, above the half at which a switch counts
    // as on.
    for (const char* id : { "Band_Low", "Band_LoMid", "Band_HiMid", "Band_High", "Band_HP", "Band_LP" })
        setPlain (p, id, 1.0f);
}

/** A setting where every stage changes the signal. */
void setAudibleBands (VorlaAudioProcessor& p)
{
    setPlain (p, "Gain_Low", 9.0f);
    setPlain (p, "Gain_LoMid", -6.0f);
    setPlain (p, "Q_LoMid", 3.0f);
    setPlain (p, "Gain_HiMid", 4.0f);
    setPlain (p, "Gain_High", -9.0f);
    setPlain (p, "Freq_HP", 80.0f);
    setPlain (p, "Order_HP", 3.0f);
    setPlain (p, "Freq_LP", 12000.0f);
    setPlain (p, "Order_LP", 2.0f);
}
/** A processor prepared at 48 kHz with every stage on and audible. */
class BlockProcessingWithEveryStageOn : public ::testing::Test
{
protected:
    BlockProcessingWithEveryStageOn()
    {
        prepare (p);
        setAudibleBands (p);
        switchEverythingOn (p);
    }

    VorlaAudioProcessor p;
};
} // namespace

TEST (BlockProcessing, PassesAudioBitForBitWithEverySwitchOff)
{
    // Covers mono and stereo. With every switch at its default off, even audible band settings
    // must leave each channel byte for byte unchanged.
    for (int channels : { 1, 2 })
    {
        VorlaAudioProcessor p;
        prepare (p);
        setAudibleBands (p);
        auto buffer = noise (channels, 512);
        const auto input = buffer;

        process (p, buffer);

        for (int c = 0; c < channels; ++c)
            EXPECT_TRUE (bitIdentical (buffer.getReadPointer (c), input.getReadPointer (c), 512)) << channels;
    }
}

TEST (BlockProcessing, ChoosesShapesFromTheShelfSwitchesInOppositeSenses)
{
    struct Row
    {
        float loShelf, hiShelf;
        FilterStage::MZTiFilterType low, high;
    };

    // A shelf switch at 0 or exactly half is off. LoShelf off keeps band 0 a low shelf and on
    // makes it a peak, while HiShelf works the other way round: band 3 stays a peak until switched
    // on.
    const Row rows[] = {
        { 0.0f, 0.0f, FilterStage::lowShelf, FilterStage::peak },
        { 0.5f, 0.5f, FilterStage::lowShelf, FilterStage::peak },
        { 1.0f, 1.0f, FilterStage::peak, FilterStage::highShelf },
    };

    for (const auto& row : rows)
    {
        VorlaAudioProcessor p;
        prepare (p);
        param (p, "LoShelf").setValueNotifyingHost (row.loShelf);
        param (p, "HiShelf").setValueNotifyingHost (row.hiShelf);

        const auto s = p.requestedSetting();
        EXPECT_EQ (s.shape[0], row.low) << row.loShelf;
        EXPECT_EQ (s.shape[1], FilterStage::peak);
        EXPECT_EQ (s.shape[2], FilterStage::peak);
        EXPECT_EQ (s.shape[3], row.high) << row.hiShelf;
        EXPECT_EQ (s.sampleRate, 48000.0f);
    }
}

TEST (BlockProcessing, TreatsASwitchAtExactlyHalfAsOff)
{
    VorlaAudioProcessor p;
    prepare (p);
    setAudibleBands (p);

    // Normalised 0.5 is exactly half of each switch's range. A switch must be above half to act,
    // so the output must equal the input.
    for (const char* id : { "Band_Low", "Band_LoMid", "Band_HiMid", "Band_High", "Band_HP", "Band_LP" })
        param (p, id).setValueNotifyingHost (0.5f);

    auto buffer = noise (2, 128);
    const auto input = buffer;
    process (p, buffer);

    EXPECT_TRUE (bitIdentical (buffer.getReadPointer (0), input.getReadPointer (0), 128));
    EXPECT_TRUE (bitIdentical (buffer.getReadPointer (1), input.getReadPointer (1), 128));
}

TEST (BlockProcessing, RoundsTheSlopeHalfUpToAnOrder)
{
    struct Row
    {
        float slope;
        int order;
    };

    // The order is the slope rounded half up, plus one. 0 and 0.49 give 1, 0.5 gives 2, 3.5 rounds
    // to 4 and gives 5, and 7 gives 8.
    for (const auto row : { Row { 0.0f, 1 }, Row { 0.49f, 1 }, Row { 0.5f, 2 }, Row { 3.5f, 5 }, Row { 7.0f, 8 } })
    {
        VorlaAudioProcessor p;
        prepare (p);
        setPlain (p, "Order_HP", row.slope);
        setPlain (p, "Order_LP", row.slope);

        FilterStage::Coefficients c;
        p.requestedSetting().designAll (c);
        EXPECT_EQ (c.hp.order, row.order) << row.slope;
        EXPECT_EQ (c.lp.order, row.order) << row.slope;
    }
}

TEST_F (BlockProcessingWithEveryStageOn, FiltersMonoHugeAndEmptyBlocksAndLeavesExtraChannelsAlone)
{

    auto mono = noise (1, 256);
    const auto monoInput = mono;
    process (p, mono);
    EXPECT_FALSE (bitIdentical (mono.getReadPointer (0), monoInput.getReadPointer (0), 256));
    EXPECT_TRUE (allFinite (mono));

    auto three = noise (3, 256);
    const auto threeInput = three;
    process (p, three);
    // Channel 2 lies past the stereo pair, so it must come out untouched.
    EXPECT_TRUE (bitIdentical (three.getReadPointer (2), threeInput.getReadPointer (2), 256));

    // Zero samples and zero channels must both pass through processBlock without failing.
    juce::AudioBuffer<float> empty (2, 0);
    process (p, empty);

    juce::AudioBuffer<float> noChannels (0, 64);
    process (p, noChannels);

    // 131072 samples, far more than the 512 prepared for, must still come out finite.
    auto huge = noise (2, 1 << 17);
    process (p, huge);
    EXPECT_TRUE (allFinite (huge));
}

TEST_F (BlockProcessingWithEveryStageOn, RecoversFromNonFiniteInputByTheNextBlock)
{

    auto poisoned = noise (2, 256);
    // Only the following block, with fresh noise from seed 7, is checked. Filter memory carrying
    // NaN or infinity must therefore be cleared within one block.
    poisoned.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    poisoned.setSample (1, 20, std::numeric_limits<float>::infinity());
    process (p, poisoned);

    auto next = noise (2, 256, 7);
    process (p, next);
    EXPECT_TRUE (allFinite (next));
}

// Subnormal numbers cost a hundred cycles each on many processors: a filter's memory decaying after
// the music stops must not reach them, on x86 (MXCSR) and on arm64 (FPCR) alike.
TEST_F (BlockProcessingWithEveryStageOn, FlushesSubnormalNumbersAndRestoresTheCallersMode)
{
    // Turns flushing off in the caller, so the test shows whether processBlock flushes by itself
    // and then restores the caller's mode.
    juce::FloatVectorOperations::disableDenormalisedNumberSupport (false);
    ASSERT_FALSE (juce::FloatVectorOperations::areDenormalsDisabled());

    // Subnormal input, then a tiny impulse whose ringing decays through the subnormal range.
    const auto subnormal = std::numeric_limits<float>::denorm_min() * 4096.0f;
    juce::AudioBuffer<float> buffer (2, 4096);
    buffer.clear();

    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < 256; ++i)
            buffer.setSample (c, i, (i % 2 == 0 ? 1.0f : -1.0f) * subnormal);

        buffer.setSample (c, 256, 1.0e-30f);
    }

    // Confirms that denorm_min times 4096 is still subnormal, so the input really exercises the
    // flush.
    ASSERT_EQ (std::fpclassify (buffer.getSample (0, 0)), FP_SUBNORMAL);

    process (p, buffer);

    int subnormals = 0;

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            subnormals += std::fpclassify (buffer.getSample (c, i)) == FP_SUBNORMAL ? 1 : 0;

    EXPECT_EQ (subnormals, 0);
    EXPECT_FALSE (juce::FloatVectorOperations::areDenormalsDisabled());
}

TEST (BlockProcessing, StaysFiniteWithEveryParameterAtItsExtremesAtEveryRate)
{
    const auto* ids = "Freq_Low Q_Low Gain_Low Freq_LoMid Q_LoMid Gain_LoMid Freq_HiMid Q_HiMid Gain_HiMid "
                      "Freq_High Q_High Gain_High Freq_HP Freq_LP";
    const auto continuous = juce::StringArray::fromTokens (ids, false);

    for (double rate : { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0,
                         192000.0, 352800.0, 384000.0 })
    {
        for (float shelves : { 0.0f, 1.0f })
        {
            // Walk all continuous parameters through both ends in a few patterns, and the cut
            // filters through every order.
            for (unsigned pattern = 0; pattern < 8; ++pattern)
            {
                const int channels = 1 + static_cast<int> (pattern % 2);
                VorlaAudioProcessor p;
                prepare (p, rate);
                switchEverythingOn (p);
                param (p, "LoShelf").setValueNotifyingHost (shelves);
                param (p, "HiShelf").setValueNotifyingHost (shelves);

                // Patterns 0 to 3 set a parameter to 1 where (i + pattern) % 3 is not 0; patterns
                // 4 to 7 set it to 1 where it is. For pattern 0, Freq_Low (i = 0) goes to 0 and
                // Q_Low to 1. For pattern 4, only i = 2, 5, 8 and 11 go to 1.
                for (int i = 0; i < continuous.size(); ++i)
                    param (p, continuous[i])
                        .setValueNotifyingHost (
                            ((static_cast<unsigned> (i) + pattern) % 3 == 0) == ((pattern & 4) != 0) ? 1.0f : 0.0f);

                // HP takes slopes 0 to 7 while LP takes 7 down to 0, so across the eight patterns
                // each cut filter meets every order.
                setPlain (p, "Order_HP", static_cast<float> (pattern));
                setPlain (p, "Order_LP", static_cast<float> (7 - pattern));

                auto buffer = noise (channels, 1024, pattern);
                // The second block starts from the first block's filter memory and output.
                process (p, buffer);
                process (p, buffer);
                ASSERT_TRUE (allFinite (buffer)) << rate << " Hz, pattern " << pattern << ", shelves " << shelves;

                FilterStage::Coefficients c;
                p.requestedSetting().designAll (c);

                for (const auto& band : c.bands)
                    ASSERT_TRUE (std::isfinite (band.g) && std::isfinite (band.c0) && std::isfinite (band.c1) &&
                                 std::isfinite (band.c2) && std::isfinite (band.ts));
            }
        }
    }
}

TEST (BlockProcessing, AllocatesNothingWhileParametersMove)
{
    VorlaAudioProcessor p;
    prepare (p);
    switchEverythingOn (p);
    auto buffer = noise (2, 512);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    // Counting starts after a first block has run, so only blocks with moving parameters are
    // counted.
    ScopedAllocationCounter counter;

    for (int block = 0; block < 64; ++block)
    {
        const float t = static_cast<float> (block) / 63.0f;

        for (auto* parameter : p.getParameters())
            if (parameter != &p.band (0).enabled)
                parameter->setValue (t);

        p.processBlock (buffer, midi);
    }

    EXPECT_EQ (counter.count(), 0u);
}

// The display designs its own curves from the parameters on its thread while the audio thread runs.
TEST (BlockProcessing, DesignsFromTheDisplayWhileAudioRuns)
{
    VorlaAudioProcessor p;
    prepare (p);
    switchEverythingOn (p);
    std::atomic<bool> done { false };

    // Designs from requestedSetting in a loop until told to stop, racing the frequency changes
    // made below.
    std::thread display (
        [&]
        {
            FilterStage::Coefficients c;

            while (! done)
                p.requestedSetting().designAll (c);
        });

    auto buffer = noise (2, 64);

    for (int block = 0; block < 2000; ++block)
    {
        p.band (block % 4).freq.setValueNotifyingHost (static_cast<float> (block % 100) / 100.0f);
        process (p, buffer);
        // The same buffer is processed again each block, and halving it keeps any gain from
        // compounding over 2000 blocks.
        buffer.applyGain (0.5f);
    }

    // Stops and joins the display thread before checking, so it no longer reads the processor.
    done = true;
    display.join();
    EXPECT_TRUE (allFinite (buffer));
}
