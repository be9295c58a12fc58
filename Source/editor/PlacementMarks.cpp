/*
 * Draws the placement letters M, S, L and R from five-row bitmaps, each bitmap pixel a whole
 * number of device pixels. letterOf picks a stage's letter, letterPixel sets the pixel size from
 * the editor scale and the screen, measure gives the size in bitmap pixels and draw fills them.
 * drawLegend puts a coloured line and letters for each of the two curves at the plot's corner.
 */
#include "PlacementMarks.h"

#include "PanelLayout.h"
#include "Widgets.h"

#include <cmath>
#include <cstring>

namespace PlacementMarks
{
namespace
{
/** Five rows of each letter, '#' a pixel. */
struct Glyph
{
    char letter;
    const char* rows[5];
};

// Widths vary (M is five columns, the others three); measure and draw read each width from the
// first row.
constexpr Glyph glyphs[] = {
    { 'M', { "#...#", "##.##", "#.#.#", "#...#", "#...#" } },
    { 'S', { ".##", "#..", ".#.", "..#", "##." } },
    { 'L', { "#..", "#..", "#..", "#..", "###" } },
    { 'R', { "##.", "#.#", "##.", "#.#", "#.#" } },
};

const Glyph* glyphOf (char letter) noexcept
{
    for (const auto& glyph : glyphs)
        if (glyph.letter == letter)
            return &glyph;

    return nullptr;
}
} // namespace

// A stereo stage gets an empty string, which measures 0 by 0 and draws nothing.
const char* letterOf (FilterStage::Placement where) noexcept
{
    switch (where)
    {
        case FilterStage::Placement::mid: return "M";
        case FilterStage::Placement::side: return "S";
        case FilterStage::Placement::left: return "L";
        case FilterStage::Placement::right: return "R";
        case FilterStage::Placement::stereo: break;
    }

    return "";
}

int letterPixel (juce::Graphics& g, float scale) noexcept
{
    // The 0.01 absorbs float error before flooring: scale 1.5 at 2 device pixels per unit gives 3,
    // at 1 gives 1, never less than 1.
    return juce::jmax (1, static_cast<int> (std::floor (scale * devicePixelsPerUnit (g) + 0.01f)));
}

juce::Point<int> measure (const char* letters) noexcept
{
    int width = 0;

    for (const char* c = letters; *c != 0; ++c)
        if (const auto* glyph = glyphOf (*c))
            width += (width > 0 ? 1 : 0) + static_cast<int> (std::strlen (glyph->rows[0]));

    return { width, width > 0 ? 5 : 0 };
}

void draw (juce::Graphics& g, const char* letters, juce::Point<float> topLeft, int pixel)
{
    const float d = devicePixelsPerUnit (g);
    const float unit = static_cast<float> (pixel) / d;
    // The origin is snapped to the device grid, and with unit equal to pixel/d each bitmap pixel
    // covers whole device pixels.
    const float left = std::round (topLeft.x * d) / d, top = std::round (topLeft.y * d) / d;
    float x = left;

    for (const char* c = letters; *c != 0; ++c)
    {
        const auto* glyph = glyphOf (*c);

        if (glyph == nullptr)
            continue;

        const auto columns = static_cast<int> (std::strlen (glyph->rows[0]));

        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < columns; ++column)
                if (glyph->rows[row][column] == '#')
                    g.fillRect (juce::Rectangle<float> (x + static_cast<float> (column) * unit,
                                                        top + static_cast<float> (row) * unit, unit, unit));

        // Advances past the letter and one blank column.
        x += static_cast<float> (columns + 1) * unit;
    }
}

void drawLegend (juce::Graphics& g, const juce::String& first, const juce::String& second, juce::Rectangle<float> plot,
                 float scale)
{
    const int pixel = letterPixel (g, scale);
    const float unit = static_cast<float> (pixel) / devicePixelsPerUnit (g);
    const float lineLength = 6.0f * unit;
    auto at = plot.getTopLeft() + juce::Point<float> (3.0f * unit, 3.0f * unit);

    for (const auto& [letters, colour] :
         { std::pair { first, PanelLayout::firstChannelCurve }, std::pair { second, PanelLayout::secondChannelCurve } })
    {
        g.setColour (juce::Colour (colour));
        // The line is one unit thick at row 2, level with the middle of the five-row letters, and
        // the letters start two units after it.
        g.fillRect (juce::Rectangle<float> (at.x, at.y + 2.0f * unit, lineLength, unit));
        draw (g, letters.toRawUTF8(), at + juce::Point<float> (lineLength + 2.0f * unit, 0.0f), pixel);
        // Five rows of letters plus two units of gap per legend entry.
        at.y += 7.0f * unit;
    }
}
} // namespace PlacementMarks
