// The built bundle's editor, opened through JUCE's VST3 hosting in a window on an X server and
// clicked through the window system (XTest), as a user clicks it inside a DAW.

#include "../support/MessageLoop.h"
#include "../support/XInput.h"
#include "JuceHostHelpers.h"

using namespace vorla::test;

TEST (HostedEditor, OpensAtNormalSizeAndFollowsClicksOnItsToggles)
{
    if (! vorla::x::available())
        GTEST_SKIP() << "no X display with the XTest extension";

    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    auto* bandLow = find (*plugin, "Band_Low");
    ASSERT_NE (bandLow, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setTopLeftPosition (60, 60);
    editor->addToDesktop (0);
    editor->setVisible (true);
    runMessagesFor (500);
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
    EXPECT_EQ (editor->getWidth(), 306);
    EXPECT_EQ (editor->getHeight(), 568);

    EXPECT_EQ (bandLow->getValue(), 0.0f);
    clickAt (18 + 25, 180 + 10);
    EXPECT_EQ (bandLow->getValue(), 1.0f);

    vorla::x::moveTo (0, 0);
    editor.reset();
    runMessagesFor (100);
}
