// The panel background: wells, slots, bars and captions under the widgets.

#include "Canvas.h"
#include "PixelFont.h"

namespace Artwork
{
namespace
{
/** Fills `shape` as if cut into the panel: a dark rim above, a light rim below. */
void fillRecessed (Canvas& c, const juce::Path& shape, juce::Colour fill)
{
    auto& g = c.graphics();
    const float rim = c.px (1.0f);
    g.setColour (Palette::recessHighlight.withAlpha (0.7f));
    g.fillPath (shape, juce::AffineTransform::translation (0.0f, rim));
    g.setColour (Palette::recessShadow);
    g.fillPath (shape, juce::AffineTransform::translation (0.0f, -rim));
    g.setColour (fill);
    g.fillPath (shape);
}

juce::Path roundedRect (const Canvas& c, float x, float y, float w, float h, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (c.snapped (x, y, w, h), corner);
    return p;
}

enum class WellGap
{
    bottom,       // the end-stop gap of the continuous knobs
    bottomAndTop, // level knobs: also a notch at 0 dB
    right,        // high-pass slope knob: its pointer covers the left side
    left          // low-pass slope knob: mirrored
};

void drawWell (Canvas& c, juce::Point<float> centre, float radius, WellGap gap)
{
    // Radii in whole device pixels, so the well's edge meets the pixel grid as it does at 1x.
    const float snappedRadius = c.device (std::round (radius * c.scale));
    const auto r = juce::Rectangle<float> (snappedRadius * 2.0f, snappedRadius * 2.0f).withCentre (centre);
    juce::Path well;

    switch (gap)
    {
        case WellGap::bottom: well.addPieSegment (r, radians (-150.0f), radians (150.0f), 0.0f); break;
        case WellGap::bottomAndTop:
            well.addPieSegment (r, radians (-150.0f), radians (-3.5f), 0.0f);
            well.addPieSegment (r, radians (3.5f), radians (150.0f), 0.0f);
            break;
        case WellGap::right: well.addPieSegment (r, radians (-195.0f), radians (15.0f), 0.0f); break;
        case WellGap::left: well.addPieSegment (r, radians (-15.0f), radians (195.0f), 0.0f); break;
    }

    fillRecessed (c, well, Palette::recess);

    // A faint ring where the knob's rim will sit, so the well reads as a socket.
    c.graphics().setColour (juce::Colours::black.withAlpha (0.35f));
    // Its one-pixel line centred on a device pixel, as at 1x.
    const float ring = 2.0f * c.device (std::floor (14.5f * c.scale) + 0.5f);
    c.graphics().drawEllipse (juce::Rectangle<float> (ring, ring).withCentre (centre), c.px (1.0f));
}

void drawShelfIcon (juce::Graphics& g, float left, float top, float width, bool lowShelf)
{
    // 9 pixels tall: the shelf sits on one side, the flat line on the other.
    juce::Path p;
    const float high = top + 1.5f, low = top + 7.0f, right = left + width;
    const float a = lowShelf ? high : low, b = lowShelf ? low : high;
    p.startNewSubPath (left, a);
    p.lineTo (left + width * 0.32f, a);
    p.cubicTo (left + width * 0.52f, a, left + width * 0.48f, b, left + width * 0.68f, b);
    p.lineTo (right, b);
    g.setColour (Palette::caption);
    g.strokePath (p, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawBellIcon (juce::Graphics& g, float left, float top, float width)
{
    juce::Path p;
    const float base = top + 7.0f, peak = top + 1.0f, mid = left + width * 0.5f;
    p.startNewSubPath (left, base);
    p.cubicTo (mid - width * 0.2f, base, mid - width * 0.18f, peak, mid, peak);
    p.cubicTo (mid + width * 0.18f, peak, mid + width * 0.2f, base, left + width, base);
    g.setColour (Palette::caption);
    g.strokePath (p, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Point<float> knobCentre (const Canvas& c, PanelLayout::Point knob)
{
    const auto size = static_cast<float> (PanelLayout::knobSize);
    return { c.placedCentre (static_cast<float> (knob.x), size), c.placedCentre (static_cast<float> (knob.y), size) };
}

void drawPanel (Canvas& c)
{
    using namespace PanelLayout;
    auto& g = c.graphics();

    // Panel with a faint vertical gradient, a lit top edge and a dark bottom edge.
    g.setGradientFill (
        juce::ColourGradient::vertical (Palette::panelTop, 0.0f, Palette::panelBottom, static_cast<float> (height)));
    g.fillAll();
    c.fillPixels (0.0f, 0.0f, width, 1.0f, Palette::panelHighlight);
    c.fillPixels (0.0f, height - 1.0f, width, 1.0f, Palette::panelShadow);

    // Display window.
    const auto display = roundedRect (c, static_cast<float> (displayX), static_cast<float> (displayY),
                                      static_cast<float> (displayWidth), static_cast<float> (displayHeight), 2.0f);
    fillRecessed (c, display, Palette::recessDeep);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff131417), static_cast<float> (displayY),
                                                       juce::Colour (0xff1d1f23),
                                                       static_cast<float> (displayY + displayHeight)));
    g.fillPath (display);

    // Column separators between the outer and middle columns, engraved.
    for (int x : { 52, 148 })
    {
        c.fillPixels (static_cast<float> (x), 118.0f, 2.0f, 175.0f, juce::Colour (0xff1b1c1f));
        c.fillPixels (static_cast<float> (x + 2), 118.0f, 1.0f, 175.0f, Palette::panelHighlight.withAlpha (0.45f));
    }

    // Centre bar carrying the row captions.
    fillRecessed (c, roundedRect (c, 97.0f, 118.0f, 8.0f, 228.0f, 2.0f), Palette::recess);

    // Cut-filter side bars.
    fillRecessed (c, roundedRect (c, 3.0f, 306.0f, 7.0f, 67.0f, 2.0f), Palette::recess);
    fillRecessed (c, roundedRect (c, 192.0f, 306.0f, 8.0f, 67.0f, 2.0f), Palette::recess);

    // Knob wells, centred where the knobs are placed.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            drawWell (c, knobCentre (c, { knobX[column], knobRowY[row] }), 17.0f,
                      row == 2 ? WellGap::bottomAndTop : WellGap::bottom);

    drawWell (c, knobCentre (c, hpFreqKnob), 17.0f, WellGap::bottom);
    drawWell (c, knobCentre (c, lpFreqKnob), 17.0f, WellGap::bottom);
    drawWell (c, knobCentre (c, hpOrderKnob), 16.0f, WellGap::right);
    drawWell (c, knobCentre (c, lpOrderKnob), 16.0f, WellGap::left);

    // Label slots.
    auto slot = [&c] (int x, int y)
    {
        fillRecessed (c, roundedRect (c, static_cast<float> (x), static_cast<float> (y), labelWidth, labelHeight, 2.5f),
                      Palette::recessDeep);
    };

    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            slot (columnX[column], labelRowY[row]);

    slot (columnX[0], labelRowY[3]);
    slot (columnX[3], labelRowY[3]);

    // Shape icons under the shelf switches: each switch position points at its shape.
    drawShelfIcon (g, 14.0f, 296.0f, 13.0f, true);
    drawBellIcon (g, 32.0f, 296.0f, 12.0f);
    drawBellIcon (g, 157.0f, 296.0f, 12.0f);
    drawShelfIcon (g, 174.0f, 296.0f, 13.0f, false);

    // Size-toggle well: a trapezoid opening onto the bottom edge.
    juce::Path sizeWell;
    const float wellTop = c.snapped (0.0f, 353.0f, 0.0f, 0.0f).getY();
    sizeWell.startNewSubPath (78.0f, wellTop);
    sizeWell.lineTo (126.0f, wellTop);
    sizeWell.lineTo (133.0f, static_cast<float> (height));
    sizeWell.lineTo (71.0f, static_cast<float> (height));
    sizeWell.closeSubPath();
    fillRecessed (c, sizeWell.createPathWithRoundedCorners (2.0f), Palette::recess);
}

/** Pixel captions go on last, on whole pixels. */
void drawCaptions (juce::Image& image, float scale)
{
    using namespace PanelLayout;
    const float half = knobSize * 0.5f;
    const char* rowCaptions[3] = { "FREQ", "Q", "LEVEL" };

    // The centre bar's captions, and the side bars' beside the cut-filter frequency knobs.
    for (int row = 0; row < 3; ++row)
        PixelFont::drawVerticalCaptionCentred (image, rowCaptions[row], 101.5f, knobRowY[row] + half, Palette::caption,
                                               scale);

    PixelFont::drawVerticalCaptionCentred (image, "SLOPE", 101.5f, hpOrderKnob.y + half, Palette::caption, scale);
    PixelFont::drawVerticalCaptionCentred (image, "FREQ", 6.5f, hpFreqKnob.y + half, Palette::caption, scale);
    PixelFont::drawVerticalCaptionCentred (image, "FREQ", 196.5f, hpFreqKnob.y + half, Palette::caption, scale);

    // Slope scales, each number at the pointer angle of its frame of the slope strip.
    for (int k = 0; k < 8; ++k)
    {
        const auto text = juce::String (6 * (k + 1));
        const float hpAngle = radians (15.0f - 30.0f * static_cast<float> (k));
        const auto hp = polar ({ hpOrderKnob.x + half, hpOrderKnob.y + half }, 22.0f, hpAngle);
        const auto lp = polar ({ lpOrderKnob.x + half, lpOrderKnob.y + half }, 22.0f, -hpAngle);
        PixelFont::drawCaptionCentred (image, text, hp.x, hp.y, Palette::caption, scale);
        PixelFont::drawCaptionCentred (image, text, lp.x, lp.y, Palette::caption, scale);
    }

    PixelFont::drawCaptionCentred (image, "VORLA", 58.5f, 366.0f, Palette::captionBright, scale);
    PixelFont::drawCaptionCentred (image, "EQ", 144.5f, 366.0f, Palette::caption, scale);
}
} // namespace

juce::Image drawBackground (float scale)
{
    juce::Image image (juce::Image::ARGB, Canvas::sized (PanelLayout::width, scale),
                       Canvas::sized (PanelLayout::height, scale), true);
    {
        Canvas canvas (image, scale);
        drawPanel (canvas);
    }
    drawCaptions (image, scale);
    return image;
}
} // namespace Artwork
