// The controls' film strips: knobs, toggles, the shelf switch and the value labels' digits.

#include "Canvas.h"
#include "PixelFont.h"

namespace Artwork
{
namespace
{
void drawKnob (Canvas& c, juce::Point<float> centre, float angle, juce::Colour face)
{
    auto& g = c.graphics();

    // Soft shadow towards the lower right (light from the top left).
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillEllipse (juce::Rectangle<float> (27.0f, 27.0f).withCentre (centre.translated (0.5f, 0.8f)));

    // Grey rim, lit from the top left.
    const auto rim = juce::Rectangle<float> (26.4f, 26.4f).withCentre (centre);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffa3a6ad), rim.getX(), rim.getY(),
                                             juce::Colour (0xff45484e), rim.getRight(), rim.getBottom(), false));
    g.fillEllipse (rim);

    // Tick marks every 30 degrees between the end stops.
    g.setColour (juce::Colour (0xff25272b).withAlpha (0.85f));

    for (int k = 0; k <= 10; ++k)
    {
        const float a = radians (-150.0f + 30.0f * static_cast<float> (k));
        g.drawLine (juce::Line<float> (polar (centre, 11.4f, a), polar (centre, 13.1f, a)), 0.9f);
    }

    // Coloured face, gently domed.
    const auto faceArea = juce::Rectangle<float> (21.4f, 21.4f).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (faceArea.expanded (0.6f));
    juce::ColourGradient dome (face.brighter (0.45f), centre.x - 4.0f, centre.y - 4.5f, face.darker (0.45f),
                               centre.x + 8.0f, centre.y + 9.0f, true);
    dome.addColour (0.45, face);
    g.setGradientFill (dome);
    g.fillEllipse (faceArea);

    // Pointer: dark shadow, then a crisp white line on top.
    const auto inner = polar (centre, 3.0f, angle), outer = polar (centre, 10.3f, angle);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawLine (juce::Line<float> (inner.translated (0.35f, 0.5f), outer.translated (0.35f, 0.5f)), 2.4f);
    juce::Path pointer;
    pointer.startNewSubPath (inner);
    pointer.lineTo (outer);
    g.setColour (juce::Colours::white);
    g.strokePath (pointer, juce::PathStrokeType (1.7f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

/** One toggle frame, `frameTop` device pixels down the strip. Edges and borders sit the same
    fraction of a device pixel in at every scale, so they stay as crisp as at 1x. */
void drawToggleFrame (juce::Image& image, int frameTop, const juce::String& caption, juce::Colour colour,
                      ToggleStyle style, bool on, float scale)
{
    const int frameWidth = Canvas::sized (PanelLayout::toggleWidth, scale);
    const int frameHeight = Canvas::sized (PanelLayout::toggleHeight, scale);
    float w = 0.0f, h = 0.0f, top = 0.0f;

    {
        Canvas c (image, scale);
        auto& g = c.graphics();
        w = c.device (static_cast<float> (frameWidth));
        h = c.device (static_cast<float> (frameHeight));
        top = c.device (static_cast<float> (frameTop));
        const auto outer = juce::Rectangle<float> (0.0f, top, w, h);
        const auto area = outer.reduced (c.device (0.5f));
        const auto faceTop = on ? juce::Colour (0xff4b4e55) : juce::Colour (0xff2b2d32);
        const auto faceBottom = on ? juce::Colour (0xff3a3d43) : juce::Colour (0xff212327);

        g.setColour (juce::Colour (0xff121315));
        g.fillRoundedRectangle (outer, 3.0f);
        g.setGradientFill (juce::ColourGradient::vertical (faceTop, area.getY(), faceBottom, area.getBottom()));
        g.fillRoundedRectangle (outer.reduced (c.device (1.0f)), 2.5f);

        // A lit upper edge.
        const int inset = juce::roundToInt (3.0f * scale);
        c.fillDevicePixels (inset, frameTop + c.wholePixels (1.0f), frameWidth - 2 * inset, c.wholePixels (1.0f),
                            juce::Colours::white.withAlpha (on ? 0.16f : 0.07f));

        if (on && style == ToggleStyle::band)
        {
            g.setColour (colour);
            g.drawRoundedRectangle (area, 2.5f, c.device (1.0f));
        }
    }

    juce::Colour ink;

    switch (style)
    {
        case ToggleStyle::band:
            ink =
                on ? colour.brighter (0.15f) : colour.withMultipliedSaturation (0.55f).withMultipliedBrightness (0.55f);
            break;
        case ToggleStyle::cut: ink = on ? juce::Colours::white : juce::Colour (0xff74767b); break;
        case ToggleStyle::size: ink = on ? Palette::captionBright : Palette::caption; break;
    }

    PixelFont::drawCaptionCentred (image, caption, w * 0.5f, top + h * 0.5f, ink, scale);
}
} // namespace

juce::Image drawKnobStrip (juce::Colour face, int frames, const std::function<float (int)>& angleOfFrame, float scale)
{
    const int size = PanelLayout::knobSize;
    juce::Image strip (juce::Image::ARGB, Canvas::sized (size, scale), Canvas::sized (size, scale) * frames, true);
    Canvas c (strip, scale);

    // A knob is a whole number of device pixels at every scale drawn, so frames stay in step.
    // Each frame is drawn clipped to itself: JUCE sizes every fill's edge table by the clip, and
    // the whole strip's would make each stroke cost the strip's height.
    for (int k = 0; k < frames; ++k)
    {
        juce::Graphics::ScopedSaveState frameOnly (c.graphics());
        c.graphics().reduceClipRegion (0, size * k, size, size);
        drawKnob (c, { size * 0.5f, size * (static_cast<float> (k) + 0.5f) }, angleOfFrame (k), face);
    }

    return strip;
}

juce::Image drawToggleStrip (const juce::String& offCaption, const juce::String& onCaption, juce::Colour colour,
                             ToggleStyle style, float scale)
{
    // A frame is rounded up to whole device pixels (19.5 to 20 at 1.5x); the second starts there.
    const int frameHeight = Canvas::sized (PanelLayout::toggleHeight, scale);
    juce::Image strip (juce::Image::ARGB, Canvas::sized (PanelLayout::toggleWidth, scale), frameHeight * 2, true);
    drawToggleFrame (strip, 0, offCaption, colour, style, false, scale);
    drawToggleFrame (strip, frameHeight, onCaption, colour, style, true, scale);
    return strip;
}

juce::Image drawShelfSwitch (float scale)
{
    const int frameWidth = Canvas::sized (PanelLayout::toggleWidth, scale);
    const int frameHeight = Canvas::sized (PanelLayout::switchHeight, scale);
    juce::Image strip (juce::Image::ARGB, frameWidth, frameHeight * 2, true);
    Canvas c (strip, scale);
    auto& g = c.graphics();
    const float w = c.device (static_cast<float> (frameWidth)), h = c.device (static_cast<float> (frameHeight));
    const float halfPixel = c.device (0.5f);

    for (int frame = 0; frame < 2; ++frame)
    {
        const float top = c.device (static_cast<float> (frame * frameHeight));
        const auto slot = juce::Rectangle<float> (0.0f, top, w, h).reduced (halfPixel);

        g.setColour (juce::Colour (0xff3f4147));
        g.fillRoundedRectangle (slot.translated (0.0f, halfPixel), 3.0f);
        g.setColour (juce::Colour (0xff0f1012));
        g.fillRoundedRectangle (slot.withTrimmedBottom (halfPixel), 3.0f);

        // The block: left half in frame 0, right half in frame 1.
        const auto block =
            juce::Rectangle<float> (frame == 0 ? 2.0f : 18.0f, top + 2.0f, 14.0f, PanelLayout::switchHeight - 4.0f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRoundedRectangle (block.translated (0.4f, 0.6f), 1.5f);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xffd4d6da), block.getY(),
                                                           juce::Colour (0xff9a9da3), block.getBottom()));
        g.fillRoundedRectangle (block, 1.5f);

        // Grip lines: a dark and a light line side by side, each a whole device pixel.
        const float gripTop = static_cast<float> (static_cast<int> (block.getY()) + 2);
        const float gripHeight = static_cast<float> (static_cast<int> (block.getHeight()) - 4);
        const int line = c.wholePixels (1.0f);

        for (int x : { 6, 8, 10 })
        {
            const int left = juce::roundToInt (static_cast<float> (static_cast<int> (block.getX()) + x - 1) * scale);
            const int y = juce::roundToInt (gripTop * scale), height = c.wholePixels (gripHeight);
            c.fillDevicePixels (left, y, line, height, juce::Colour (0xff74777d));
            c.fillDevicePixels (left + line, y, line, height, juce::Colours::white.withAlpha (0.35f));
        }
    }

    return strip;
}

// Label digits: 13 cells of 5x7 font pixels, the glyph in the right four columns, white on
// transparent; each font pixel a block of whole device pixels.
juce::Image drawDigits (float scale)
{
    const char order[] = { '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'k', '-', '.' };
    const int cellHeight = PixelFont::cellEdge (7, 7, scale);
    const int left = PixelFont::cellEdge (1, 1, scale); // the empty column
    juce::Image strip (juce::Image::ARGB, left + PixelFont::cellEdge (4, 4, scale), cellHeight * 13, true);

    for (int cell = 0; cell < 13; ++cell)
    {
        const auto* glyph = PixelFont::labelGlyph (order[cell]);

        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 4; ++column)
                if (glyph->rows[row][column] == '#')
                    for (int y = PixelFont::cellEdge (row, 7, scale); y < PixelFont::cellEdge (row + 1, 7, scale); ++y)
                        for (int x = left + PixelFont::cellEdge (column, 4, scale);
                             x < left + PixelFont::cellEdge (column + 1, 4, scale); ++x)
                            strip.setPixelAt (x, cell * cellHeight + y, juce::Colours::white);
    }

    return strip;
}
} // namespace Artwork
