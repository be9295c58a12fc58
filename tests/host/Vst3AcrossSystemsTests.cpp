// A project moves between systems: what the bundle saves and how it sounds must not depend on the
// system or processor it runs on. The committed files were written by the Linux x86-64 build
// (VORLA_WRITE_SYSTEM_FIXTURES=1 writes them again); the same test on every other build compares.

#include "Vst3Player.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

using namespace VorlaHostTest;

namespace
{
using Bytes = std::vector<char>;

Bytes readFile (const std::string& path)
{
    std::ifstream in (nativePath (path), std::ios::binary);
    return Bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
}

void writeFile (const std::string& path, const Bytes& bytes)
{
    std::ofstream out (nativePath (path), std::ios::binary);
    out.write (bytes.data(), static_cast<std::streamsize> (bytes.size()));
}

bool writingFixtures()
{
    const char* write = std::getenv ("VORLA_WRITE_SYSTEM_FIXTURES");
    return write != nullptr && std::string (write) == "1";
}

/** Noise through the restored setting in blocks of many sizes, left then right, as raw floats. */
Bytes renderWith (const Bytes& state)
{
    constexpr int length = 4096;
    Player player;
    EXPECT_EQ (player.instance.restore (state), kResultOk);
    player.setActive (true);

    std::uint32_t seed = 12345;
    const auto noise = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float> (seed >> 8) / 16777216.0f - 0.5f;
    };

    const int blocks[] = { 512, 100, 1, 31, 32, 33, 2048, 1000, 7, 64, 128 };
    std::vector<float> out (2 * length);

    for (int start = 0, b = 0; start < length; ++b)
    {
        const int n = std::min (blocks[static_cast<size_t> (b) % std::size (blocks)], length - start);
        std::vector<float> left (static_cast<size_t> (n)), right (static_cast<size_t> (n));

        for (int i = 0; i < n; ++i)
        {
            left[static_cast<size_t> (i)] = noise();
            right[static_cast<size_t> (i)] = noise();
        }

        player.run (left, right);
        std::copy (left.begin(), left.end(), out.begin() + start);
        std::copy (right.begin(), right.end(), out.begin() + length + start);
        start += n;
    }

    const auto* bytes = reinterpret_cast<const char*> (out.data());
    return Bytes (bytes, bytes + out.size() * sizeof (float));
}
} // namespace

// A project saved on one system opens on another with every value as it was and saves the same
// bytes there, so it goes back unchanged; the same input through it gives the same samples.
TEST (Vst3AcrossSystems, AProjectSavesTheSameBytesAndSoundsTheSameSamplesOnEverySystem)
{
    ASSERT_NE (Instance().component, nullptr);
    const std::string states = VORLA_HOST_STATES_DIR, fixtures = VORLA_SYSTEM_FIXTURES_DIR;

    for (const char* name : { "defaults", "working", "extremes" })
    {
        SCOPED_TRACE (name);
        const auto project = readFile (states + "/" + name + "-1.0.0.vstate");
        ASSERT_FALSE (project.empty());

        Instance opened;
        ASSERT_EQ (opened.restore (project), kResultOk);
        const auto saved = opened.state();
        const auto render = renderWith (project);

        if (writingFixtures())
        {
            writeFile (fixtures + "/" + name + ".saved", saved);
            writeFile (fixtures + "/" + name + ".f32", render);
            continue;
        }

        EXPECT_EQ (saved, readFile (fixtures + "/" + name + ".saved"));

        // Compared as bytes: NaN, signed zeros and subnormals must travel unchanged too.
        const auto expected = readFile (fixtures + "/" + name + ".f32");
        ASSERT_EQ (render.size(), expected.size());
        const auto differing = std::mismatch (render.begin(), render.end(), expected.begin());
        EXPECT_TRUE (differing.first == render.end())
            << "the first differing sample is number " << (differing.first - render.begin()) / 4;
    }
}
