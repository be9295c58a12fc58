#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** With Shift held a drag moves at this fraction of its speed, for fine settings. */
constexpr float fineDragFactor = 0.2f;

/** Device pixels per unit of `g`'s coordinates: the host's and the screen's scale (never 0). */
inline float devicePixelsPerUnit (juce::Graphics& g) noexcept
{
    return juce::jmax (1.0e-3f, g.getInternalContext().getPhysicalPixelScaleFactor());
}

/** A panel image as drawn at 1x, with the copies drawn at larger scales for the large panel and
    HiDPI screens. Those stay encoded until a widget first needs them.
*/
struct ScaledImage
{
    /** A copy drawn at `scale` times the 1x size: PNG bytes, decoded through the image cache. */
    struct Drawn
    {
        float scale;
        const void* data;
        int size;
    };

    ScaledImage() = default;
    /** An image drawn at 1x only. */
    ScaledImage (juce::Image oneX) : image (std::move (oneX)) {} // NOLINT: an image converts on purpose

    juce::Image image;
    /** Smallest scale first. */
    std::vector<Drawn> larger;
};

/** A strip of equally tall frames stacked vertically, painting one frame at a time. */
struct VLMultiImage
{
    VLMultiImage() = default;

    /** A strip of `frames` frames; the frame height is the strip's height / frames. */
    VLMultiImage (ScaledImage strip, int frames);

    /** Paints frame `index` (remapped, then clamped into the strip) over `area`, from the
        smallest drawn copy that fills the area's device pixels: pixel for pixel when the copy is
        drawn for that size (within a pixel of rounding), else resampled to fit. */
    void paintIndexed (juce::Graphics& g, juce::Rectangle<float> area, int index) const;

    /** Index clamped into 0..numFrames - 1, after the optional remapping. */
    int clampedIndex (int index) const;

    /** The strip to draw one frame into `deviceWidth` x `deviceHeight` device pixels: the
        smallest drawn copy at most a pixel short of that (rounding), or the largest there is. */
    juce::Image stripFor (float deviceWidth, float deviceHeight) const;

    /** The 1x strip. */
    juce::Image image;
    /** The copies drawn at larger scales, smallest first. */
    std::vector<ScaledImage::Drawn> larger;
    /** The copy last decoded, held so the image cache never lets it go and decodes it again in
        the middle of a gesture. */
    mutable juce::Image decoded;
    mutable const void* decodedData = nullptr;
    int numFrames = 0;
    int frameHeight = 0;
    /** Draw the frame's alpha filled with the context's colour instead of its own colours. */
    bool fillAlpha = false;
    /** Optional remapping of a frame index before it is clamped. */
    std::function<int (int)> frameMap;
};

/** The second base of every panel widget: its frames and its place on the 204x379 panel. */
class PlaceableWidget
{
public:
    /** A widget the size of one frame of `strip`, at (x, y) on the panel. */
    PlaceableWidget (ScaledImage strip, int frames, int x, int y);
    /** A widget without a strip, covering the given base rectangle. */
    PlaceableWidget (int x, int y, int width, int height);
    virtual ~PlaceableWidget() = default;

    /** `base` at scale `s`: each edge rounded to the nearest pixel, ties to even. */
    static juce::Rectangle<int> placed (juce::Rectangle<int> base, float s) noexcept;

    /** This widget's bounds at its current scale. */
    juce::Rectangle<int> placedBounds() const noexcept { return placed (baseBounds, scale); }

    VLMultiImage strip;
    juce::Rectangle<int> baseBounds;
    float scale = 1.0f;
};

/** A rotary slider drawn as one frame of a film strip of square frames. */
class VLKnob : public juce::Slider, public PlaceableWidget
{
public:
    VLKnob (const juce::String& name, ScaledImage strip, int x, int y, bool logarithmic);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    /** The frame shown for `value` on a range lo..hi: nearest frame, halves rounding up. */
    static int frameFor (double value, double lo, double hi, bool logarithmic, int numFrames) noexcept;

    bool logarithmic;

private:
    // The pointer's height as the drag sees it: it moves at a fifth of the speed while Shift is
    // held, and never past where the knob stops, so a drag turning back moves the knob at once.
    float pressY = 0.0f, lastY = 0.0f, dragY = 0.0f;
    double pressProportion = 0.0;
};

/** A two-state button drawn from a two-frame strip: frame 1 while on or held down. */
class VLToggle : public juce::Button, public PlaceableWidget
{
public:
    VLToggle (const juce::String& name, ScaledImage strip, int x, int y);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};
