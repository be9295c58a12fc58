#pragma once

#include <juce_graphics/juce_graphics.h>

/** Two bitmap fonts drawn pixel for pixel, so captions stay crisp at the panel's tiny size:
    a 5-pixel caption font and the 4x7 digits of the value labels. At a larger scale every font
    pixel becomes a block of whole device pixels (see cellEdge), never a resampled one.
*/
namespace PixelFont
{
struct Glyph
{
    char character;
    const char* rows[7]; // '#' = ink; all rows of a glyph have the same width
};

/** The caption font: capitals, digits and a space, five rows tall. */
const Glyph* captionGlyph (char c);

/** The value-label font: digits, "k", "-" and ".", seven rows tall and four wide. */
const Glyph* labelGlyph (char c);

/** Device pixel where font cell `i` of a run of `n` cells (a glyph's columns or rows) starts at
    `scale`. At 1x, 2x and 3x a cell is 1, 2 and 3 pixels. At 1.5x cells take one pixel or two,
    alternating from the run's ends inwards: every stroke has whole-pixel edges, the outline
    strokes stay one pixel so counters stay open, and a symmetric glyph stays symmetric.
*/
int cellEdge (int i, int n, float scale) noexcept;

/** Device pixels between two glyphs of a caption. */
int glyphGap (float scale) noexcept;

/** Height of a caption in device pixels. */
int captionHeight (float scale) noexcept;

/** Width in device pixels of a caption at `scale`. */
int captionWidth (const juce::String& text, float scale = 1.0f);

/** Draws a caption with its top-left device pixel at (x, y). */
void drawCaption (juce::Image& image, const juce::String& text, int x, int y, juce::Colour colour, float scale = 1.0f);

/** Draws a caption rotated to read bottom to top, its block centred on base point (cx, cy). */
void drawVerticalCaptionCentred (juce::Image& image, const juce::String& text, float cx, float cy, juce::Colour colour,
                                 float scale = 1.0f);

/** Draws a caption centred on base point (cx, cy), rounded to whole device pixels. */
void drawCaptionCentred (juce::Image& image, const juce::String& text, float cx, float cy, juce::Colour colour,
                         float scale = 1.0f);
} // namespace PixelFont
