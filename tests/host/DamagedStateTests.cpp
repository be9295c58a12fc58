// Damaged saved states handed to the built bundle, as a host loading a truncated or corrupted
// project would: none may crash it, and none may restore part of a setting.

#include "Vst3TestHost.h"

#include <fstream>
#include <functional>
#include <iterator>

using namespace VorlaHostTest;

namespace
{
using Bytes = std::vector<char>;

std::uint32_t littleEndian32 (const Bytes& bytes, size_t offset)
{
    std::uint32_t v = 0;

    for (size_t i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t> (static_cast<std::uint8_t> (bytes[offset + i])) << (8 * i);

    return v;
}

/** A ".vstpreset" file image holding `component` as its one component chunk. */
Bytes presetFile (const Bytes& component)
{
    Bytes file (48, 0);
    std::memcpy (file.data(), "VST3", 4);
    putLittleEndian (file, 4, 1, 4);
    std::memset (file.data() + 8, '0', 32);
    file.insert (file.end(), component.begin(), component.end());

    const auto listOffset = file.size();
    putLittleEndian (file, 40, listOffset, 8);
    file.insert (file.end(), { 'L', 'i', 's', 't', 0, 0, 0, 0 });
    putLittleEndian (file, listOffset + 4, 1, 4);
    file.insert (file.end(), { 'C', 'o', 'm', 'p' });
    file.resize (file.size() + 16);
    putLittleEndian (file, listOffset + 12, 48, 8);
    putLittleEndian (file, listOffset + 20, component.size(), 8);
    return file;
}

struct Damage
{
    std::string name;
    Bytes bytes;
};

/** The saved state damaged every way a disk, a transfer or a host's project format can. */
std::vector<Damage> damagedCopiesOf (const Bytes& saved)
{
    std::vector<Damage> damages;

    for (size_t length = 0; length < saved.size(); ++length)
        damages.push_back (
            { "cut to " + std::to_string (length) + " bytes", Bytes (saved.begin(), saved.begin() + length) });

    const auto xmlLength = littleEndian32 (saved, 180);
    const auto privateSizeOffset = saved.size() - 15 - 8;

    struct Field
    {
        const char* name;
        size_t offset;
        size_t width;
        bool bigEndian;
    };

    const Field fields[] = {
        { "envelope magic VstW", 0, 4, true },
        { "envelope header size", 4, 4, true },
        { "bank magic CcnK", 16, 4, true },
        { "bank byte size", 20, 4, true },
        { "bank magic FBCh", 24, 4, true },
        { "bank chunk size", 172, 4, true },
        { "processor magic", 176, 4, false },
        { "processor XML length", 180, 4, false },
        { "private data size", privateSizeOffset, 8, false },
        { "private data magic", saved.size() - 15, 4, false },
    };

    for (const auto& field : fields)
    {
        for (const std::uint32_t value : { 0u, 1u, 0xffffffffu, 0x7fffffffu, 0x80000000u })
        {
            auto bytes = saved;

            if (field.bigEndian)
                putBigEndian (bytes, field.offset, value);
            else
                putLittleEndian (bytes, field.offset, value == 0xffffffffu && field.width == 8 ? ~0ull : value,
                                 field.width);

            damages.push_back ({ std::string (field.name) + " = " + std::to_string (value), bytes });
        }
    }

    for (const auto delta : { -100, -1, 1, 100 })
    {
        auto bytes = saved;
        putLittleEndian (bytes, 180, static_cast<std::uint32_t> (static_cast<int> (xmlLength) + delta), 4);
        damages.push_back ({ "XML length off by " + std::to_string (delta), bytes });
    }

    // A preset file whose chunk list or component chunk points outside it.
    const auto preset = presetFile (saved);
    const auto listOffset = preset.size() - 28;

    const std::pair<const char*, std::function<void (Bytes&)>> presetDamages[] = {
        { "preset list offset past the end",
          [] (Bytes& b)
          {
              putLittleEndian (b, 40, b.size(), 8);
          } },
        { "preset list offset negative",
          [] (Bytes& b)
          {
              putLittleEndian (b, 40, ~0ull, 8);
          } },
        { "preset list offset inside the header",
          [] (Bytes& b)
          {
              putLittleEndian (b, 40, 4, 8);
          } },
        { "preset entry count huge",
          [=] (Bytes& b)
          {
              putLittleEndian (b, listOffset + 4, 0x7fffffff, 4);
          } },
        { "preset entry count negative",
          [=] (Bytes& b)
          {
              putLittleEndian (b, listOffset + 4, 0x80000000u, 4);
          } },
        { "preset chunk offset past the end",
          [=] (Bytes& b)
          {
              putLittleEndian (b, listOffset + 12, b.size(), 8);
          } },
        { "preset chunk offset negative",
          [=] (Bytes& b)
          {
              putLittleEndian (b, listOffset + 12, ~0ull, 8);
          } },
        { "preset chunk size past the end",
          [=] (Bytes& b)
          {
              putLittleEndian (b, listOffset + 20, b.size(), 8);
          } },
        { "preset chunk end overflowing",
          [=] (Bytes& b)
          {
              putLittleEndian (b, listOffset + 20, 0x7fffffffffffffffull, 8);
          } },
        { "preset cut inside its list",
          [=] (Bytes& b)
          {
              b.resize (listOffset + 10);
          } },
    };

    for (const auto& [name, damage] : presetDamages)
    {
        auto bytes = preset;
        damage (bytes);
        damages.push_back ({ name, bytes });
    }

    return damages;
}

/** Writes the private-data tree's binary layout (ValueTree::writeToStream's) field by field, so
    that any count in it can be given any value. */
struct TreeBytes
{
    TreeBytes& string (const std::string& s)
    {
        bytes.insert (bytes.end(), s.begin(), s.end());
        bytes.push_back (0);
        return *this;
    }

    /** OutputStream::writeCompressedInt's form: a size byte (top bit for negative), then the bytes. */
    TreeBytes& count (std::int64_t value)
    {
        auto magnitude = static_cast<std::uint32_t> (value < 0 ? -value : value);
        Bytes digits;

        for (; magnitude != 0; magnitude >>= 8)
            digits.push_back (static_cast<char> (magnitude & 0xff));

        bytes.push_back (static_cast<char> (digits.size() | (value < 0 ? 0x80 : 0)));
        bytes.insert (bytes.end(), digits.begin(), digits.end());
        return *this;
    }

    TreeBytes& raw (Bytes more)
    {
        bytes.insert (bytes.end(), more.begin(), more.end());
        return *this;
    }

    /** A property "Bypass" holding true, as the wrapper writes it. */
    TreeBytes& bypass() { return string ("Bypass").count (1).raw ({ 2 }); }

    Bytes bytes;
};

/** `saved` with its private-data tree replaced by `tree`, every size field around it agreeing. */
Bytes withPrivateData (const Bytes& saved, const Bytes& tree)
{
    const auto suffix = std::string ("JUCEPrivateData");
    const auto oldSize = saved.size() - suffix.size() - 8;
    std::uint64_t oldTreeSize = 0;
    std::memcpy (&oldTreeSize, saved.data() + oldSize, 8);

    Bytes bytes (saved.begin(), saved.begin() + static_cast<std::ptrdiff_t> (oldSize - oldTreeSize));
    bytes.insert (bytes.end(), tree.begin(), tree.end());
    bytes.resize (bytes.size() + 8);
    putLittleEndian (bytes, bytes.size() - 8, tree.size(), 8);
    bytes.insert (bytes.end(), suffix.begin(), suffix.end());

    // The bank's byte size and chunk size count everything after them.
    putBigEndian (bytes, 20, static_cast<std::uint32_t> (bytes.size() - 24));
    putBigEndian (bytes, 172, static_cast<std::uint32_t> (bytes.size() - 176));
    return bytes;
}

/** A setting that differs from the defaults in every part of the state: bands, cut filters, bypass. */
Bytes savedSetting()
{
    Instance source;
    source.controller->setParamNormalized (parameterIdOf ("Gain_LoMid"), 0.8);
    source.controller->setParamNormalized (parameterIdOf ("Band_LoMid"), 1.0);
    source.controller->setParamNormalized (parameterIdOf ("Freq_HP"), 0.3);
    source.controller->setParamNormalized (parameterIdOf ("Order_LP"), 0.6);
    source.controller->setParamNormalized (bypassId, 1.0);
    return source.state();
}
} // namespace

TEST (DamagedState, NeverCrashesAndRestoresEitherNothingOrTheWholeSetting)
{
    const auto saved = savedSetting();
    const auto damages = damagedCopiesOf (saved);

    Instance target;
    ASSERT_NE (target.component, nullptr);
    const auto before = target.state();
    ASSERT_NE (before, saved);

    for (const bool streamTellsSize : { false, true })
    {
        SCOPED_TRACE (streamTellsSize ? "stream tells its size" : "stream of unknown size");

        for (const auto& damage : damages)
        {
            ASSERT_EQ (target.restore (before, streamTellsSize), kResultOk);
            const auto result = target.restore (damage.bytes, streamTellsSize);

            // The state a save returns holds every parameter, the editor size and the bypass.
            const auto after = target.state();
            EXPECT_TRUE (after == before || after == saved) << damage.name;

            // A state the checks refuse is reported to the host as not loaded.
            if (after == before)
                EXPECT_EQ (result, kResultFalse) << damage.name;
        }

        ASSERT_EQ (target.restore (saved, streamTellsSize), kResultOk);
        EXPECT_EQ (target.state(), saved);
    }
}

TEST (DamagedState, EveryFormThatLoadedBeforeStillLoads)
{
    const auto saved = savedSetting();
    const auto chunkSize = bigEndian (saved, 172);
    const Bytes processorBlob (saved.begin() + 176, saved.begin() + 176 + 9 + littleEndian32 (saved, 180));

    const std::vector<Damage> forms = {
        { "the envelope a save writes", saved },
        { "a bank record without the VstW header", Bytes (saved.begin() + 16, saved.end()) },
        { "a preset file", presetFile (saved) },
        { "the envelope followed by padding",
          [&]
          {
              auto b = saved;
              b.resize (b.size() + 64);
              return b;
          }() },
        { "the chunk of a bank record from a VST2 build",
          [&]
          {
              Bytes b (saved.begin(), saved.begin() + 176);
              putBigEndian (b, 172, static_cast<std::uint32_t> (processorBlob.size()));
              b.insert (b.end(), processorBlob.begin(), processorBlob.end());
              return b;
          }() },
    };
    ASSERT_EQ (chunkSize, saved.size() - 176);

    for (const bool streamTellsSize : { false, true })
    {
        for (const auto& form : forms)
        {
            Instance target;
            EXPECT_EQ (target.restore (form.bytes, streamTellsSize), kResultOk) << form.name;
            EXPECT_NEAR (target.valueOf ("Gain_LoMid"), 0.8, 1e-6) << form.name;
            EXPECT_NEAR (target.valueOf ("Order_LP"), 0.6, 1e-6) << form.name;
        }
    }

    // A bare processor state takes the parameters and leaves the bypass as it was.
    Instance bare;
    EXPECT_EQ (bare.restore (processorBlob), kResultOk);
    EXPECT_NEAR (bare.valueOf ("Gain_LoMid"), 0.8, 1e-6);
    EXPECT_EQ (bare.controller->getParamNormalized (bypassId), 0.0);
}

// JUCE's tree reader trusts every count inside the private data: a count of 2^31 - 1 over a few
// bytes kept a host busy for minutes. Each count, size and string is checked before it reads.
TEST (DamagedState, RefusesPrivateDataWhoseCountsOrSizesExceedItsBytes)
{
    const auto saved = savedSetting();
    const auto type = []
    {
        return TreeBytes().string ("JUCEPrivateData");
    };
    const auto deep = [&] (int depth)
    {
        auto tree = type().count (1).bypass().count (1);

        for (int i = 1; i < depth; ++i)
            tree.string ("a").count (0).count (1);

        return tree.string ("a").count (0).count (0);
    };

    struct Case
    {
        const char* what;
        TreeBytes tree;
    };

    const Case cases[] = {
        { "property count 2^31 - 1", type().count (0x7fffffff).bypass().count (0) },
        { "property count negative", type().count (-1).bypass().count (0) },
        { "child count 2^31 - 1", type().count (1).bypass().count (0x7fffffff) },
        { "child count negative", type().count (1).bypass().count (-5) },
        { "value size 2^31 - 1", type().count (1).string ("Bypass").count (0x7fffffff).raw ({ 2 }).count (0) },
        { "binary value size past the end",
          type().count (1).bypass().string ("Blob").count (0x10000).raw ({ 8, 1, 2 }).count (0) },
        { "int value with a size of its own",
          type().count (1).bypass().string ("n").count (9).raw ({ 1, 0, 0, 0, 0, 0, 0, 0, 0 }).count (0) },
        { "array count 2^31 - 1",
          type().count (1).bypass().string ("list").count (6).raw ({ 7 }).count (0x7fffffff).count (0) },
        { "a count wider than four bytes", type().count (1).bypass().raw ({ 5, 1, 0, 0, 0, 0 }) },
        { "a property without a name", type().count (2).bypass().string ("").count (1).raw ({ 3 }).count (0) },
        { "type without an end", TreeBytes().raw ({ 'J', 'U', 'C', 'E' }) },
        { "children nested 100000 deep", deep (100000) },
    };

    Instance target;
    ASSERT_NE (target.component, nullptr);
    const auto before = target.state();

    for (const auto& c : cases)
    {
        ASSERT_EQ (target.restore (before), kResultOk);
        EXPECT_EQ (target.restore (withPrivateData (saved, c.tree.bytes)), kResultFalse) << c.what;
        EXPECT_EQ (target.state(), before) << c.what;
    }

    // Within the bounds, what JUCE would read still loads: more properties, values and children.
    const Case readable[] = {
        { "as the wrapper writes it", type().count (1).bypass().count (0) },
        { "with more values", type()
                                  .count (4)
                                  .bypass()
                                  .string ("s")
                                  .count (3)
                                  .raw ({ 5, 'h', 'i' })
                                  .string ("l")
                                  .count (9)
                                  .raw ({ 7 })
                                  .count (2)
                                  .count (1)
                                  .raw ({ 2 })
                                  .count (1)
                                  .raw ({ 3 })
                                  .string ("d")
                                  .count (9)
                                  .raw ({ 4, 0, 0, 0, 0, 0, 0, 0, 0 })
                                  .count (0) },
        { "with children nested eight deep", deep (8) },
    };

    for (const auto& c : readable)
    {
        Instance fresh;
        EXPECT_EQ (fresh.restore (withPrivateData (saved, c.tree.bytes)), kResultOk) << c.what;
        EXPECT_EQ (fresh.controller->getParamNormalized (bypassId), 1.0) << c.what;
        EXPECT_NEAR (fresh.valueOf ("Gain_LoMid"), 0.8, 1e-6) << c.what;
    }
}

TEST (DamagedState, RefusesAStateThatOnceHungTheHost)
{
    std::ifstream file (nativePath (VORLA_WRAPPER_CORPUS_DIR "/state-hang-1201.bin"), std::ios::binary);
    const Bytes bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    ASSERT_EQ (bytes.size(), 1201u);

    Instance target;
    const auto before = target.state();

    for (const bool streamTellsSize : { false, true })
    {
        EXPECT_EQ (target.restore (bytes, streamTellsSize), kResultFalse);
        EXPECT_EQ (target.state(), before);
    }
}

// A preset holds one component state; one that lists it many times would restore it as often,
// a cost far beyond the file's size.
TEST (DamagedState, RefusesAPresetThatListsItsComponentStateTwice)
{
    auto preset = presetFile (savedSetting());
    const Bytes entry (preset.end() - 20, preset.end());
    preset.insert (preset.end(), entry.begin(), entry.end());
    putLittleEndian (preset, preset.size() - 44, 2, 4);

    Instance target;
    const auto before = target.state();
    EXPECT_EQ (target.restore (preset), kResultFalse);
    EXPECT_EQ (target.state(), before);
}
