#pragma once

#include "Setting.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The letters that say where a stage works (M, S, L, R), drawn from whole device pixels so that
    they stay crisp at every scale, and the display's legend of its two curves. */
namespace PlacementMarks
{
/** "M", "S", "L" or "R"; empty for a stereo stage. */
const char* letterOf (FilterStage::Placement where) noexcept;

/** The size in device pixels of one pixel of a letter at `scale` (the editor's) on `g`. */
int letterPixel (juce::Graphics& g, float scale) noexcept;

/** The width and height of `letters` in pixels of a letter (one between letters). */
juce::Point<int> measure (const char* letters) noexcept;

/** Draws `letters` in the current colour, their top left at `topLeft` (moved onto the device
    pixel grid), each pixel of a letter `pixel` device pixels wide. */
void draw (juce::Graphics& g, const char* letters, juce::Point<float> topLeft, int pixel);

/** The legend where the curves part: a short line in each curve's colour and the letters of the
    placements it shows, at the plot's top left corner inside `plot`. */
void drawLegend (juce::Graphics& g, const juce::String& first, const juce::String& second, juce::Rectangle<float> plot,
                 float scale);
} // namespace PlacementMarks
