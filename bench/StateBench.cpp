// Saved states handed to the built bundle's IComponent::setState, as a host opening a project
// does: the plug-in's own state (BM_Baseline_OwnState, the yardstick) against damaged and hostile
// ones of up to 1 MB. Every row must stay far below a host's patience: 20 ms at 1 MB.

#include "../tests/host/Vst3TestHost.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

using namespace VorlaHostTest;

namespace
{
using Bytes = std::vector<char>;
constexpr size_t megabyte = 1 << 20;

Instance& plugin()
{
    static Instance instance;
    return instance;
}

/** The envelope a save writes, with `xml` as the processor's text and `privateTree` after it. */
Bytes envelope (const std::string& xml, const Bytes& privateTree)
{
    auto bytes = plugin().state();
    bytes.resize (176);

    Bytes blob (8);
    putLittleEndian (blob, 0, 0x21324356, 4);
    putLittleEndian (blob, 4, xml.size(), 4);
    blob.insert (blob.end(), xml.begin(), xml.end());
    blob.push_back (0);

    bytes.insert (bytes.end(), blob.begin(), blob.end());
    bytes.resize (bytes.size() + 8);
    bytes.insert (bytes.end(), privateTree.begin(), privateTree.end());
    bytes.resize (bytes.size() + 8);
    putLittleEndian (bytes, bytes.size() - 8, privateTree.size(), 8);
    const std::string suffix ("JUCEPrivateData");
    bytes.insert (bytes.end(), suffix.begin(), suffix.end());
    putBigEndian (bytes, 20, static_cast<std::uint32_t> (bytes.size() - 24));
    putBigEndian (bytes, 172, static_cast<std::uint32_t> (bytes.size() - 176));
    return bytes;
}

/** The private-data tree: the bypass property and then `moreProperties`, `numMore` of them. */
Bytes bypassTree (const std::string& moreProperties = {}, std::uint32_t numMore = 0)
{
    std::string tree ("JUCEPrivateData");
    tree += '\0';
    tree += static_cast<char> (4); // the property count, as writeCompressedInt writes it
    const auto numProperties = 1 + numMore;
    tree.append (reinterpret_cast<const char*> (&numProperties), 4);
    tree += std::string ("Bypass\0\1\1\2", 10);
    tree += moreProperties;
    tree += '\0';
    return Bytes (tree.begin(), tree.end());
}

std::string ownXml()
{
    const auto saved = plugin().state();
    std::uint32_t length = 0;

    for (size_t i = 0; i < 4; ++i)
        length |= static_cast<std::uint32_t> (static_cast<std::uint8_t> (saved[180 + i])) << (8 * i);

    return std::string (saved.begin() + 184, saved.begin() + 184 + length);
}

/** The plug-in's XML with `element (i)` appended inside the root until it holds about 1 MB. */
std::string megabyteOf (const std::function<std::string (int)>& element)
{
    auto xml = ownXml();
    const auto close = xml.rfind ("</VORLA>");
    std::string body;

    for (int i = 0; body.size() < megabyte; ++i)
        body += element (i);

    return xml.substr (0, close) + body + "</VORLA>";
}

void restore (benchmark::State& state, const Bytes& bytes, tresult expected = kResultFalse)
{
    auto& instance = plugin();
    const auto own = instance.state();

    for (auto _ : state)
    {
        MemoryStream stream (bytes, true);

        if (instance.component->setState (&stream) != expected)
        {
            state.SkipWithError (expected == kResultOk ? "refused a state it should load" : "loaded a damaged state");
            break;
        }

        state.PauseTiming();
        MemoryStream back (own, true);
        instance.component->setState (&back);
        state.ResumeTiming();
    }

    state.SetBytesProcessed (static_cast<std::int64_t> (state.iterations() * bytes.size()));
    state.counters["bytes"] = static_cast<double> (bytes.size());
}

void BM_Baseline_OwnState (benchmark::State& state)
{
    restore (state, plugin().state(), kResultOk);
}

// As large as a state the plug-in loads can be: elements and attributes at their bounds, every
// name distinct, the values long.
void BM_MegabyteLoadedAtTheBounds (benchmark::State& state)
{
    const std::string value (megabyte / 960, 'v');
    restore (state,
             envelope (megabyteOf (
                           [&] (int i)
                           {
                               return "<t" + std::to_string (i) + " n" + std::to_string (2 * i) + "=\"" + value +
                                      "\" n" + std::to_string (2 * i + 1) + "=\"" + value + "\"/>";
                           }),
                       bypassTree()),
             kResultOk);
}

void BM_RegressionHang1201 (benchmark::State& state)
{
    std::ifstream file (VORLA_FUZZ_CORPUS_DIR "/wrapper_state/state-hang-1201.bin", std::ios::binary);
    restore (state, Bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>()));
}

void BM_MegabyteOfParamChildren (benchmark::State& state)
{
    restore (state, envelope (megabyteOf ([] (int i)
                                          { return "<PARAM id=\"Extra" + std::to_string (i) + "\" value=\"1\"/>"; }),
                              bypassTree()));
}

void BM_MegabyteOfDistinctAttributeNames (benchmark::State& state)
{
    restore (state, envelope (megabyteOf (
                                  [] (int i)
                                  {
                                      std::string e ("<e");
                                      for (int a = 0; a < 60; ++a)
                                          e += " n" + std::to_string (i * 60 + a) + "=\"\"";
                                      return e + "/>";
                                  }),
                              bypassTree()));
}

void BM_MegabyteOfDistinctElementNames (benchmark::State& state)
{
    restore (state, envelope (megabyteOf ([] (int i) { return "<t" + std::to_string (i) + "/>"; }), bypassTree()));
}

void BM_MegabyteDeep (benchmark::State& state)
{
    std::string open, close;

    while (open.size() < megabyte / 2)
    {
        open += "<a>";
        close += "</a>";
    }

    restore (state, envelope ("<VORLA guisize=\"1\">" + open + close + "</VORLA>", bypassTree()));
}

void BM_MegabyteAttributeValue (benchmark::State& state)
{
    restore (state, envelope ("<VORLA guisize=\"1\" note=\"" + std::string (megabyte, 'x') + "\"/>", bypassTree()),
             kResultOk);
}

void BM_MegabyteOfPrivateProperties (benchmark::State& state)
{
    std::string more;
    std::uint32_t n = 0;

    for (; more.size() < megabyte; ++n)
        more += "p" + std::to_string (n) + std::string ("\0\1\1\3", 4);

    restore (state, envelope (ownXml(), bypassTree (more, n)));
}

/** The fuzzers' seed corpus and 10,000 copies of the plug-in's own state damaged at random: bytes
    flipped, a field set to an extreme count, cut short, or a piece repeated. */
std::vector<Bytes> damagedStates()
{
    std::vector<Bytes> states;

    for (const auto* dir : { VORLA_FUZZ_CORPUS_DIR "/wrapper_state", VORLA_FUZZ_CORPUS_DIR "/processor_state" })
        for (const auto& entry : std::filesystem::directory_iterator (dir))
        {
            std::ifstream file (entry.path(), std::ios::binary);
            states.emplace_back ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
        }

    const auto own = plugin().state();
    std::mt19937 random (18);
    const auto at = [&] (size_t size)
    {
        return std::uniform_int_distribution<size_t> (0, size - 1) (random);
    };

    for (int i = 0; i < 10000; ++i)
    {
        auto bytes = own;

        switch (i % 4)
        {
            case 0:
                for (int n = 1 + i % 8; --n >= 0;)
                    bytes[at (bytes.size())] = static_cast<char> (random());
                break;
            case 1:
            {
                const std::uint32_t extremes[] = { 0, 1, 0x7fffffff, 0xffffffff, 0x80000000 };
                const auto offset = at (bytes.size() - 4);
                putLittleEndian (bytes, offset, extremes[random() % 5], 4);
                break;
            }
            case 2: bytes.resize (at (bytes.size())); break;
            default:
            {
                const auto from = at (bytes.size());
                const auto length = std::min<size_t> (at (64) + 1, bytes.size() - from);
                const Bytes piece (bytes.begin() + static_cast<std::ptrdiff_t> (from),
                                   bytes.begin() + static_cast<std::ptrdiff_t> (from + length));
                bytes.insert (bytes.begin() + static_cast<std::ptrdiff_t> (at (bytes.size())), piece.begin(),
                              piece.end());
            }
        }

        states.push_back (std::move (bytes));
    }

    return states;
}

// Time per state, and the slowest single restore of all (counter "slowest_us").
void BM_CorpusAndTenThousandDamaged (benchmark::State& state)
{
    static const auto states = damagedStates();
    auto& instance = plugin();
    const auto own = instance.state();
    double slowest = 0.0;

    for (auto _ : state)
    {
        for (const auto& bytes : states)
        {
            MemoryStream stream (bytes, bytes.size() % 2 == 0);
            const auto start = std::chrono::steady_clock::now();
            instance.component->setState (&stream);
            slowest = std::max (
                slowest, std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count());

            state.PauseTiming();
            MemoryStream back (own, true);
            instance.component->setState (&back);
            state.ResumeTiming();
        }
    }

    state.SetItemsProcessed (static_cast<std::int64_t> (state.iterations() * states.size()));
    state.counters["slowest_us"] = slowest;
}
} // namespace

BENCHMARK (BM_Baseline_OwnState)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_MegabyteLoadedAtTheBounds)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_RegressionHang1201)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_MegabyteOfParamChildren)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_MegabyteOfDistinctAttributeNames)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_MegabyteOfDistinctElementNames)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_MegabyteDeep)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_MegabyteAttributeValue)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_MegabyteOfPrivateProperties)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_CorpusAndTenThousandDamaged)->Unit (benchmark::kMillisecond)->Iterations (1);
