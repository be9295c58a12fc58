// The editor in a real window on an X server, driven through the window system as a user
// drives it: pointer moves, clicks, drags, the wheel and typed keys, synthesised with XTest.

#include "../processor/ProcessorTestHelpers.h"
#include "../support/MessageLoop.h"
#include "../support/XInput.h"
#include "editor/PluginEditor.h"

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

    /** Presses `grab` pixels from `c`'s centre, moves by (dx, dy) in two steps and, unless
        asked to hold on, lets go. */
    void drag (juce::Component& c, int dx, int dy, juce::Point<int> grab = {}, bool letGo = true)
    {
        const auto at = centreOf (c) + grab;
        vorla::x::moveTo (at.x, at.y);
        settle (50);
        vorla::x::press (1);
        settle (50);
        vorla::x::moveTo (at.x + dx / 2, at.y + dy / 2);
        settle (50);
        vorla::x::moveTo (at.x + dx, at.y + dy);
        settle (50);

        if (letGo)
        {
            vorla::x::release (1);
            settle();
        }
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

    w.click (editor.sizeToggle);
    EXPECT_EQ (editor.getWidth(), 306);
    EXPECT_EQ (editor.getPeer()->getBounds().getHeight(), 568);

    w.click (editor.bands[0]->toggle);
    EXPECT_EQ (plainValue (w.processor, "Band_Low"), 1.0f);

    w.click (editor.sizeToggle);
    EXPECT_EQ (editor.getPeer()->getBounds().getHeight(), 379);
}

TEST_F (EditorWindowTest, DraggingAKnobMovesItsParameterAndADoubleClickResetsIt)
{
    EditorWindow w;
    auto& knob = w.editor->bands[2]->gain;

    w.drag (knob, 0, -40);
    const float raised = plainValue (w.processor, "Gain_HiMid");
    EXPECT_GT (raised, 3.0f);
    EXPECT_DOUBLE_EQ (w.editor->bands[2]->gainLabel.getValue(), knob.getValue());

    const auto at = EditorWindow::centreOf (knob);
    vorla::x::click (at.x, at.y);
    vorla::x::click (at.x, at.y);
    settle();
    EXPECT_EQ (plainValue (w.processor, "Gain_HiMid"), 0.0f);
}

TEST_F (EditorWindowTest, TypingIntoAValueLabelSetsItsParameter)
{
    EditorWindow w;
    w.click (w.editor->bands[1]->freqLabel);
    EXPECT_TRUE (w.editor->bands[1]->freqLabel.textEditor.isVisible());

    vorla::x::type ("2k5", true);
    settle();
    EXPECT_NEAR (plainValue (w.processor, "Freq_LoMid"), 2500.0f, 0.05f);
    EXPECT_FALSE (w.editor->bands[1]->freqLabel.textEditor.isVisible());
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

TEST_F (EditorWindowTest, AHandleHeldWithAltIsHeardAloneUntilReleasedAndAPlainPressIsNot)
{
    EditorWindow w;
    auto& display = w.editor->freqResponse;
    auto& handle = *display.handles[1];
    const auto at = EditorWindow::centreOf (handle);
    const auto pixelAtHandle = [&]
    {
        const auto centre = handle.getBounds().getCentre();
        return display.createComponentSnapshot (display.getLocalBounds()).getPixelAt (centre.x, centre.y);
    };

    vorla::x::moveTo (at.x, at.y);
    settle();
    const auto shown = pixelAtHandle();

    // Held with Alt (and dragged): the LoMid band is heard alone, its switch untouched, and the
    // handle and the audition's curve show it.
    vorla::x::alt (true);
    vorla::x::press (1);
    settle();
    EXPECT_EQ (w.processor.auditionStage.load(), FilterStage::Setting::firstBandStage + 1);
    EXPECT_TRUE (handle.isAuditioning());
    EXPECT_EQ (plainValue (w.processor, "Band_LoMid"), 0.0f);
    EXPECT_FALSE (display.auditionPath.isEmpty());
    EXPECT_NE (pixelAtHandle(), shown);

    vorla::x::moveTo (at.x + 20, at.y);
    settle();
    EXPECT_EQ (w.processor.auditionStage.load(), FilterStage::Setting::firstBandStage + 1);

    vorla::x::release (1);
    vorla::x::alt (false);
    settle();
    EXPECT_EQ (w.processor.auditionStage.load(), -1);
    EXPECT_FALSE (handle.isAuditioning());
    EXPECT_TRUE (display.auditionPath.isEmpty());

    // A plain press switches the band on and is not heard alone.
    const auto moved = EditorWindow::centreOf (handle);
    vorla::x::moveTo (moved.x, moved.y);
    settle (50);
    vorla::x::press (1);
    settle();
    EXPECT_EQ (w.processor.auditionStage.load(), -1);
    EXPECT_EQ (plainValue (w.processor, "Band_LoMid"), 1.0f);
    vorla::x::release (1);
    settle();

    // Closing the editor while a handle is held ends the audition.
    const auto later = EditorWindow::centreOf (handle);
    vorla::x::moveTo (later.x, later.y);
    vorla::x::alt (true);
    vorla::x::press (1);
    settle();
    ASSERT_EQ (w.processor.auditionStage.load(), FilterStage::Setting::firstBandStage + 1);
    w.editor->removeFromDesktop();
    w.editor.reset();
    EXPECT_EQ (w.processor.auditionStage.load(), -1);

    // Let go over an editor opened again, whose window then knows Alt is up.
    w.editor.reset (dynamic_cast<VorlaAudioProcessorEditor*> (w.processor.createEditorIfNeeded()));
    w.editor->setTopLeftPosition (60, 60);
    w.editor->addToDesktop (0);
    w.editor->setVisible (true);
    settle (300);
    vorla::x::release (1);
    vorla::x::alt (false);
    vorla::x::moveTo (later.x + 1, later.y + 1);
    settle();
    EXPECT_EQ (w.processor.auditionStage.load(), -1);
}

namespace
{
/** The open menu's item `text`, as the accessibility tree names it; null when none shows. */
juce::Component* menuItem (const juce::String& text)
{
    std::function<juce::Component*(juce::Component&)> find = [&] (juce::Component& c) -> juce::Component*
    {
        if (auto* handler = c.getAccessibilityHandler())
            if (handler->getRole() == juce::AccessibilityRole::menuItem && handler->getTitle() == text)
                return &c;

        for (auto* child : c.getChildren())
            if (auto* found = find (*child))
                return found;

        return nullptr;
    };

    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* found = find (*juce::Desktop::getInstance().getComponent (i)))
            return found;

    return nullptr;
}

/** What a host hears of one parameter: its changes and gestures. */
struct HostEar : juce::AudioProcessorListener
{
    explicit HostEar (int index) : watched (index) {}
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        changes += index == watched;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        begun += index == watched;
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        ended += index == watched && begun > ended;
    }

    int watched, changes = 0, begun = 0, ended = 0;
};
} // namespace

TEST_F (EditorWindowTest, ARightClickOnAHandlePlacesItsBandAndTheHandleSaysWhere)
{
    EditorWindow w;
    auto& display = w.editor->freqResponse;
    auto& handle = *display.handles[1];
    setPlain (w.processor, "Band_LoMid", 1.0f);
    setPlain (w.processor, "Gain_LoMid", 9.0f);
    settle (120);

    const auto at = EditorWindow::centreOf (handle);
    vorla::x::moveTo (at.x, at.y);
    settle();
    const auto darkPixels = [&]
    {
        // The letter is drawn dark on the handle's colour, which is not dark.
        const auto image = handle.createComponentSnapshot (handle.getLocalBounds());
        int dark = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                dark += pixel.getAlpha() > 0xf0 && pixel.getBrightness() < 0.2f;
            }

        return dark;
    };
    ASSERT_EQ (darkPixels(), 0) << "a band in stereo carries no letter";
    ASSERT_TRUE (display.secondPath.isEmpty());

    HostEar ear (ParameterIds::bandPlace (1));
    w.processor.addListener (&ear);
    vorla::x::click (at.x, at.y, 3);
    settle (300);

    auto* side = menuItem ("Side");
    ASSERT_NE (side, nullptr) << "the placements' menu";
    EXPECT_EQ (plainValue (w.processor, "Band_LoMid"), 1.0f) << "a right-click switches nothing";
    const auto item = side->getScreenBounds().getCentre();
    vorla::x::moveTo (item.x, item.y);
    settle (100);
    vorla::x::click (item.x, item.y);
    settle (300);
    w.processor.removeListener (&ear);

    EXPECT_EQ (param (w.processor, "Place_LoMid").getCurrentValueAsText(), "Side");
    EXPECT_EQ (ear.begun, 1);
    EXPECT_EQ (ear.ended, 1);
    EXPECT_GE (ear.changes, 1);
    EXPECT_EQ (menuItem ("Side"), nullptr) << "the menu closes";

    // Back over the handle: it carries its letter, and the display parts its curve in two.
    const auto moved = EditorWindow::centreOf (handle);
    vorla::x::moveTo (moved.x, moved.y);
    settle();
    EXPECT_GT (darkPixels(), 4);
    EXPECT_FALSE (display.secondPath.isEmpty());
    EXPECT_EQ (display.firstLetters, "M");
    EXPECT_EQ (display.secondLetters, "S");
}

TEST_F (EditorWindowTest, ValueLabelsTakeUnitsAndEscapeCancels)
{
    EditorWindow w;
    auto& label = w.editor->bands[2]->freqLabel;

    w.click (label);
    vorla::x::type ("1.2 kHz", true);
    settle();
    EXPECT_NEAR (plainValue (w.processor, "Freq_HiMid"), 1200.0f, 0.05f);

    w.click (label);
    ASSERT_TRUE (label.textEditor.isVisible());
    vorla::x::type ("5k", false);
    vorla::x::escape();
    settle();
    EXPECT_FALSE (label.textEditor.isVisible());
    EXPECT_NEAR (plainValue (w.processor, "Freq_HiMid"), 1200.0f, 0.05f);

    // A slip that reads as no number leaves the band where it was.
    w.click (label);
    vorla::x::type ("kHz", true);
    settle();
    EXPECT_NEAR (plainValue (w.processor, "Freq_HiMid"), 1200.0f, 0.05f);
}

TEST_F (EditorWindowTest, AHandleGrabbedOffCentreMovesByThePointersMovementAndShiftMovesFinely)
{
    EditorWindow w;
    auto& display = w.editor->freqResponse;
    auto& handle = *display.handles[2];
    setPlain (w.processor, "Band_HiMid", 1.0f);
    setPlain (w.processor, "Freq_HiMid", 1000.0f);
    setPlain (w.processor, "Gain_HiMid", 6.0f);
    settle (120);

    // 40 pixels right, a quarter of them on the plot, wherever on the handle it was grabbed.
    const float perPixel = std::log (1000.0f) / display.plotWidth();
    w.drag (handle, 40, 0, { 3, -3 });
    EXPECT_NEAR (plainValue (w.processor, "Freq_HiMid"), 1000.0f * std::exp (10.0f * perPixel), 0.5f);
    EXPECT_EQ (plainValue (w.processor, "Gain_HiMid"), 6.0f);

    // With Shift, a fifth of that.
    settle (120);
    vorla::x::shift (true);
    w.drag (handle, -40, 0, { -3, 2 });
    vorla::x::shift (false);
    EXPECT_NEAR (plainValue (w.processor, "Freq_HiMid"), 1000.0f * std::exp (8.0f * perPixel), 0.5f);
    EXPECT_EQ (plainValue (w.processor, "Gain_HiMid"), 6.0f);

    // A knob with Shift also moves at a fifth of the speed.
    auto& knob = w.editor->bands[0]->gain;
    w.drag (knob, 0, -50);
    const float coarse = plainValue (w.processor, "Gain_Low");
    setPlain (w.processor, "Gain_Low", 0.0f);
    vorla::x::shift (true);
    w.drag (knob, 0, -50);
    vorla::x::shift (false);
    EXPECT_GT (coarse, 0.0f);
    EXPECT_NEAR (plainValue (w.processor, "Gain_Low"), coarse * fineDragFactor, 0.05f);
}

TEST_F (EditorWindowTest, WhileAHandleIsDraggedItsCurveAndTheOtherHandlesStayInSight)
{
    EditorWindow w;
    auto& display = w.editor->freqResponse;
    setPlain (w.processor, "Band_Low", 1.0f);
    setPlain (w.processor, "Gain_High", -9.0f);
    settle (120);

    const auto countPixels = [&] (auto&& isColour)
    {
        const auto image = display.createComponentSnapshot (display.getLocalBounds());
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += isColour (image.getPixelAt (x, y)) ? 1 : 0;

        return count;
    };
    const auto blue = [] (juce::Colour c)
    {
        return c.getBlue() > c.getRed() + 40;
    }; // the High band
    const auto red = [] (juce::Colour c)
    {
        return c.getRed() > c.getBlue() + 60;
    }; // the Low band

    // Dragged far enough that the pointer, hidden, has left the handle and the display.
    w.drag (*display.handles[3], -60, 300, {}, false);
    settle (120);
    EXPECT_GT (countPixels (blue), 100);
    EXPECT_GT (countPixels (red), 20);
    vorla::x::release (1);
    settle (120);
}

TEST_F (EditorWindowTest, ASmoothWheelMovesQByItsDelta)
{
    EditorWindow w;
    auto& handle = *w.editor->freqResponse.handles[1];
    auto* peer = w.editor->getPeer();
    ASSERT_NE (peer, nullptr);

    const auto at = EditorWindow::centreOf (handle);
    vorla::x::moveTo (at.x, at.y);
    settle();

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f * VLFreqResponse::Handle::wheelNotch;
    wheel.isSmooth = true;
    peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal (at.toFloat()),
                            juce::Time::currentTimeMillis(), wheel);
    settle();
    EXPECT_NEAR (plainValue (w.processor, "Q_LoMid"), 0.7336f, 0.002f);
}
