#include "PixelFont.h"

namespace PixelFont
{
namespace
{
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
    for (const auto& glyph : glyphs)
        if (glyph.character == c)
            return &glyph;

    return nullptr;
}

int widthOf (const Glyph& glyph)
{
    return static_cast<int> (std::strlen (glyph.rows[0]));
}

template <typename Plot>
void forEachInkPixel (const juce::String& text, Plot plot)
{
    int x = 0;

    for (auto c : text)
    {
        const auto* glyph = captionGlyph (static_cast<char> (c));

        if (glyph == nullptr)
            continue;

        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < widthOf (*glyph); ++column)
                if (glyph->rows[row][column] == '#')
                    plot (x + column, row);

        x += widthOf (*glyph) + 1;
    }
}

void blend (juce::Image& image, int x, int y, juce::Colour colour)
{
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

int captionWidth (const juce::String& text)
{
    int width = 0;

    for (auto c : text)
        if (const auto* glyph = captionGlyph (static_cast<char> (c)))
            width += widthOf (*glyph) + 1;

    return juce::jmax (0, width - 1);
}

void drawCaption (juce::Image& image, const juce::String& text, int x, int y, juce::Colour colour)
{
    forEachInkPixel (text, [&] (int u, int v) { blend (image, x + u, y + v, colour); });
}

void drawVerticalCaption (juce::Image& image, const juce::String& text, int x, int y, juce::Colour colour)
{
    const int length = captionWidth (text);
    forEachInkPixel (text, [&] (int u, int v) { blend (image, x + v, y + length - 1 - u, colour); });
}

void drawCaptionCentred (juce::Image& image, const juce::String& text, float cx, float cy, juce::Colour colour)
{
    const int x = juce::roundToInt (cx - static_cast<float> (captionWidth (text)) * 0.5f);
    const int y = juce::roundToInt (cy - 2.5f);
    drawCaption (image, text, x, y, colour);
}
} // namespace PixelFont
