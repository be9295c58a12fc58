// The factory presets as VST3 hosts find them: one .vstpreset per preset, whose component state
// the built bundle takes and saves back with exactly the presets' values.

#include "FactoryPresets.h"
#include "Vst3TestHost.h"

#include <fstream>
#include <iterator>
#include <map>

using namespace VorlaHostTest;

namespace
{
using Bytes = std::vector<char>;

std::uint64_t littleEndian (const Bytes& bytes, size_t offset, size_t width)
{
    std::uint64_t v = 0;

    for (size_t i = 0; i < width; ++i)
        v |= static_cast<std::uint64_t> (static_cast<std::uint8_t> (bytes[offset + i])) << (8 * i);

    return v;
}

/** The chunk `id` of a .vstpreset file image, as its chunk list places it; empty when absent. */
Bytes chunkOf (const Bytes& file, const char* id)
{
    if (file.size() < 48 || std::string (file.data(), 4) != "VST3")
        return {};

    const auto list = static_cast<size_t> (littleEndian (file, 40, 8));

    if (list + 12 > file.size() || std::string (file.data() + list, 4) != "List")
        return {};

    const auto count = static_cast<size_t> (littleEndian (file, list + 4, 4));

    for (size_t i = 0; i < count && list + 8 + (i + 1) * 20 <= file.size(); ++i)
    {
        const auto entry = list + 8 + i * 20;
        const auto offset = static_cast<size_t> (littleEndian (file, entry + 4, 8));
        const auto size = static_cast<size_t> (littleEndian (file, entry + 12, 8));

        if (std::string (file.data() + entry, 4) == id && offset + size <= file.size())
            return Bytes (file.begin() + static_cast<long> (offset), file.begin() + static_cast<long> (offset + size));
    }

    return {};
}

/** The plain values a saved state holds, by parameter ID. */
std::map<std::string, double> valuesIn (const Bytes& state)
{
    std::map<std::string, double> values;
    const std::string text (state.begin(), state.end());
    const std::string tag = "<PARAM id=\"";

    for (auto at = text.find (tag); at != std::string::npos; at = text.find (tag, at + 1))
    {
        const auto idStart = at + tag.size();
        const auto idEnd = text.find ('"', idStart);
        const auto valueStart = text.find ("value=\"", idEnd) + 7;
        values[text.substr (idStart, idEnd - idStart)] = std::stod (text.substr (valueStart));
    }

    return values;
}
} // namespace

TEST (FactoryPresets, EachVstpresetGivesThePresetsValuesThroughTheBundle)
{
    std::map<std::string, double> defaults;

    for (const auto& preset : FactoryPresets::all())
    {
        SCOPED_TRACE (preset.name);
        std::ifstream in (nativePath (std::string (VORLA_VST3_PRESETS_DIR) + "/" + preset.name + ".vstpreset"),
                          std::ios::binary);
        ASSERT_TRUE (in.good());
        const Bytes file ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());

        const auto component = chunkOf (file, "Comp");
        ASSERT_FALSE (component.empty());

        Instance instance;
        ASSERT_EQ (instance.restore (component), kResultOk);
        const auto values = valuesIn (instance.state());
        ASSERT_EQ (values.size(), 30u);

        // "Flat" comes first and is the defaults; every other preset differs from them only where
        // its table says.
        if (defaults.empty())
        {
            ASSERT_TRUE (preset.values.empty());
            defaults = values;
        }

        auto expected = defaults;

        for (const auto& value : preset.values)
            expected[value.id] = value.plain;

        for (const auto& [id, plain] : expected)
            EXPECT_NEAR (values.at (id), plain, 1.0e-4 * std::max (1.0, std::abs (plain))) << id;
    }
}
