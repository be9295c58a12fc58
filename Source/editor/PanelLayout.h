#pragma once

#include <cstdint>

/** Where everything sits on the panel, in pixels of the 204x379 background (origin top left).
    Shared by the editor and by the artwork generator, so the wells, slots and captions of the
    background line up with the widgets placed on them.
*/
namespace PanelLayout
{
struct Point
{
    int x, y;
};

constexpr int width = 204;
constexpr int height = 379;

constexpr int displayX = 5, displayY = 5, displayWidth = 194, displayHeight = 109;

/** Left edges of the four band columns, "Low" to "High". */
constexpr int columnX[4] = { 12, 60, 108, 156 };
constexpr int columnWidth = 34;

constexpr int knobSize = 28;
/** Band knobs: x by column, y by row (frequency, Q, level). */
constexpr int knobX[4] = { 15, 63, 111, 159 };
constexpr int knobRowY[3] = { 141, 189, 237 };
constexpr Point hpFreqKnob { 15, 315 }, lpFreqKnob { 159, 315 };
constexpr Point hpOrderKnob { 63, 303 }, lpOrderKnob { 111, 303 };

constexpr int labelWidth = 34, labelHeight = 10;
/** Label rows: frequency, Q, level, cut-filter frequency. */
constexpr int labelRowY[4] = { 172, 220, 268, 346 };

constexpr int toggleWidth = 34, toggleHeight = 13, switchHeight = 12;
constexpr int bandToggleY = 120;
constexpr Point sizeToggle { 85, 359 }, lpToggle { 156, 359 }, hpToggle { 12, 359 };
/** The shelf switches sit in the columns of the two outer bands. */
constexpr int shelfSwitchY = 281;
constexpr Point loShelfSwitch { columnX[0], shelfSwitchY }, hiShelfSwitch { columnX[3], shelfSwitchY };

/** Colours (ARGB) that mean a filter wherever it appears: knob faces, toggles, handles, curves. */
constexpr std::uint32_t bandColours[4] = { 0xffcc5555, 0xffcc9911, 0xff55ccaa, 0xff1177cc };
constexpr std::uint32_t cutColour = 0xffbbbbbb;
/** Where stages are placed apart, the total curve of the mid or left and that of the side or right. */
constexpr std::uint32_t firstChannelCurve = 0xffffd27a, secondChannelCurve = 0xff8fcfff;

/** The spectrum analyser behind the curves: the output a muted slate fill under a slightly
    brighter edge, the input a thin light-grey line; quiet enough that curves and handles lead. */
constexpr std::uint32_t analyserFill = 0x4d5a6578, analyserEdge = 0x8c8a97ab, analyserInput = 0x99c8cace;
} // namespace PanelLayout
