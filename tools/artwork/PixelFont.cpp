/*
 * Renders two bitmap fonts, held as tables of '#' and '.' strings, straight into image pixels
 * without any graphics-context transform. Glyphs are found by lookup, and cellEdge turns a
 * font-cell index into device-pixel edges for the scale. forEachInkCell walks a caption glyph by
 * glyph and hands each ink cell's device rectangle to a callback. The caption drawers share that
 * walk and differ only in where each pixel goes (straight, centred, or turned to read bottom to
 * top), and every pixel passes through blend.
 */
#include "PixelFont.h"

#include <cmath>
#include <cstring>

namespace PixelFont
{
namespace
{
// Caption glyphs are five rows tall and two to five columns wide; lookup is case-sensitive, so a
// character with no entry here, lowercase included, is skipped in captions and takes no width.
const Glyph captionGlyphs[] = {
    { ' ', { "..", "..", "..", "..", ".." } },
    { 'A', { ".#.", "#.#", "###", "#.#", "#.#" } },
    { 'C', { ".##", "#..", "#..", "#..", ".##" } },
    { 'D', { "##.", "#.#", "#.#", "#.#", "##." } },
    { 'E', { "###", "#..", "##.", "#..", "###" } },
    { 'F', { "###", "#..", "##.", "#..", "#.." } },
    { 'G', { ".##", "#..", "#.#", "#.#", ".##" } },
    { 'H', { "#.#", "#.#", "###", "#.#", "#.#" } },
    { 'I', { "###", ".#.", ".#.", ".#.", "###" } },
    { 'K', { "#.#", "#.#", "##.", "#.#", "#.#" } },
    { 'L', { "#..", "#..", "#..", "#..", "###" } },
    { 'M', { "#...#", "##.##", "#.#.#", "#...#", "#...#" } },
    { 'N', { "#..#", "##.#", "#.##", "#..#", "#..#" } },
    { 'O', { ".#.", "#.#", "#.#", "#.#", ".#." } },
    { 'P', { "##.", "#.#", "##.", "#..", "#.." } },
    { 'Q', { ".#..", "#.#.", "#.#.", "#.#.", ".#.#" } },
    { 'R', { "##.", "#.#", "##.", "#.#", "#.#" } },
    { 'S', { ".##", "#..", ".#.", "..#", "##." } },
    { 'T', { "###", ".#.", ".#.", ".#.", ".#." } },
    { 'V', { "#.#", "#.#", "#.#", "#.#", ".#." } },
    { 'W', { "#...#", "#...#", "#.#.#", "##.##", "#...#" } },
    { '0', { "###", "#.#", "#.#", "#.#", "###" } },
    { '1', { ".#", "##", ".#", ".#", ".#" } },
    { '2', { "##.", "..#", ".#.", "#..", "###" } },
    { '3', { "##.", "..#", ".#.", "..#", "##." } },
    { '4', { "#.#", "#.#", "###", "..#", "..#" } },
    { '5', { "###", "#..", "##.", "..#", "##." } },
    { '6', { ".##", "#..", "###", "#.#", "###" } },
    { '7', { "###", "..#", ".#.", ".#.", ".#." } },
    { '8', { "###", "#.#", "###", "#.#", "###" } },
    { '9', { "###", "#.#", "###", "..#", "##." } },
};

const Glyph labelGlyphs[] = {
    { '0', { ".##.", "#..#", "#..#", "#..#", "#..#", "#..#", ".##." } },
    { '1', { "..#.", ".##.", "..#.", "..#.", "..#.", "..#.", ".###" } },
    { '2', { ".##.", "#..#", "...#", "..#.", ".#..", "#...", "####" } },
    { '3', { "###.", "...#", "...#", ".##.", "...#", "...#", "###." } },
    { '4', { "...#", "..##", ".#.#", "#..#", "####", "...#", "...#" } },
    { '5', { "####", "#...", "###.", "...#", "...#", "#..#", ".##." } },
    { '6', { ".##.", "#...", "#...", "###.", "#..#", "#..#", ".##." } },
    { '7', { "####", "...#", "..#.", "..#.", ".#..", ".#..", ".#.." } },
    { '8', { ".##.", "#..#", "#..#", ".##.", "#..#", "#..#", ".##." } },
    { '9', { ".##.", "#..#", "#..#", ".###", "...#", "...#", ".##." } },
    { 'k', { "#...", "#...", "#..#", "#.#.", "##..", "#.#.", "#..#" } },
    { '-', { "....", "....", "....", "####", "....", "....", "...." } },
    { '.', { "....", "....", "....", "....", "....", ".##.", ".##." } },
};

template <size_t N>
const Glyph* findIn (const Glyph (&glyphs)[N], char c)
{
    // Linear scan that returns the first entry whose character matches, or nullptr when none does.
    for (const auto& glyph : glyphs)
        if (glyph.character == c)
            return &glyph;

    return nullptr;
}

int widthOf (const Glyph& glyph)
{
    // Width is taken from the first row alone, which relies on every row of a glyph having the
    // same length.
    return static_cast<int> (std::strlen (glyph.rows[0]));
}

/** Calls plot (x0, y0, x1, y1) for each ink cell of `text`, in device pixels from the caption's top left. */
template <typename Plot>
void forEachInkCell (const juce::String& text, float scale, Plot plot)
{
    // x is the device-pixel start of the current glyph, advanced by its width plus one gap, so the
    // rectangles passed to plot are relative to the caption's top left.
    int x = 0;

    for (auto c : text)
    {
        const auto* glyph = captionGlyph (static_cast<char> (c));

        if (glyph == nullptr)
            continue;

        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < widthOf (*glyph); ++column)
                if (glyph->rows[row][column] == '#')
                {
                    const int w = widthOf (*glyph);
                    // At 1.5x a five-row run has edges 0, 1, 3, 4, 6, 7, so row 1 spans device
                    // rows 1 to 3 and the caption is seven pixels tall.
                    plot (x + cellEdge (column, w, scale), cellEdge (row, 5, scale),
                          x + cellEdge (column + 1, w, scale), cellEdge (row + 1, 5, scale));
                }

        x += cellEdge (widthOf (*glyph), widthOf (*glyph), scale) + glyphGap (scale);
    }
}

void blend (juce::Image& image, int x, int y, juce::Colour colour)
{
    // Pixels outside the image are dropped, so a caption may hang over an edge; inside, the colour
    // is composited over the existing pixel rather than replacing it.
    if (image.getBounds().contains (x, y))
        image.setPixelAt (x, y, image.getPixelAt (x, y).overlaidWith (colour));
}
} // namespace

const Glyph* captionGlyph (char c)
{
    return findIn (captionGlyphs, c);
}
const Glyph* labelGlyph (char c)
{
    return findIn (labelGlyphs, c);
}

int cellEdge (int i, int n, float scale) noexcept
{
    const int whole = static_cast<int> (std::floor (scale));
    const bool fractional = scale > static_cast<float> (whole);
    int edge = 0;

    for (int k = 0; k < i; ++k)
        edge += whole + (fractional && juce::jmin (k, n - 1 - k) % 2 == 1 ? 1 : 0);

    return edge;
}

int glyphGap (float scale) noexcept
{
    // Rounds to nearest: 1 pixel at 1x, 2 at 1.5x and 2x, 3 at 3x.
    return static_cast<int> (std::floor (scale + 0.5f));
}

int captionHeight (float scale) noexcept
{
    return cellEdge (5, 5, scale);
}

int captionWidth (const juce::String& text, float scale)
{
    int width = 0;

    for (auto c : text)
        if (const auto* glyph = captionGlyph (static_cast<char> (c)))
            width += cellEdge (widthOf (*glyph), widthOf (*glyph), scale) + glyphGap (scale);

    // Each glyph adds its width and one gap, so the last gap is taken off; at 1x "HI" is 4 + 4 - 1
    // = 7. Empty text, or text with no known glyphs, gives 0.
    return juce::jmax (0, width - glyphGap (scale));
}

void drawCaption (juce::Image& image, const juce::String& text, int x, int y, juce::Colour colour, float scale)
{
    forEachInkCell (text, scale,
                    [&] (int x0, int y0, int x1, int y1)
                    {
                        for (int v = y0; v < y1; ++v)
                            for (int u = x0; u < x1; ++u)
                                blend (image, x + u, y + v, colour);
                    });
}

void drawVerticalCaptionCentred (juce::Image& image, const juce::String& text, float cx, float cy, juce::Colour colour,
                                 float scale)
{
    const int length = captionWidth (text, scale);
    // The caption is turned a quarter turn, so its height spans x and its length spans y when
    // centring.
    const int x = juce::roundToInt (cx * scale - static_cast<float> (captionHeight (scale)) * 0.5f);
    const int y = juce::roundToInt (cy * scale - static_cast<float> (length) * 0.5f);
    forEachInkCell (text, scale,
                    [&] (int x0, int y0, int x1, int y1)
                    {
                        for (int v = y0; v < y1; ++v)
                            for (int u = x0; u < x1; ++u)
                                blend (image, x + v, y + length - 1 - u, colour);
                    });
}

void drawCaptionCentred (juce::Image& image, const juce::String& text, float cx, float cy, juce::Colour colour,
                         float scale)
{
    // The base centre is scaled to device pixels, then moved back by half the block; at 2x a
    // caption centred on cy = 6 is 10 pixels tall and starts at row 12 - 5 = 7.
    const int x = juce::roundToInt (cx * scale - static_cast<float> (captionWidth (text, scale)) * 0.5f);
    const int y = juce::roundToInt (cy * scale - static_cast<float> (captionHeight (scale)) * 0.5f);
    drawCaption (image, text, x, y, colour, scale);
}
} // namespace PixelFont
