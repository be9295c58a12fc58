#pragma once

#include <string_view>

/** The 30 parameter IDs in the host's order: the one list the processor, the editor and the
    tools take them from. Every saved project and host automation lane names them, so they never
    change. Four per band ("Band_", "Freq_", "Q_", "Gain_" + band name), bands "Low" to "High",
    then the shape switches and the two cut filters; after those 24, where each band and cut
    filter works in the stereo picture ("Place_" + band name, "Place_HP", "Place_LP").
*/
namespace ParameterIds
{
inline constexpr int numBands = 4;
inline constexpr int numParameters = 30;

/** Band names in band-index order, the tail of each band's IDs. */
inline constexpr const char* bandNames[numBands] = { "Low", "LoMid", "HiMid", "High" };

/** Host index of a band's parameters. */
constexpr int bandEnabled (int band) noexcept
{
    return 4 * band;
}
constexpr int bandFreq (int band) noexcept
{
    return 4 * band + 1;
}
constexpr int bandQ (int band) noexcept
{
    return 4 * band + 2;
}
constexpr int bandGain (int band) noexcept
{
    return 4 * band + 3;
}

/** Host index of the shape switches and the cut filters' parameters. */
inline constexpr int loShelf = 16, hiShelf = 17;
inline constexpr int hpEnabled = 18, hpFreq = 19, hpOrder = 20;
inline constexpr int lpEnabled = 21, lpFreq = 22, lpOrder = 23;

/** Host index of each band's and cut filter's placement. */
constexpr int bandPlace (int band) noexcept
{
    return 24 + band;
}
inline constexpr int hpPlace = 28, lpPlace = 29;

/** A placement's choices, in the order of their values (0 to 4). */
inline constexpr int numPlacements = 5;
inline constexpr const char* placementNames[numPlacements] = { "Stereo", "Mid", "Side", "Left", "Right" };

/** Every ID, by host index. */
inline constexpr const char* ids[numParameters] = {
    "Band_Low",   "Freq_Low",    "Q_Low",       "Gain_Low",   "Band_LoMid", "Freq_LoMid", "Q_LoMid", "Gain_LoMid",
    "Band_HiMid", "Freq_HiMid",  "Q_HiMid",     "Gain_HiMid", "Band_High",  "Freq_High",  "Q_High",  "Gain_High",
    "LoShelf",    "HiShelf",     "Band_HP",     "Freq_HP",    "Order_HP",   "Band_LP",    "Freq_LP", "Order_LP",
    "Place_Low",  "Place_LoMid", "Place_HiMid", "Place_High", "Place_HP",   "Place_LP",
};

/** The ID at a host index. */
constexpr const char* id (int index) noexcept
{
    return ids[index];
}

/** The host index of an ID, or -1 for none. */
constexpr int indexOf (std::string_view name) noexcept
{
    for (int i = 0; i < numParameters; ++i)
        if (name == ids[i])
            return i;

    return -1;
}

/** On/off parameters: the band and cut-filter switches and the two shape switches. */
constexpr bool isSwitch (int index) noexcept
{
    return (index >= 0 && index < 16 && index % 4 == 0) || index == loShelf || index == hiShelf || index == hpEnabled ||
           index == lpEnabled;
}

/** The cut filters' slopes (0 to 7, 6 to 48 dB/oct). */
constexpr bool isSlope (int index) noexcept
{
    return index == hpOrder || index == lpOrder;
}

/** The placements (0 to 4, the choices of `placementNames`). */
constexpr bool isPlacement (int index) noexcept
{
    return index >= bandPlace (0) && index <= lpPlace;
}
} // namespace ParameterIds
