// An open editor while the host works from its own threads. Run under ThreadSanitizer by the
// test script: audio, automation and restores meet the display's ticks there.

#include "../processor/ProcessorTestHelpers.h"
#include "../support/MessageLoop.h"
#include "PluginEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

using namespace vorla::test;

TEST (EditorThreads, DisplayTicksWhileAudioAutomationAndRestoresRunElsewhere)
{
    VorlaAudioProcessor p;
    p.setPlayConfigDetails (2, 2, 48000.0, 256);
    p.prepareToPlay (48000.0, 256);

    // Two settings the host thread restores in turn, each with its own editor size.
    const auto savedWith = [&] (float gain, float size)
    {
        VorlaAudioProcessor source;
        setPlain (source, "Band_Low", 1.0f);
        setPlain (source, "Gain_Low", gain);
        source.guiSize = size;
        return saveState (source);
    };
    const juce::MemoryBlock settings[] = { savedWith (6.0f, 1.5f), savedWith (-6.0f, 1.0f) };

    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    std::atomic<bool> done { false };
    std::atomic<bool> audioFinite { true };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            std::mt19937 rng (3);
            std::uniform_real_distribution<float> dist (-0.5f, 0.5f);

            while (! done)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample (c, i, dist (rng));

                p.processBlock (buffer, midi);

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        if (! std::isfinite (buffer.getSample (c, i)))
                            audioFinite = false;
            }
        });

    std::thread host (
        [&]
        {
            std::mt19937 rng (7);
            std::uniform_real_distribution<float> value (0.0f, 1.0f);
            const auto& parameters = p.getParameters();

            for (int i = 0; ! done; ++i)
            {
                auto* parameter = parameters[static_cast<int> (rng() % static_cast<unsigned> (parameters.size()))];
                parameter->setValueNotifyingHost (value (rng));

                if (i % 50 == 0)
                {
                    const auto& blob = settings[(i / 50) % 2];
                    p.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
                }

                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });

    // The message thread: timers, the size hand-over and the attachments' updates.
    const auto end = juce::Time::getMillisecondCounter() + 2000;

    while (juce::Time::getMillisecondCounter() < end)
    {
        dispatchPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    done = true;
    audio.join();
    host.join();
    dispatchPendingMessages();

    EXPECT_TRUE (audioFinite);

    // The last restore's size reached the open editor.
    const float size = p.guiSize.load();
    EXPECT_EQ (editor->getWidth(), static_cast<int> (204.0f * size));
    editor.reset();
}
