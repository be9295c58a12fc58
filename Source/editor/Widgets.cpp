/*
 * Paints the panel's widgets from film strips of stacked frames. On each paint, VLMultiImage picks
 * the 1x strip or the smallest larger copy that covers the target in device pixels. It decodes
 * that copy only when the choice changes, then cuts out one frame and draws it pixel for pixel or
 * stretched. PlaceableWidget keeps each widget's rectangle on the 1x panel and scales it edge by
 * edge. VLKnob turns its value into a frame index and reshapes vertical drags before the slider
 * sees them, and VLToggle shows frame 0 or 1.
 */
#include "Widgets.h"

#include <cmath>
#include <limits>

// Frame height is an integer division of the 1x strip: 400 pixels tall with 8 frames gives 50. A
// count of zero or less leaves both at 0, and paintIndexed then draws nothing.
VLMultiImage::VLMultiImage (ScaledImage strip, int frames)
    : image (std::move (strip.image)),
      larger (std::move (strip.larger)),
      numFrames (frames > 0 ? frames : 0),
      frameHeight (frames > 0 ? image.getHeight() / frames : 0)
{
}

int VLMultiImage::clampedIndex (int index) const
{
    if (frameMap)
        index = frameMap (index);

    return index < 0 ? 0 : juce::jmin (index, numFrames - 1);
}

juce::Image VLMultiImage::stripFor (float deviceWidth, float deviceHeight) const
{
    // A scale fills when the scaled strip width and the scaled frame height each reach the device
    // size less one pixel. A 40-wide frame needing 79.5 device pixels is filled at scale 2 (80 ≥
    // 78.5) but not at 1.5.
    const auto fills = [&] (float scale)
    {
        return static_cast<float> (image.getWidth()) * scale >= deviceWidth - 1.0f &&
               static_cast<float> (frameHeight) * scale >= deviceHeight - 1.0f;
    };

    if (larger.empty() || fills (1.0f))
        return image;

    const auto* chosen = &larger.back();

    for (const auto& drawn : larger)
    {
        if (fills (drawn.scale))
        {
            chosen = &drawn;
            break;
        }
    }

    // Decoding happens only when the chosen copy changes, compared by its data pointer.
    if (decodedData != chosen->data)
    {
        decoded = juce::ImageCache::getFromMemory (chosen->data, chosen->size);
        decodedData = chosen->data;
    }

    // A failed decode, or one too short to give each frame a row, falls back to the 1x strip.
    return decoded.isValid() && decoded.getHeight() >= numFrames ? decoded : image;
}

void VLMultiImage::paintIndexed (juce::Graphics& g, juce::Rectangle<float> area, int index) const
{
    if (! image.isValid() || numFrames <= 0 || frameHeight <= 0)
        return;

    // Device pixels per unit of `area`: the editor's scale is in the area, the host's and the
    // screen's in the context.
    const float d = devicePixelsPerUnit (g);
    const float deviceWidth = area.getWidth() * d, deviceHeight = area.getHeight() * d;
    const auto source = stripFor (deviceWidth, deviceHeight);
    // Frame height comes from the chosen strip itself: an 800-pixel copy of 8 frames gives 100, so
    // frame 3 starts at y 300.
    const int height = source.getHeight() / numFrames;
    const auto frame = source.getClippedImage ({ 0, clampedIndex (index) * height, source.getWidth(), height });
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    // A copy drawn for this size goes on pixel for pixel, even where the layout's rounding made
    // the area a pixel narrower or wider: crisp beats a resampled half pixel.
    if (std::abs (static_cast<float> (frame.getWidth()) - deviceWidth) <= 1.0f &&
        std::abs (static_cast<float> (frame.getHeight()) - deviceHeight) <= 1.0f)
        g.drawImageTransformed (frame, juce::AffineTransform::scale (1.0f / d).translated (area.getX(), area.getY()),
                                fillAlpha);
    else
        g.drawImage (frame, area, juce::RectanglePlacement::stretchToFit, fillAlpha);
}

//==============================================================================
PlaceableWidget::PlaceableWidget (ScaledImage image, int frames, int x, int y)
    : strip (std::move (image), frames),
      baseBounds (x, y, strip.image.isValid() ? strip.image.getWidth() : 0, strip.frameHeight)
{
}

PlaceableWidget::PlaceableWidget (int x, int y, int width, int height) : baseBounds (x, y, width, height) {}

// Each edge is rounded on its own rather than the width. Base x 3 and width 5 at scale 1.5 give x
// 4.5 → 4 and right 12, so the width is 8 where 7.5 was asked.
juce::Rectangle<int> PlaceableWidget::placed (juce::Rectangle<int> base, float s) noexcept
{
    const float x = static_cast<float> (base.getX()) * s;
    const float y = static_cast<float> (base.getY()) * s;
    const float w = static_cast<float> (base.getWidth()) * s;
    const float h = static_cast<float> (base.getHeight()) * s;

    // juce::roundToInt rounds halves to even, which is what places the panel's edges.
    return juce::Rectangle<int>::leftTopRightBottom (juce::roundToInt (x), juce::roundToInt (y),
                                                     juce::roundToInt (w + x), juce::roundToInt (h + y));
}

//==============================================================================
VLKnob::VLKnob (const juce::String& name, ScaledImage image, int x, int y, bool isLogarithmic)
    : juce::Slider (name),
      // A strip shorter than one square frame holds no frame; such a knob paints nothing.
      PlaceableWidget (image, image.image.getWidth() > 0 ? image.image.getHeight() / image.image.getWidth() : 0, x, y),
      logarithmic (isLogarithmic)
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
}

int VLKnob::frameFor (double value, double lo, double hi, bool isLogarithmic, int numFrames) noexcept
{
    double p = 0.0;

    // The logarithmic path needs lo > 0 and hi > lo; otherwise the position is linear, and an
    // empty range shows frame 0. On 20..20000 log, 632.5 gives p 0.5, so 64 frames give position
    // 32.0 and frame 32.
    if (isLogarithmic && lo > 0.0 && hi > lo)
        p = std::log (value / lo) / std::log (hi / lo);
    else if (hi != lo)
        p = (value - lo) / (hi - lo);

    const double position = static_cast<double> (numFrames - 1) * p + 0.5;

    // Values far outside the range (or no number at all) land on the nearer end.
    if (! (position > 0.0))
        return 0;

    // The cap keeps the cast within int for huge or infinite positions; clampedIndex later brings
    // any index past the end down to the last frame.
    return static_cast<int> (juce::jmin (position, static_cast<double> (std::numeric_limits<int>::max() / 2)));
}

void VLKnob::paint (juce::Graphics& g)
{
    const int index = frameFor (getValue(), getMinimum(), getMaximum(), logarithmic, strip.numFrames);
    strip.paintIndexed (g, getLocalBounds().toFloat(), index);
}

void VLKnob::mouseDown (const juce::MouseEvent& e)
{
    pressY = lastY = dragY = e.position.y;
    pressProportion = valueToProportionOfLength (getValue());
    juce::Slider::mouseDown (e);
}

void VLKnob::mouseDrag (const juce::MouseEvent& e)
{
    // Only the step since the last event is slowed by Shift, so pressing or releasing Shift
    // mid-drag never makes the knob jump.
    const float moved = e.position.y - lastY;
    lastY = e.position.y;

    const auto travel = static_cast<float> (getMouseDragSensitivity());
    // The bounds are where the slider reaches its maximum and minimum. With a travel of 250, a
    // press at y 100 and proportion 0.4, dragY stays within -50 and 200.
    dragY = juce::jlimit (pressY - static_cast<float> (1.0 - pressProportion) * travel,
                          pressY + static_cast<float> (pressProportion) * travel,
                          dragY + moved * (e.mods.isShiftDown() ? fineDragFactor : 1.0f));

    juce::Slider::mouseDrag (e.withNewPosition (juce::Point<float> (e.position.x, dragY)));
}

//==============================================================================
VLToggle::VLToggle (const juce::String& name, ScaledImage image, int x, int y)
    : juce::Button (name), PlaceableWidget (std::move (image), 2, x, y)
{
    setClickingTogglesState (true);
}

void VLToggle::paintButton (juce::Graphics& g, bool, bool down)
{
    // Held down shows frame 1 even while off, so a press shows before release.
    strip.paintIndexed (g, getLocalBounds().toFloat(), down || getToggleState() ? 1 : 0);
}
