// An open editor while the host works from its own threads: audio in blocks of any size,
// automation, saves and restores. The test script runs it under ThreadSanitizer for 30 s
// (VORLA_STRESS_SECONDS); elsewhere it runs for 2 s.

#include "../processor/ProcessorTestHelpers.h"
#include "../support/MessageLoop.h"
#include "AnalyserFeed.h"
#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

using namespace vorla::test;

namespace
{
int stressSeconds()
{
    const auto text = juce::SystemStats::getEnvironmentVariable ("VORLA_STRESS_SECONDS", "2");
    return juce::jlimit (1, 3600, text.getIntValue());
}

/** The parameters' plain values as a saved state holds them. */
juce::StringPairArray valuesIn (const juce::MemoryBlock& blob)
{
    juce::StringPairArray values;

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize())))
    {
        values.set ("guisize", xml->getStringAttribute ("guisize"));

        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            values.set (child->getStringAttribute ("id"), child->getStringAttribute ("value"));
    }

    return values;
}
} // namespace

TEST (EditorThreads, StayRaceFreeAndFiniteWithAudioAutomationAndRestoresAgainstAnOpenEditor)
{
    VorlaAudioProcessor p;
    p.setPlayConfigDetails (2, 2, 48000.0, 256);
    p.prepareToPlay (48000.0, 256);

    // Settings the state thread restores in turn, each with its own editor size.
    const auto savedWith = [&] (float gain, float size, unsigned seed)
    {
        VorlaAudioProcessor source;
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> value (0.0f, 1.0f);

        for (auto* parameter : source.getParameters())
            parameter->setValueNotifyingHost (value (rng));

        setPlain (source, "Gain_Low", gain);
        source.guiSize = size;
        source.analyserMode = VorlaAudioProcessor::analyserInputAndOutput;
        return saveState (source);
    };
    const juce::MemoryBlock settings[] = { savedWith (6.0f, 1.5f, 1), savedWith (-6.0f, 1.0f, 2),
                                           savedWith (24.0f, 1.5f, 3) };

    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    p.analyserMode = VorlaAudioProcessor::analyserInputAndOutput; // both of the analyser's feeds

    std::atomic<bool> stopAutomation { false }, stopAudio { false }, stopState { false };
    std::atomic<bool> audioFinite { true };
    std::atomic<float> loudest { 0.0f };
    std::atomic<int> lastRestored { 0 };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 8192);
            juce::MidiBuffer midi;
            std::mt19937 rng (3);
            std::uniform_real_distribution<float> sample (-0.5f, 0.5f);
            std::uniform_int_distribution<int> blockSize (1, 8192);

            while (! stopAudio)
            {
                const int n = blockSize (rng);
                buffer.setSize (2, n, false, false, true);

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                        buffer.setSample (c, i, sample (rng));

                p.processBlock (buffer, midi);

                for (int c = 0; c < 2; ++c)
                {
                    for (int i = 0; i < n; ++i)
                    {
                        const float v = std::abs (buffer.getSample (c, i));

                        if (! std::isfinite (v))
                            audioFinite = false;
                        else if (v > loudest)
                            loudest = v;
                    }
                }
            }
        });

    std::thread automation (
        [&]
        {
            std::mt19937 rng (7);
            std::uniform_real_distribution<float> value (0.0f, 1.0f);
            const auto& parameters = p.getParameters();

            while (! stopAutomation)
            {
                parameters[static_cast<int> (rng() % static_cast<unsigned> (parameters.size()))]
                    ->setValueNotifyingHost (value (rng));
                std::this_thread::sleep_for (std::chrono::microseconds (100));
            }
        });

    std::thread host (
        [&]
        {
            for (int i = 0;; ++i)
            {
                // The stop is asked for once automation has ended; the restore that follows it is
                // the last, and nothing moves a parameter after it. (A restore already under way
                // when automation ended may have lost a value to it.)
                const bool last = stopState;
                const int which = i % 3;
                p.setStateInformation (settings[which].getData(), static_cast<int> (settings[which].getSize()));
                lastRestored = which;

                if (last)
                    break;

                juce::MemoryBlock saved;
                p.getStateInformation (saved);
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        });

    // The message thread: timers, the display's ticks, the size hand-over and the attachments.
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (stressSeconds() * 1000);

    while (juce::Time::getMillisecondCounter() < end)
    {
        dispatchPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    stopAutomation = true;
    automation.join();
    stopState = true;
    host.join();
    stopAudio = true;
    audio.join();
    dispatchPendingMessages();

    EXPECT_TRUE (audioFinite);
    EXPECT_LT (loudest.load(), 1.0e6f);

    // The last restore is what a save returns, editor size included, and the editor shows it.
    const auto& last = settings[lastRestored.load()];
    EXPECT_EQ (valuesIn (saveState (p)), valuesIn (last));
    EXPECT_EQ (editor->getWidth(), static_cast<int> (204.0f * p.guiSize.load()));
    editor.reset();
}

TEST (EditorThreads, TheCurveEndsOnTheDesignOfTheCurrentValuesAfterEveryEditWhileTheHostPlays)
{
    struct Row
    {
        int blockSize;
        double sampleRate;
    };

    // An edit lands at a random moment of a block, the display's tick at a random moment after it.
    for (const auto& row : { Row { 512, 48000.0 }, Row { 1024, 48000.0 }, Row { 2048, 44100.0 } })
    {
        VorlaAudioProcessor p;
        p.setPlayConfigDetails (2, 2, row.sampleRate, row.blockSize);
        p.prepareToPlay (row.sampleRate, row.blockSize);
        VorlaAudioProcessorEditor editor (p);
        auto& display = editor.freqResponse;
        display.stopTimer(); // the test gives the ticks
        display.timerCallback();

        // The same values on a processor the host is not playing, drawn by a display of its own.
        VorlaAudioProcessor reference;
        reference.setPlayConfigDetails (2, 2, row.sampleRate, row.blockSize);
        VorlaAudioProcessorEditor referenceEditor (reference);
        auto& expected = referenceEditor.freqResponse;
        expected.stopTimer();
        expected.timerCallback();

        std::atomic<bool> stop { false };
        std::thread audio (
            [&]
            {
                juce::AudioBuffer<float> buffer (2, row.blockSize);
                juce::MidiBuffer midi;
                const auto period =
                    std::chrono::microseconds (static_cast<long> (1.0e6 * row.blockSize / row.sampleRate));

                for (auto next = std::chrono::steady_clock::now(); ! stop; next += period)
                {
                    buffer.clear();
                    p.processBlock (buffer, midi);
                    std::this_thread::sleep_until (next + period);
                }
            });

        std::mt19937 rng (static_cast<unsigned> (row.blockSize));
        const auto& parameters = p.getParameters();
        const auto restored = [&]
        {
            VorlaAudioProcessor source;
            moveEveryParameter (source);
            setPlain (source, "Gain_High", -7.5f);
            return saveState (source);
        }();

        for (int edit = 0; edit < 24; ++edit)
        {
            // Typed values, switches, shelves, slopes and a whole recalled state, in turn.
            if (edit % 6 == 5)
                p.setStateInformation (restored.getData(), static_cast<int> (restored.getSize()));
            else
                parameters[static_cast<int> (rng() % static_cast<unsigned> (parameters.size()))]
                    ->setValueNotifyingHost (static_cast<float> (rng() % 1000) / 999.0f);

            std::this_thread::sleep_for (std::chrono::microseconds (rng() % 50000));
            display.timerCallback();

            for (int i = 0; i < parameters.size(); ++i)
                reference.getParameters()[i]->setValueNotifyingHost (parameters[i]->getValue());

            expected.timerCallback();
            EXPECT_EQ (display.sumDb, expected.sumDb) << row.blockSize << " samples, edit " << edit;
            EXPECT_EQ (display.bandDb, expected.bandDb) << row.blockSize << " samples, edit " << edit;
            EXPECT_EQ (display.hpDb, expected.hpDb) << row.blockSize << " samples, edit " << edit;
            EXPECT_EQ (display.lpDb, expected.lpDb) << row.blockSize << " samples, edit " << edit;

            if (::testing::Test::HasFailure())
                break;
        }

        stop = true;
        audio.join();
        dispatchPendingMessages();
    }
}

TEST (EditorThreads, TheAnalyserFeedNeverHoldsUpTheAudioThreadAndDropsWhenItsReaderLags)
{
    // The audio thread writes a running count as input and its negative as output, block by
    // block; a slow reader must see whole pairs, in order, with gaps only where blocks were dropped.
    AnalyserFeed feed (4096);
    std::atomic<bool> stop { false };
    std::atomic<long> dropped { 0 };

    std::thread audio (
        [&]
        {
            std::vector<float> in (512), out (512);
            float next = 0.0f;

            while (! stop)
            {
                for (size_t i = 0; i < in.size(); ++i)
                {
                    in[i] = next + static_cast<float> (i);
                    out[i] = -in[i];
                }

                const int room = feed.reserve (512);
                feed.writeInput (in.data(), nullptr, room);
                feed.writeOutput (out.data(), nullptr, room);
                feed.publish (room);
                dropped += 512 - room;
                next += 512.0f;

                if (next > 1.0e6f)
                    next = 0.0f;
            }
        });

    std::vector<float> in (1000), out (1000);
    long taken = 0;
    bool ordered = true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (300);

    while (std::chrono::steady_clock::now() < end)
    {
        const int n = feed.read (in.data(), out.data(), 1000);

        for (int i = 0; i < n; ++i)
        {
            // Within a block the count runs on; a new block starts at a multiple of 512.
            const auto at = static_cast<size_t> (i);
            const bool runsOn = i == 0 || in[at] == in[at - 1] + 1.0f || std::fmod (in[at], 512.0f) == 0.0f;
            ordered = ordered && runsOn && out[at] == -in[at];
        }

        taken += n;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    stop = true;
    audio.join();
    EXPECT_TRUE (ordered);
    EXPECT_GT (taken, 0);
    EXPECT_GT (dropped.load(), 0) << "a reader this slow must have made the writer drop";
}
