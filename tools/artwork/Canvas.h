#pragma once

#include "editor/PanelLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <functional>

/** The artwork's palette: one place for the shades every image shares. */
namespace Palette
{
const juce::Colour panelTop { 0xff34363b }, panelBottom { 0xff25272b };
const juce::Colour panelHighlight { 0xff4a4d53 }, panelShadow { 0xff17181b };
const juce::Colour recess { 0xff1d1e22 }, recessDeep { 0xff17181b };
const juce::Colour recessShadow { 0xff101113 }, recessHighlight { 0xff43464c };
const juce::Colour caption { 0xff9a9ca1 }, captionBright { 0xffc8cace };
const juce::Colour bandColours[4] = { juce::Colour (PanelLayout::bandColours[0]),
                                      juce::Colour (PanelLayout::bandColours[1]),
                                      juce::Colour (PanelLayout::bandColours[2]),
                                      juce::Colour (PanelLayout::bandColours[3]) };
const juce::Colour cutFace { 0xff2a2b2f }, cutCaption { PanelLayout::cutColour };
} // namespace Palette

/** Draws one image of the artwork at `scale` from the geometry of the 1x panel: shapes go
    through a scaling transform, so they are drawn at that scale rather than resampled, while
    pixel-grid details (edge lines, grips) land on whole device pixels.
*/
class Canvas
{
public:
    Canvas (juce::Image& target, float drawScale) : image (target), scale (drawScale), g (target)
    {
        // At 1x nothing is transformed, so the 1x images stay exactly as they were drawn before.
        if (scale != 1.0f)
            g.addTransform (juce::AffineTransform::scale (scale));
    }

    /** The context, in base coordinates. */
    juce::Graphics& graphics() noexcept { return g; }

    /** Fills a base-coordinate rectangle with its edges on whole device pixels; a one-pixel line
        stays a whole number of pixels (one at 1.5x) instead of a blurred one and a half. */
    void fillPixels (float x, float y, float w, float h, juce::Colour colour)
    {
        juce::Graphics raw (image);
        raw.setColour (colour);
        raw.fillRect (juce::roundToInt (x * scale), juce::roundToInt (y * scale), wholePixels (w), wholePixels (h));
    }

    /** Fills a rectangle given in device pixels. */
    void fillDevicePixels (int x, int y, int w, int h, juce::Colour colour)
    {
        juce::Graphics raw (image);
        raw.setColour (colour);
        raw.fillRect (x, y, w, h);
    }

    /** A base-coordinate rectangle moved to the nearest whole device pixels, rounded as the
        editor places its widgets, so panel shapes have crisp edges at 1.5x too. */
    juce::Rectangle<float> snapped (float x, float y, float w, float h) const noexcept
    {
        const auto edge = [this] (float v)
        {
            return static_cast<float> (juce::roundToInt (v * scale)) / scale;
        };
        return juce::Rectangle<float>::leftTopRightBottom (edge (x), edge (y), edge (x + w), edge (y + h));
    }

    /** Centre of a widget `size` base pixels wide placed at `x`, where the editor puts it. */
    float placedCentre (float x, float size) const noexcept
    {
        return (static_cast<float> (juce::roundToInt (x * scale)) + size * scale * 0.5f) / scale;
    }

    /** `n` device pixels in base units. */
    float device (float n) const noexcept { return n / scale; }

    /** `n` base pixels as a whole number of device pixels, at least one. */
    int wholePixels (float n) const noexcept { return juce::jmax (1, static_cast<int> (std::floor (n * scale))); }

    /** `n` base pixels rounded down to whole device pixels, in base units. */
    float px (float n) const noexcept { return static_cast<float> (wholePixels (n)) / scale; }

    /** A length of `n` base pixels in whole device pixels, rounded up so nothing is cut off. */
    static int sized (int n, float scale) noexcept
    {
        return static_cast<int> (std::ceil (static_cast<float> (n) * scale));
    }

    juce::Image& image;
    const float scale;

private:
    juce::Graphics g;
};

/** The artwork's images, each drawn at `scale` (1, 1.5, 2 or 3). */
namespace Artwork
{
juce::Image drawBackground (float scale);
juce::Image drawKnobStrip (juce::Colour face, int frames, const std::function<float (int)>& angleOfFrame, float scale);
enum class ToggleStyle
{
    band, // caption in the band colour, coloured border when on
    cut,  // white on grey
    size
};
juce::Image drawToggleStrip (const juce::String& offCaption, const juce::String& onCaption, juce::Colour colour,
                             ToggleStyle style, float scale);
juce::Image drawShelfSwitch (float scale);
juce::Image drawDigits (float scale);

/** Point at `radius` from `centre`, at an angle measured clockwise from straight up. */
inline juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

inline float radians (float degrees)
{
    return degrees * juce::MathConstants<float>::pi / 180.0f;
}
} // namespace Artwork
