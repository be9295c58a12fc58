#include "BinaryData.h"
#include "editor/PanelArtwork.h"
#include "editor/PanelLayout.h"
#include "editor/Widgets.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
juce::Image strip (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

juce::Image knobLowStrip()
{
    return strip (BinaryData::knob_low_png, BinaryData::knob_low_pngSize);
}

/** What `paint` puts into a transparent image of the component's size. */
template <typename Paint>
juce::Image render (int w, int h, Paint paint)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

juce::Image frameOf (const juce::Image& image, int frameHeight, int frame)
{
    return image.getClippedImage ({ 0, frame * frameHeight, image.getWidth(), frameHeight });
}
} // namespace

TEST (KnobFrames, FollowTheValueOnLogarithmicAndLinearStrips)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();

    struct Row
    {
        const char* what;
        double value, lo, hi;
        bool logarithmic;
        int frames, expected;
    };

    const Row rows[] = {
        { "20 Hz", 20.0, 20.0, 20000.0, true, 240, 0 },
        { "100 Hz", 100.0, 20.0, 20000.0, true, 240, 56 },
        { "1 kHz", 1000.0, 20.0, 20000.0, true, 240, 135 },
        { "10 kHz", 10000.0, 20.0, 20000.0, true, 240, 215 },
        { "20 kHz", 20000.0, 20.0, 20000.0, true, 240, 239 },
        { "Q 0.707", 0.707, 0.3, 12.0, true, 240, 56 },
        { "0 dB", 0.0, -24.0, 24.0, false, 240, 120 },
        { "-0.1 dB", -0.1, -24.0, 24.0, false, 240, 119 },
        { "slope 0", 0.0, 0.0, 7.0, false, 8, 0 },
        { "slope 3", 3.0, 0.0, 7.0, false, 8, 3 },
        { "slope 7", 7.0, 0.0, 7.0, false, 8, 7 },
        { "below the range", 5.0, 20.0, 20000.0, true, 240, 0 },
        { "above the range", 1.0e9, 20.0, 20000.0, true, 240, 239 },
        { "halfway rounds up", 0.5, 0.0, 239.0, false, 240, 1 },
        { "just below halfway", 0.4999, 0.0, 239.0, false, 240, 0 },
        { "log with zero minimum is linear", 5.0, 0.0, 10.0, true, 11, 5 },
        { "log with negative minimum is linear", 4.0, -1.0, 9.0, true, 11, 5 },
        { "log with maximum below minimum is linear", 5.0, 10.0, 0.0, true, 11, 5 },
        { "empty range", 5.0, 5.0, 5.0, false, 240, 0 },
        { "no number", nan, 0.0, 1.0, false, 240, 0 },
    };

    for (const auto& row : rows)
    {
        const int frame = VLKnob::frameFor (row.value, row.lo, row.hi, row.logarithmic, row.frames);
        VLMultiImage clamp (juce::Image (juce::Image::ARGB, 1, row.frames, true), row.frames);
        EXPECT_EQ (clamp.clampedIndex (frame), row.expected) << row.what;
    }
}

TEST (KnobFrames, PaintExactlyTheChosenFrameAtOneAndOneAndAHalf)
{
    const auto image = knobLowStrip();
    VLKnob knob ("freqLow", image, 15, 141, true);
    knob.setRange (20.0, 20000.0);
    knob.setValue (1000.0, juce::dontSendNotification);

    EXPECT_EQ (knob.baseBounds, juce::Rectangle<int> (15, 141, 28, 28));
    EXPECT_EQ (knob.strip.numFrames, 240);
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);

    knob.setBounds (knob.placedBounds());
    EXPECT_TRUE (samePixels (render (28, 28, [&] (auto& g) { knob.paint (g); }), frameOf (image, 28, 135)));

    knob.scale = 1.5f;
    knob.setBounds (knob.placedBounds());
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (22, 212, 42, 42));
    const auto large = render (42, 42, [&] (auto& g) { knob.paint (g); });
    EXPECT_EQ (large.getPixelAt (21, 21).getAlpha(), 255);

    // A strip shorter than one frame holds nothing to show.
    VLKnob empty ("empty", juce::Image (juce::Image::ARGB, 28, 10, true), 0, 0, false);
    EXPECT_EQ (empty.strip.numFrames, 0);
    render (28, 28, [&] (auto& g) { empty.paint (g); });
}

TEST (KnobFrames, ComeFromTheSmallestDrawnCopyThatFillsTheirDevicePixels)
{
    const auto art = PanelArtwork::load ("knob_low_png");
    ASSERT_EQ (art.larger.size(), 3u);
    const VLMultiImage strip (art, 240);

    struct Row
    {
        float devicePixels;
        int expectedWidth;
        const char* what;
    };

    const Row rows[] = {
        { 28.0f, 28, "1x" },
        { 29.0f, 28, "a pixel of layout rounding stays 1x" },
        { 30.0f, 42, "just above 1x takes 1.5x, downsampled" },
        { 41.0f, 42, "the large size a pixel short" },
        { 42.0f, 42, "the large size" },
        { 43.0f, 42, "the large size a pixel over" },
        { 44.0f, 56, "above 1.5x takes 2x" },
        { 56.0f, 56, "HiDPI scale 2" },
        { 63.0f, 84, "the large size at host scale 1.5 takes 3x" },
        { 84.0f, 84, "the large size at scale 2" },
        { 112.0f, 84, "beyond 3x the largest there is" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (strip.stripFor (row.devicePixels, row.devicePixels).getWidth(), row.expectedWidth) << row.what;

    // With no larger copies every size takes the 1x strip.
    EXPECT_EQ (VLMultiImage (art.image, 240).stripFor (84.0f, 84.0f).getWidth(), 28);
}

TEST (KnobFrames, PaintTheDrawnCopyPixelForPixelAtTheLargeSizeAndOnAScaledScreen)
{
    const auto art = PanelArtwork::load ("knob_low_png");
    VLKnob knob ("freqLow", art, 15, 141, true);
    knob.setRange (20.0, 20000.0);
    knob.setValue (1000.0, juce::dontSendNotification);

    struct Row
    {
        float guiSize, screenScale;
        size_t copy; // index into art.larger
    };

    for (const auto& row : { Row { 1.5f, 1.0f, 0 }, Row { 1.0f, 2.0f, 1 }, Row { 1.5f, 2.0f, 2 } })
    {
        knob.scale = row.guiSize;
        knob.setBounds (knob.placedBounds());
        const auto copy = juce::ImageCache::getFromMemory (art.larger[row.copy].data, art.larger[row.copy].size);
        const int size = copy.getWidth();
        const auto painted = render (size, size,
                                     [&] (auto& g)
                                     {
                                         g.addTransform (juce::AffineTransform::scale (row.screenScale));
                                         knob.paint (g);
                                     });
        EXPECT_TRUE (samePixels (painted, frameOf (copy, size, 135)))
            << "size " << row.guiSize << " on a screen scaled " << row.screenScale;
    }
}

TEST (Toggles, ShowTheOnFrameWhileOnOrHeldAndIgnoreHovering)
{
    const auto image = strip (BinaryData::toggle_low_png, BinaryData::toggle_low_pngSize);
    VLToggle toggle ("low", image, 12, 120);
    toggle.setBounds (toggle.placedBounds());

    EXPECT_EQ (toggle.baseBounds, juce::Rectangle<int> (12, 120, 34, 13));
    EXPECT_TRUE (toggle.getClickingTogglesState());

    const auto off = frameOf (image, 13, 0), on = frameOf (image, 13, 1);

    struct Row
    {
        bool state, highlighted, down;
        const juce::Image& expected;
    };

    const Row rows[] = {
        { false, false, false, off }, { false, true, false, off }, { false, false, true, on },
        { true, false, false, on },   { true, true, true, on },
    };

    for (const auto& row : rows)
    {
        toggle.setToggleState (row.state, juce::dontSendNotification);
        EXPECT_TRUE (samePixels (render (34, 13, [&] (auto& g) { toggle.paintButton (g, row.highlighted, row.down); }),
                                 row.expected))
            << row.state << row.highlighted << row.down;
    }

    VLToggle shelf ("loShelf", strip (BinaryData::switch_shelf_png, BinaryData::switch_shelf_pngSize), 12, 281);
    EXPECT_EQ (shelf.baseBounds, juce::Rectangle<int> (12, 281, 34, 12));

    VLToggle blank ("blank", juce::Image(), 5, 6);
    EXPECT_EQ (blank.baseBounds, juce::Rectangle<int> (5, 6, 0, 0));
    render (10, 10, [&] (auto& g) { blank.paintButton (g, false, true); });
}

TEST (Placement, RoundsEveryEdgeToTheLargeSizeTable)
{
    using R = juce::Rectangle<int>;

    struct Row
    {
        const char* what;
        R base, atOneAndAHalf;
    };

    const Row rows[] = {
        { "display", { 5, 5, 194, 109 }, { 8, 8, 290, 163 } },
        { "size toggle", { 85, 359, 34, 13 }, { 128, 538, 50, 20 } },
        { "low-pass toggle", { 156, 359, 34, 13 }, { 234, 538, 51, 20 } },
        { "high-pass toggle", { 12, 359, 34, 13 }, { 18, 538, 51, 20 } },
        { "low toggle", { 12, 120, 34, 13 }, { 18, 180, 51, 20 } },
        { "lo-mid toggle", { 60, 120, 34, 13 }, { 90, 180, 51, 20 } },
        { "hi-mid toggle", { 108, 120, 34, 13 }, { 162, 180, 51, 20 } },
        { "high toggle", { 156, 120, 34, 13 }, { 234, 180, 51, 20 } },
        { "low shelf switch", { 12, 281, 34, 12 }, { 18, 422, 51, 18 } },
        { "high shelf switch", { 156, 281, 34, 12 }, { 234, 422, 51, 18 } },
        { "freq knob col 1", { 63, 141, 28, 28 }, { 94, 212, 42, 42 } },
        { "Q knob col 2", { 111, 189, 28, 28 }, { 166, 284, 42, 42 } },
        { "level knob col 3", { 159, 237, 28, 28 }, { 238, 356, 42, 42 } },
        { "high-pass freq knob", { 15, 315, 28, 28 }, { 22, 472, 42, 42 } },
        { "low-pass freq knob", { 159, 315, 28, 28 }, { 238, 472, 42, 42 } },
        { "high-pass slope knob", { 63, 303, 28, 28 }, { 94, 454, 42, 42 } },
        { "low-pass slope knob", { 111, 303, 28, 28 }, { 166, 454, 42, 42 } },
        { "freq label col 0", { 12, 172, 34, 10 }, { 18, 258, 51, 15 } },
        { "Q label col 1", { 60, 220, 34, 10 }, { 90, 330, 51, 15 } },
        { "level label col 2", { 108, 268, 34, 10 }, { 162, 402, 51, 15 } },
        { "cut label col 3", { 156, 346, 34, 10 }, { 234, 519, 51, 15 } },
    };

    for (const auto& row : rows)
    {
        EXPECT_EQ (PlaceableWidget::placed (row.base, 1.0f), row.base) << row.what;
        EXPECT_EQ (PlaceableWidget::placed (row.base, 1.5f), row.atOneAndAHalf) << row.what;
    }
}
