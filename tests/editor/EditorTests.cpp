// The editor: its two sizes, the place of every widget, and the widgets' bindings.

#include "../processor/ProcessorTestHelpers.h"
#include "../support/MessageLoop.h"
#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

using namespace vorla::test;

namespace
{
using Rect = juce::Rectangle<int>;

// Button::triggerClick posts the click to the message thread rather than running it at once.
// Running the pending messages makes the click, and anything it queues, take effect before the
// caller checks.
void click (juce::Button& button)
{
    button.triggerClick();
    dispatchPendingMessages();
}

/** What `of` gives for every widget, in the editor's order: the size switch, the bands Low to
    High (switch, knobs, labels, shelf switch), the high-pass, the low-pass. */
template <typename Of>
std::vector<Rect> eachWidget (VorlaAudioProcessorEditor& editor, Of of)
{
    std::vector<Rect> bounds;
    // forEachWidget visits the widgets in a fixed order, so the returned vectors compare position
    // by position. That is why largeSizeBounds must list its rectangles in exactly this order.
    editor.forEachWidget ([&] (auto& w) { bounds.push_back (of (w)); });
    return bounds;
}

std::vector<Rect> widgetBounds (VorlaAudioProcessorEditor& editor)
{
    return eachWidget (editor, [] (auto& w) { return w.getBounds(); });
}

std::vector<Rect> baseBounds (VorlaAudioProcessorEditor& editor)
{
    // The stored base rectangles, read while the editor is at its normal size, are the reference
    // the live bounds are compared with.
    return eachWidget (editor, [] (auto& w) { return w.baseBounds; });
}

/** The panel's positions at the large size, in the same order. */
std::vector<Rect> largeSizeBounds()
{
    // Each band column is 72 pixels from the next (18, 90, 162, 234). Its knobs sit 4 pixels to
    // the right of the column's left edge.
    const int colX[4] = { 18, 90, 162, 234 }, knobX[4] = { 22, 94, 166, 238 };
    // The first entry is the size switch.
    std::vector<Rect> bounds = { { 128, 538, 50, 20 } };

    for (int c = 0; c < 4; ++c)
    {
        bounds.push_back ({ colX[c], 180, 51, 20 });

        // Knob rows are 72 apart. Each value label sits 46 pixels below its knob's top, for
        // example 212 + 46 = 258.
        for (int row : { 212, 284, 356 })
            bounds.push_back ({ knobX[c], row, 42, 42 });

        for (int row : { 258, 330, 402 })
            bounds.push_back ({ colX[c], row, 51, 15 });

        // Only the Low and High bands carry a shelf switch, matching bands[0] and bands[3] in the
        // toggle test.
        if (c == 0 || c == 3)
            bounds.push_back ({ colX[c], 422, 51, 18 });
    }

    // High-pass, then low-pass: switch, frequency, slope, frequency label.
    for (Rect cut :
         { Rect { 18, 538, 51, 20 }, Rect { 22, 472, 42, 42 }, Rect { 94, 454, 42, 42 }, Rect { 18, 519, 51, 15 },
           Rect { 234, 538, 51, 20 }, Rect { 238, 472, 42, 42 }, Rect { 166, 454, 42, 42 }, Rect { 234, 519, 51, 15 } })
        bounds.push_back (cut);

    // That makes 1 + 4 × 7 + 2 + 8 = 39 rectangles.
    return bounds;
}

} // namespace

TEST (Editor, OpensAtNormalSizeAndTheSizeToggleAlternatesTheLargeSize)
{
    VorlaAudioProcessor p;
    auto editor = std::make_unique<VorlaAudioProcessorEditor> (p);
    auto& size = editor->sizeToggle;

    // The normal size is 204 × 379. The large size is 1.5 times that: 306 × 568.5, held as 568.
    EXPECT_EQ (editor->getBounds(), Rect (0, 0, 204, 379));
    EXPECT_FALSE (size.getToggleState());
    EXPECT_EQ (editor->freqResponse.getBounds(), Rect (5, 5, 194, 109));
    // At the normal size every widget sits at its base rectangle.
    EXPECT_EQ (widgetBounds (*editor), baseBounds (*editor));
    EXPECT_EQ (editor->highPass->order.getBounds(), Rect (63, 303, 28, 28));
    EXPECT_EQ (editor->lowPass->freqLabel.getBounds(), Rect (156, 346, 34, 10));

    click (size);
    EXPECT_EQ (editor->getBounds(), Rect (0, 0, 306, 568));
    EXPECT_TRUE (size.getToggleState());
    // The chosen scale is stored on the processor, not only in the editor. This is what lets a
    // reopened editor start large.
    EXPECT_EQ (p.guiSize.load(), 1.5f);
    EXPECT_EQ (editor->freqResponse.getBounds(), Rect (8, 8, 290, 163));
    EXPECT_EQ (widgetBounds (*editor), largeSizeBounds());

    click (size);
    EXPECT_EQ (editor->getBounds(), Rect (0, 0, 204, 379));
    EXPECT_FALSE (size.getToggleState());
    EXPECT_EQ (widgetBounds (*editor), baseBounds (*editor));

    // Reopening keeps the size last chosen.
    click (size);
    // Destroying the editor and building a new one for the same processor shows the size is read
    // back from p.guiSize.
    editor.reset();
    editor = std::make_unique<VorlaAudioProcessorEditor> (p);
    EXPECT_EQ (editor->getBounds(), Rect (0, 0, 306, 568));
    EXPECT_TRUE (editor->sizeToggle.getToggleState());
}

TEST (Editor, FollowsARestoredSizeAtOnceWithoutAClick)
{
    VorlaAudioProcessor source;
    source.guiSize = 1.5f;
    const auto large = saveState (source);

    VorlaAudioProcessor p;
    // dynamic_cast to a reference throws if the created editor is of another type, so the test
    // cannot go on with a wrong cast.
    std::unique_ptr<juce::AudioProcessorEditor> opened (p.createEditorIfNeeded());
    auto& editor = dynamic_cast<VorlaAudioProcessorEditor&> (*opened);
    int clicks = 0;
    editor.sizeToggle.onClick = [&]
    {
        ++clicks;
    };

    // The size is checked right after the restore with no messages run, so the editor must follow
    // the restored size synchronously.
    p.setStateInformation (large.getData(), static_cast<int> (large.getSize()));
    EXPECT_EQ (editor.getBounds(), Rect (0, 0, 306, 568));
    EXPECT_TRUE (editor.sizeToggle.getToggleState());
    EXPECT_EQ (widgetBounds (editor), largeSizeBounds());
    // Even once queued messages run, the toggle's onClick never fires. The resize must not go
    // through a simulated click.
    dispatchPendingMessages();
    EXPECT_EQ (clicks, 0);
}

TEST (Editor, TogglesOtherThanTheSizeChangeOnlyTheirParameter)
{
    VorlaAudioProcessor p;
    VorlaAudioProcessorEditor editor (p);

    // These are every two-state parameter except the size switch, which alone resizes the editor.
    const std::pair<juce::Button*, const char*> toggles[] = {
        { &editor.bands[0]->toggle, "Band_Low" },    { &editor.bands[1]->toggle, "Band_LoMid" },
        { &editor.bands[2]->toggle, "Band_HiMid" },  { &editor.bands[3]->toggle, "Band_High" },
        { &editor.highPass->toggle, "Band_HP" },     { &editor.lowPass->toggle, "Band_LP" },
        { editor.bands[0]->shelf.get(), "LoShelf" }, { editor.bands[3]->shelf.get(), "HiShelf" },
    };

    for (const auto& [toggle, id] : toggles)
    {
        click (*toggle);
        EXPECT_EQ (plainValue (p, id), 1.0f) << id;
        EXPECT_EQ (editor.getBounds(), Rect (0, 0, 204, 379)) << id;

        // The host switching it back moves the toggle too.
        setPlain (p, id, 0.0f);
        EXPECT_FALSE (toggle->getToggleState()) << id;
    }
}

TEST (Editor, KnobAndLabelOfAParameterFollowEachOtherAndTheHost)
{
    VorlaAudioProcessor p;
    VorlaAudioProcessorEditor editor (p);
    auto& low = *editor.bands[0];
    auto& loMid = *editor.bands[1];
    auto& hiMid = *editor.bands[2];
    auto& high = *editor.bands[3];
    auto& hp = *editor.highPass;
    auto& lp = *editor.lowPass;

    struct Row
    {
        const char* id;
        juce::Slider& knob;
        // The label is null for the slope knobs, which have none.
        juce::Slider* label;
    };

    const Row rows[] = {
        { "Freq_Low", low.freq, &low.freqLabel },
        { "Freq_LoMid", loMid.freq, &loMid.freqLabel },
        { "Freq_HiMid", hiMid.freq, &hiMid.freqLabel },
        { "Freq_High", high.freq, &high.freqLabel },
        { "Q_Low", low.q, &low.qLabel },
        { "Q_LoMid", loMid.q, &loMid.qLabel },
        { "Q_HiMid", hiMid.q, &hiMid.qLabel },
        { "Q_High", high.q, &high.qLabel },
        { "Gain_Low", low.gain, &low.gainLabel },
        { "Gain_LoMid", loMid.gain, &loMid.gainLabel },
        { "Gain_HiMid", hiMid.gain, &hiMid.gainLabel },
        { "Gain_High", high.gain, &high.gainLabel },
        { "Freq_HP", hp.freq, &hp.freqLabel },
        { "Freq_LP", lp.freq, &lp.freqLabel },
        { "Order_HP", hp.order, nullptr },
        { "Order_LP", lp.order, nullptr },
    };

    for (const auto& row : rows)
    {
        auto& knob = row.knob;
        auto& parameter = param (p, row.id);
        SCOPED_TRACE (row.id);

        // Knob to parameter (and label), then host to knob (and label).
        knob.setValue (parameter.convertFrom0to1 (0.25f), juce::sendNotificationSync);
        EXPECT_NEAR (parameter.getValue(), 0.25f, 1.0e-5f);
        setPlain (p, row.id, parameter.convertFrom0to1 (0.75f));
        // The looser tolerance covers the round trip through the parameter's plain range.
        EXPECT_NEAR (knob.getValue(), parameter.convertFrom0to1 (0.75f), 1.0e-3);

        if (row.label != nullptr)
        {
            auto& label = *row.label;
            EXPECT_DOUBLE_EQ (label.getValue(), knob.getValue());
            // The label is itself a Slider, so moving it must move the knob the same way.
            label.setValue (parameter.convertFrom0to1 (0.5f), juce::sendNotificationSync);
            EXPECT_DOUBLE_EQ (knob.getValue(), label.getValue());
        }
    }
}

TEST (Editor, ListensToEveryParameterUntilItCloses)
{
    VorlaAudioProcessor p;
    p.setPlayConfigDetails (2, 2, 48000.0, 512);
    auto editor = std::make_unique<VorlaAudioProcessorEditor> (p);
    auto& display = editor->freqResponse;

    // One tick first gives the display a drawn setting to compare against.
    display.timerCallback();

    for (auto* parameter : p.getParameters())
    {
        // Each parameter goes to the far end of its range from its current value (above 0.5 goes
        // to 0, otherwise to 1), so every iteration is a real change. No tick runs inside the
        // loop, so the drawn setting must follow each change through the editor's listening alone.
        parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.0f : 1.0f);
        auto wanted = p.requestedSetting();
        // Taking the sample rate from the display confines the comparison to the parameters.
        wanted.sampleRate = static_cast<float> (display.curveSampleRate);
        EXPECT_TRUE (display.drawnSetting().sameAs (wanted)) << parameter->getName (32);
    }

    // Closed: changes reach nothing that is gone.
    editor.reset();
    // A parameter change after the editor is destroyed must not reach it. The test passes simply
    // by not crashing here.
    setPlain (p, "Gain_Low", 3.0f);
}
