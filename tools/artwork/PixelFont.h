#pragma once

#include <juce_graphics/juce_graphics.h>

/** Two bitmap fonts drawn pixel for pixel, so captions stay crisp at the panel's tiny size:
    a 5-pixel caption font and the 4x7 digits of the value labels.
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

/** Width in pixels of a caption with one pixel between glyphs. */
int captionWidth (const juce::String& text);

/** Draws a caption with its top-left pixel at (x, y). */
void drawCaption (juce::Image& image, const juce::String& text, int x, int y, juce::Colour colour);

/** Draws a caption rotated to read bottom to top; (x, y) is the top-left of the rotated block. */
void drawVerticalCaption (juce::Image& image, const juce::String& text, int x, int y, juce::Colour colour);

/** Draws a caption centred on (cx, cy), rounded to whole pixels. */
void drawCaptionCentred (juce::Image& image, const juce::String& text, float cx, float cy, juce::Colour colour);
} // namespace PixelFont
