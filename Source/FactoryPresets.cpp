#include "FactoryPresets.h"
#include "ParameterIds.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <locale>
#include <sstream>

namespace FactoryPresets
{
namespace
{
using Values = std::vector<Value>;

float slopeStep (int dbPerOctave)
{
    return static_cast<float> (dbPerOctave / 6 - 1);
}

using namespace ParameterIds;

Values highPass (float hz, int dbPerOctave)
{
    return { { id (hpEnabled), 1.0f }, { id (hpFreq), hz }, { id (hpOrder), slopeStep (dbPerOctave) } };
}

Values lowPass (float hz, int dbPerOctave)
{
    return { { id (lpEnabled), 1.0f }, { id (lpFreq), hz }, { id (lpOrder), slopeStep (dbPerOctave) } };
}

int bandIndex (std::string_view name)
{
    const auto* found = std::find (std::begin (bandNames), std::end (bandNames), name);
    return static_cast<int> (found - std::begin (bandNames));
}

Values band (int b, float hz, float q, float db)
{
    return {
        { id (bandEnabled (b)), 1.0f }, { id (bandFreq (b)), hz }, { id (bandQ (b)), q }, { id (bandGain (b)), db }
    };
}

/** A bell on a band: "Low", "LoMid", "HiMid" or "High". */
Values bell (std::string_view name, float hz, float q, float db)
{
    const int b = bandIndex (name);
    auto values = band (b, hz, q, db);

    // The outer bands are shelves unless told otherwise ("LoShelf" on makes the low band a bell).
    if (b == 0)
        values.push_back ({ id (loShelf), 1.0f });

    return values;
}

Values lowShelf (float hz, float db)
{
    auto values = band (0, hz, 0.707f, db);
    values.push_back ({ id (loShelf), 0.0f });
    return values;
}

Values highShelf (float hz, float db)
{
    auto values = band (3, hz, 0.707f, db);
    values.push_back ({ id (hiShelf), 1.0f });
    return values;
}

Preset preset (std::string name, std::initializer_list<Values> parts)
{
    Preset p { std::move (name), {} };

    for (const auto& part : parts)
        p.values.insert (p.values.end(), part.begin(), part.end());

    return p;
}

std::vector<Preset> makeAll()
{
    return {
        preset ("Flat", {}),
        // Subsonic energy no speaker plays eats headroom and pumps compressors.
        preset ("Rumble Cut", { highPass (30.0f, 24) }),
        // Clear the boxiness a close microphone adds, lift diction and give the top some air.
        preset ("Vocal Presence and Air", { highPass (90.0f, 18), bell ("LoMid", 300.0f, 1.0f, -2.0f),
                                            bell ("HiMid", 3200.0f, 1.0f, 2.5f), highShelf (10000.0f, 3.0f) }),
        // The thump at 60 Hz up, the cardboard around 350 Hz out, the beater's click up.
        preset ("Kick Weight and Click", { highPass (30.0f, 24), bell ("Low", 60.0f, 1.2f, 4.0f),
                                           bell ("LoMid", 350.0f, 1.4f, -5.0f), bell ("HiMid", 3500.0f, 1.5f, 4.0f) }),
        // Below the fundamental out, mud out, the growl that lets a bass read on small speakers up.
        preset ("Bass Tightening", { highPass (35.0f, 24), bell ("Low", 80.0f, 1.0f, 2.0f),
                                     bell ("LoMid", 250.0f, 1.2f, -3.0f), bell ("HiMid", 1200.0f, 1.2f, 2.0f) }),
        // The body's boom near 200 Hz tamed, the strings' sparkle lifted.
        preset ("Acoustic Guitar De-boom",
                { highPass (80.0f, 12), bell ("LoMid", 200.0f, 1.5f, -4.0f), highShelf (12000.0f, 2.0f) }),
        // The low-mid build-up of many tracks together, broad and moderate.
        preset ("De-mud", { highPass (25.0f, 12), bell ("LoMid", 300.0f, 1.0f, -3.0f) }),
        // Overheads and hi-hats: narrow cuts on the harsh band and the sizzle, the kit below kept.
        preset ("Harsh Cymbals", { bell ("HiMid", 3800.0f, 2.5f, -5.0f), bell ("High", 8000.0f, 2.0f, -3.0f) }),
        // Body up, the boxy ring out, the crack up.
        preset ("Snare Body and Crack", { highPass (80.0f, 12), bell ("Low", 200.0f, 1.4f, 3.0f),
                                          bell ("LoMid", 600.0f, 2.0f, -3.0f), bell ("HiMid", 5000.0f, 1.0f, 3.0f) }),
        // The 300 Hz to 3.4 kHz band of a telephone line, with its honk.
        preset ("Telephone", { highPass (400.0f, 24), lowPass (3400.0f, 24), bell ("HiMid", 1500.0f, 1.0f, 4.0f) }),
        // A gentle lift at both ends, for the mix bus or a dull master.
        preset ("Mix Bus Smile", { lowShelf (90.0f, 1.5f), highShelf (12000.0f, 1.5f) }),
    };
}

std::string lower (std::string text)
{
    std::transform (text.begin(), text.end(), text.begin(),
                    [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
    return text;
}
} // namespace

const std::vector<Preset>& all()
{
    static const std::vector<Preset> presets = makeAll();
    return presets;
}

const Preset* find (const std::string& name)
{
    for (const auto& p : all())
        if (lower (p.name) == lower (name))
            return &p;

    return nullptr;
}

std::string slug (const std::string& name)
{
    std::string out;

    for (const char character : name)
    {
        // <cctype> takes an unsigned char's value: a byte above 127 as a char would be negative.
        const auto c = static_cast<unsigned char> (character);

        if (std::isalnum (c))
            out += static_cast<char> (std::tolower (c));
        else if (! out.empty() && out.back() != '-')
            out += '-';
    }

    while (! out.empty() && out.back() == '-')
        out.pop_back();

    return out;
}

std::string settingText (const Value& value)
{
    const int index = indexOf (value.id);

    if (isSwitch (index))
        return value.plain > 0.5f ? "on" : "off";

    if (isPlacement (index))
        return lower (placementNames[std::clamp (static_cast<int> (value.plain + 0.5f), 0, numPlacements - 1)]);

    if (isSlope (index))
        return std::to_string ((static_cast<int> (value.plain + 0.5f) + 1) * 6);

    std::ostringstream text;
    text.imbue (std::locale::classic());
    text.precision (6);
    text << value.plain;
    return text.str();
}
} // namespace FactoryPresets
