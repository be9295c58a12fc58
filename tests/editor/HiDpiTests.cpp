// The panel at the large size and on scaled (HiDPI) screens: drawn from the artwork drawn for
// that size, not from the 1x images stretched.

#include "../processor/ProcessorTestHelpers.h"
#include "BinaryData.h"
#include "editor/ArtworkScales.h"
#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** The editor at `guiSize` as a screen scaled by `screenScale` shows it; with `viaHost`, scaled
    instead as a host's content scale does it (through the editor's scale factor, which the VST3
    wrapper sets), in a window of the scaled size. */
juce::Image snapshot (float guiSize, float screenScale, bool viaHost = false)
{
    VorlaAudioProcessor processor;
    processor.guiSize = guiSize;
    VorlaAudioProcessorEditor editor (processor);
    editor.freqResponse.timerCallback();

    if (! viaHost)
        return editor.createComponentSnapshot (editor.getLocalBounds(), true, screenScale);

    juce::Component window;
    window.addAndMakeVisible (editor);
    editor.setScaleFactor (screenScale);
    window.setSize (juce::roundToInt (static_cast<float> (editor.getWidth()) * screenScale),
                    juce::roundToInt (static_cast<float> (editor.getHeight()) * screenScale));
    return window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
}

juce::Image drawnBackground (const char* suffix)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource ((juce::String ("background") + suffix + "_png").toRawUTF8(), size);
    return juce::ImageCache::getFromMemory (data, size);
}

/** Luma of every pixel in rows from `top` down, as 0..255. */
std::vector<float> luma (const juce::Image& image, int top, int& width, int& height)
{
    width = image.getWidth();
    height = image.getHeight() - top;
    std::vector<float> out ((size_t) (width * height));

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto c = image.getPixelAt (x, top + y);
            out[(size_t) (y * width + x)] = 0.299f * c.getRed() + 0.587f * c.getGreen() + 0.114f * c.getBlue();
        }

    return out;
}

/** The sharpness figure: the mean absolute 4-neighbour Laplacian of the luma. */
double sharpness (const std::vector<float>& v, int w, int h)
{
    double sum = 0.0;

    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
        {
            const auto at = [&] (int u, int t)
            {
                return v[(size_t) (t * w + u)];
            };
            sum += std::abs (at (x - 1, y) + at (x + 1, y) + at (x, y - 1) + at (x, y + 1) - 4.0f * at (x, y));
        }

    return sum / ((w - 2) * (h - 2));
}

/** `v` resized to w2 x h2 by bicubic interpolation (Keys, a = -0.5), pixel centres aligned:
    the stretched picture the drawn artwork must beat. */
std::vector<float> bicubic (const std::vector<float>& v, int w, int h, int w2, int h2)
{
    const auto kernel = [] (float t)
    {
        t = std::abs (t);
        return t < 1.0f   ? (1.5f * t - 2.5f) * t * t + 1.0f
               : t < 2.0f ? ((-0.5f * t + 2.5f) * t - 4.0f) * t + 2.0f
                          : 0.0f;
    };
    const auto at = [&] (int x, int y)
    {
        return v[(size_t) (juce::jlimit (0, h - 1, y) * w + juce::jlimit (0, w - 1, x))];
    };
    std::vector<float> out ((size_t) (w2 * h2));

    for (int y = 0; y < h2; ++y)
        for (int x = 0; x < w2; ++x)
        {
            const float sx = (static_cast<float> (x) + 0.5f) * static_cast<float> (w) / static_cast<float> (w2) - 0.5f;
            const float sy = (static_cast<float> (y) + 0.5f) * static_cast<float> (h) / static_cast<float> (h2) - 0.5f;
            const int x0 = static_cast<int> (std::floor (sx)), y0 = static_cast<int> (std::floor (sy));
            float sum = 0.0f;

            for (int j = -1; j <= 2; ++j)
                for (int i = -1; i <= 2; ++i)
                    sum += at (x0 + i, y0 + j) * kernel (sx - static_cast<float> (x0 + i)) *
                           kernel (sy - static_cast<float> (y0 + j));

            out[(size_t) (y * w2 + x)] = juce::jlimit (0.0f, 255.0f, sum);
        }

    return out;
}
} // namespace

TEST (HiDpiPanel, ShowsTheBackgroundDrawnForItsSizePixelForPixel)
{
    struct Row
    {
        float guiSize, screenScale;
        const char* suffix;
        bool viaHost;
    };

    // Places no widget covers: the centre bar with its captions, and the maker's caption.
    const juce::Rectangle<int> uncovered[] = { { 97, 134, 8, 210 }, { 48, 360, 22, 12 } };

    for (const auto& row :
         { Row { 1.5f, 1.0f, "_1_5x", false }, Row { 1.0f, 2.0f, "_2x", false }, Row { 1.5f, 2.0f, "_3x", false },
           Row { 1.0f, 2.0f, "_2x", true }, Row { 1.5f, 2.0f, "_3x", true } })
    {
        const auto shown = snapshot (row.guiSize, row.screenScale, row.viaHost);
        const auto drawn = drawnBackground (row.suffix);
        const float s = row.guiSize * row.screenScale;
        int differing = 0;

        for (const auto& area : uncovered)
            for (int y = static_cast<int> (area.getY() * s); y < static_cast<int> (area.getBottom() * s); ++y)
                for (int x = static_cast<int> (area.getX() * s); x < static_cast<int> (area.getRight() * s); ++x)
                    differing += shown.getPixelAt (x, y) != drawn.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0) << "size " << row.guiSize << " scaled " << row.screenScale
                                 << (row.viaHost ? " by the host" : " by the screen");
    }
}

TEST (HiDpiPanel, IsAsSharpAsTheOneTimesPanelAndMuchSharperThanItStretched)
{
    // Below the display: the artwork, captions and value labels. The figure is the mean absolute
    // Laplacian; a picture drawn s times larger has 1/s of the edges per pixel, so "as sharp as
    // 1x" is s times the figure matching 1x's. A bicubic stretch of the 1x panel is the picture
    // this must beat (a faithful drawing at 1.5x can beat it by at most about 1.5x, at 2x 1.7x).
    const int below = PanelLayout::displayY + PanelLayout::displayHeight + 2;
    int w1 = 0, h1 = 0;
    const auto one = luma (snapshot (1.0f, 1.0f), below, w1, h1);
    const double oneFigure = sharpness (one, w1, h1);

    struct Row
    {
        float guiSize, screenScale;
        double overStretched;
    };

    for (const auto& row : { Row { 1.5f, 1.0f, 1.5 }, Row { 1.0f, 2.0f, 1.6 } })
    {
        const float s = row.guiSize * row.screenScale;
        int w = 0, h = 0;
        const auto drawn =
            luma (snapshot (row.guiSize, row.screenScale), juce::roundToInt (static_cast<float> (below) * s), w, h);
        const double figure = sharpness (drawn, w, h);
        const double stretched = sharpness (bicubic (one, w1, h1, w, h), w, h);
        const auto where = "size " + juce::String (row.guiSize) + " on a screen scaled " +
                           juce::String (row.screenScale) + ": " + juce::String (figure) + " drawn, " +
                           juce::String (stretched) + " stretched, " + juce::String (oneFigure) + " at 1x";

        EXPECT_GE (figure * s, oneFigure) << where;
        EXPECT_GE (figure, row.overStretched * stretched) << where;
        std::cout << "[ figures  ] " << where << "\n";
    }
}
