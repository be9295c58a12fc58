// The editor in a real window on an X server, driven through the window system as a user
// drives it: pointer moves, clicks, drags, the wheel and typed keys, synthesised with XTest.

#include "../processor/ProcessorTestHelpers.h"
#include "../support/MessageLoop.h"
#include "../support/XInput.h"
#include "PluginEditor.h"

#include <gtest/gtest.h>

using namespace vorla::test;

namespace
{
void settle (int ms = 150)
{
    runMessagesFor (ms);
}

/** A processor with its editor open in a window at a known place on the screen. */
struct EditorWindow
{
    EditorWindow()
    {
        processor.setPlayConfigDetails (2, 2, 48000.0, 512);
        editor.reset (dynamic_cast<VorlaAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        editor->setTopLeftPosition (60, 60);
        editor->addToDesktop (0);
        editor->setVisible (true);
        settle (300);
    }

    ~EditorWindow()
    {
        vorla::x::moveTo (0, 0);
        settle (50);
        editor->removeFromDesktop();
        editor.reset();
    }

    /** Where the centre of `c` is on the screen. */
    static juce::Point<int> centreOf (juce::Component& c) { return c.getScreenBounds().getCentre(); }

    void click (juce::Component& c)
    {
        const auto at = centreOf (c);
        vorla::x::click (at.x, at.y);
        settle();
    }

    /** Presses at `c`'s centre, moves by (dx, dy) and lets go. */
    void drag (juce::Component& c, int dx, int dy)
    {
        const auto at = centreOf (c);
        vorla::x::moveTo (at.x, at.y);
        settle (50);
        vorla::x::press (1);
        settle (50);
        vorla::x::moveTo (at.x + dx, at.y + dy);
        settle (50);
        vorla::x::release (1);
        settle();
    }

    VorlaAudioProcessor processor;
    std::unique_ptr<VorlaAudioProcessorEditor> editor;
};
} // namespace

class EditorWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! vorla::x::available())
            GTEST_SKIP() << "no X display with the XTest extension";
    }
};

TEST_F (EditorWindowTest, ClickingTheSizeToggleResizesTheWindowAndABandToggleSwitchesItsBand)
{
    EditorWindow w;
    auto& editor = *w.editor;
    EXPECT_EQ (editor.getPeer()->getBounds().getWidth(), 204);

    w.click (editor.switches->size);
    EXPECT_EQ (editor.getWidth(), 306);
    EXPECT_EQ (editor.getPeer()->getBounds().getHeight(), 568);

    w.click (editor.switches->low);
    EXPECT_EQ (plainValue (w.processor, "Band_Low"), 1.0f);

    w.click (editor.switches->size);
    EXPECT_EQ (editor.getPeer()->getBounds().getHeight(), 379);
}

TEST_F (EditorWindowTest, DraggingAKnobMovesItsParameterAndADoubleClickResetsIt)
{
    EditorWindow w;
    auto& knob = w.editor->knobs->gainHiMid;

    w.drag (knob, 0, -40);
    const float raised = plainValue (w.processor, "Gain_HiMid");
    EXPECT_GT (raised, 3.0f);
    EXPECT_DOUBLE_EQ (w.editor->knobLabels->gainHiMid.getValue(), knob.getValue());

    const auto at = EditorWindow::centreOf (knob);
    vorla::x::click (at.x, at.y);
    vorla::x::click (at.x, at.y);
    settle();
    EXPECT_EQ (plainValue (w.processor, "Gain_HiMid"), 0.0f);
}

TEST_F (EditorWindowTest, TypingIntoAValueLabelSetsItsParameter)
{
    EditorWindow w;
    w.click (w.editor->knobLabels->freqLoMid);
    EXPECT_TRUE (w.editor->knobLabels->freqLoMid.textEditor.isVisible());

    vorla::x::type ("2k5", true);
    settle();
    EXPECT_NEAR (plainValue (w.processor, "Freq_LoMid"), 2500.0f, 0.05f);
    EXPECT_FALSE (w.editor->knobLabels->freqLoMid.textEditor.isVisible());
}

TEST_F (EditorWindowTest, HandlesShowUnderThePointerDragAndTakeTheWheel)
{
    EditorWindow w;
    auto& display = w.editor->freqResponse;
    auto& handle = *display.handles[1];
    const auto pixelAtHandle = [&]
    {
        const auto centre = handle.getBounds().getCentre();
        return display.createComponentSnapshot (display.getLocalBounds()).getPixelAt (centre.x, centre.y);
    };
    const juce::Colour bandColour (PanelLayout::bandColours[1]);

    // Away from the display no handle shows; over it, the off band's handle at half opacity.
    setPlain (w.processor, "Gain_LoMid", 9.0f);
    settle (120);
    const auto away = pixelAtHandle();
    vorla::x::moveTo (display.getScreenX() + 30, display.getScreenY() + 30);
    settle();
    ASSERT_TRUE (display.isMouseOver (true));
    const auto halfShown = pixelAtHandle();
    EXPECT_GT (halfShown.getRed(), away.getRed() + 30);
    EXPECT_NE (halfShown, bandColour);

    // A drag to the right switches the band on and raises its frequency at a quarter of the
    // pointer's speed; the handle then shows in its full colour.
    const float before = plainValue (w.processor, "Freq_LoMid");
    w.drag (handle, 40, 0);
    EXPECT_EQ (plainValue (w.processor, "Band_LoMid"), 1.0f);
    EXPECT_NEAR (plainValue (w.processor, "Freq_LoMid") / before, 1.516f, 0.1f);
    settle (120);
    EXPECT_EQ (pixelAtHandle(), bandColour);

    // The wheel over the handle: one step up in Q.
    const auto at = EditorWindow::centreOf (handle);
    vorla::x::wheel (at.x, at.y, true);
    settle();
    EXPECT_NEAR (plainValue (w.processor, "Q_LoMid"), 0.761f, 0.002f);
}
