#pragma once

/** The scales the panel artwork is drawn at besides 1x, smallest first, each with the suffix its
    files and resources carry ("knob_low_2x.png", BinaryData::knob_low_2x_png). The generator
    draws these and the widgets pick from them.
*/
namespace ArtworkScales
{
struct Drawn
{
    float scale;
    const char* suffix;
};

constexpr Drawn drawn[] = { { 1.5f, "_1_5x" }, { 2.0f, "_2x" }, { 3.0f, "_3x" } };
} // namespace ArtworkScales
