// The built bundles' editor, opened through JUCE's VST3 and LV2 hosting in a window on an X server
// and clicked through the window system (XTest), as a user clicks it inside a DAW.

#include "../support/MessageLoop.h"
#include "../support/XInput.h"
#include "JuceHostHelpers.h"

#include <functional>

using namespace vorla::test;

namespace
{
/** `settle` gives the host the turn it needs to take an edit (an LV2 host takes the UI's port
    writes at its next block). */
void opensAtNormalSizeAndFollowsClicksOnItsToggles (
    juce::AudioPluginInstance* plugin, const std::function<void()>& settle = [] {})
{
    ASSERT_NE (plugin, nullptr);
    auto* bandLow = find (*plugin, "Band_Low");
    ASSERT_NE (bandLow, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setTopLeftPosition (60, 60);
    editor->addToDesktop (0);
    editor->setVisible (true);
    // An LV2 editor is a window of the plug-in's own, mapped into the host's a moment later.
    runMessagesFor (1500);
    EXPECT_EQ (editor->getWidth(), 204);
    EXPECT_EQ (editor->getHeight(), 379);

    // Clicks at the centres of the size toggle (85, 359, 34 x 13 on the normal panel) and then,
    // on the large panel, of the Low band's toggle (18, 180, 51 x 20).
    const auto clickAt = [&] (int x, int y)
    {
        const auto origin = editor->getScreenPosition();
        vorla::x::click (origin.x + x, origin.y + y);
        runMessagesFor (500);
    };

    clickAt (85 + 17, 359 + 6);
    runMessagesUntil ([&] { return editor->getWidth() != 204; }, 2000);
    EXPECT_EQ (editor->getWidth(), 306);
    EXPECT_EQ (editor->getHeight(), 568);

    EXPECT_EQ (bandLow->getValue(), 0.0f);
    clickAt (18 + 25, 180 + 10);
    settle();
    EXPECT_EQ (bandLow->getValue(), 1.0f);

    vorla::x::moveTo (0, 0);
    editor.reset();
    runMessagesFor (100);
}
} // namespace

TEST (HostedEditor, Vst3OpensAtNormalSizeAndFollowsClicksOnItsToggles)
{
    if (! vorla::x::available())
        GTEST_SKIP() << "no X display with the XTest extension";

    opensAtNormalSizeAndFollowsClicksOnItsToggles (loadPlugin().get());
}

TEST (HostedEditor, Lv2OpensAtNormalSizeAndFollowsClicksOnItsToggles)
{
    if (! vorla::x::available())
        GTEST_SKIP() << "no X display with the XTest extension";

    // The click on Low reaches the host as a write to the band's port.
    auto plugin = loadLv2Plugin();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    const auto runBlock = [&]
    {
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        block.clear();
        plugin->processBlock (block, midi);
    };
    opensAtNormalSizeAndFollowsClicksOnItsToggles (plugin.get(), runBlock);
    plugin->releaseResources();
}
