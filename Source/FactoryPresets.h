#pragma once

#include <string>
#include <vector>

/** The factory presets: the one table of their values. Every format's presets are written from
    it (LV2 presets in the bundle, VST3 .vstpreset files, vorla-render's --preset).

    A preset names only what differs from the defaults; every other parameter takes its default.
    Values are plain parameter values, as a saved state and the LV2 ports hold them: hertz, Q,
    dB, 0 or 1 for a switch, the slope's step (0 for 6 dB/oct up to 7 for 48 dB/oct) and the
    placement's choice (0 "Stereo" to 4 "Right").
*/
namespace FactoryPresets
{
struct Value
{
    std::string id;
    float plain;
};

struct Preset
{
    /** Shown in hosts' preset menus; also the .vstpreset's file name. */
    std::string name;
    std::vector<Value> values;
};

/** Every preset, "Flat" (the defaults) first. */
const std::vector<Preset>& all();

/** The preset of that name, ignoring case; nullptr when there is none. */
const Preset* find (const std::string& name);

/** A name as the tail of a URI or a file name: "Vocal Presence and Air" is
    "vocal-presence-and-air". */
std::string slug (const std::string& name);

/** A value as vorla-render's --set takes it: "on"/"off" for a switch, dB/oct for a slope, the
    choice's name for a placement ("side"). */
std::string settingText (const Value& value);
} // namespace FactoryPresets
