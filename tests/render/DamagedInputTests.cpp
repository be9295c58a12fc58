// vorla-render on damaged input files of the kinds real disks hold, and interrupted while it
// writes: it renders what a file holds and says so, or refuses it in one line, and never leaves a
// partial file behind.

#include "RenderTestHelpers.h"

#include <csignal>
#include <cstdint>
#include <limits>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace vorla::render_test;

namespace
{
void appendTag (juce::MemoryOutputStream& out, const char* tag)
{
    out.write (tag, 4);
}

/** A 16-bit mono WAV at 48 kHz whose RIFF and data sizes say what the caller says, holding
    `frames` frames, with an optional chunk before the data that claims `metadataSize` bytes. */
juce::MemoryBlock craftedWav (std::uint32_t riffSize, std::uint32_t dataSize, int frames,
                              std::uint32_t metadataSize = 0)
{
    juce::MemoryOutputStream out;
    appendTag (out, "RIFF");
    out.writeInt ((int) riffSize);
    appendTag (out, "WAVE");
    appendTag (out, "fmt ");
    out.writeInt (16);
    out.writeShort (1);     // PCM
    out.writeShort (1);     // channels
    out.writeInt (48000);   // rate
    out.writeInt (96000);   // bytes per second
    out.writeShort (2);     // bytes per frame
    out.writeShort (16);    // bits

    if (metadataSize > 0)
    {
        appendTag (out, "bext");
        out.writeInt ((int) metadataSize);
        out.writeRepeatedByte (0, 16);
    }

    appendTag (out, "data");
    out.writeInt ((int) dataSize);

    for (int i = 0; i < frames; ++i)
        out.writeShort ((short) (i * 37));

    return out.getMemoryBlock();
}

/** The file cut to its first `bytes` bytes. */
void truncate (const juce::File& file, juce::int64 bytes)
{
    juce::MemoryBlock data;
    ASSERT_TRUE (file.loadFileAsData (data));
    ASSERT_LT (bytes, (juce::int64) data.getSize());
    data.setSize ((size_t) bytes);
    ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
}

juce::int64 bytesIn (const juce::File& dir)
{
    juce::int64 total = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (dir, false, "*", juce::File::findFiles))
        total += entry.getFileSize();

    return total;
}
/** Sets a RIFF's or FORM's size to what follows its first eight bytes. */
void setContainerSize (juce::MemoryBlock& bytes, bool bigEndian)
{
    const auto size = static_cast<juce::uint32> (bytes.getSize() - 8);

    for (int i = 0; i < 4; ++i)
        bytes[(size_t) (4 + i)] = static_cast<char> ((size >> (bigEndian ? 24 - 8 * i : 8 * i)) & 0xff);
}

} // namespace

TEST (DamagedInput, IsRenderedAsFarAsTheFileHoldsOrRefusedInOneLineWithinMilliseconds)
{
    Scratch scratch;
    const auto noise = whiteNoise (96000, 5); // 2 s, stereo
    const auto file = [&] (const char* name)
    {
        return scratch / name;
    };
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;

    // A header whose audio runs 4 GB past its own 60-byte file, and a metadata chunk that claims
    // as much: sizes that cannot be true.
    file ("impossible.wav").replaceWithData (craftedWav (52, 0xfffffff0u, 8).getData(), 60);
    const auto metadata = craftedWav (76, 16, 8, 0xfffffff0u);
    file ("huge-metadata.wav").replaceWithData (metadata.getData(), metadata.getSize());

    // Recordings cut short in their audio: the container agrees with the data size, the file holds half.
    writeWav (file ("half.wav"), noise, 48000.0, 16);
    truncate (file ("half.wav"), file ("half.wav").getSize() - 96000 * 2);
    writeAudio (aiff, file ("half.aiff"), noise, 48000.0, 16);
    truncate (file ("half.aiff"), file ("half.aiff").getSize() - 96000 * 2);
    // A header whose data chunk claims a second, and nothing after it.
    const auto alone = craftedWav (36 + 96000, 96000, 0);
    file ("header-alone.wav").replaceWithData (alone.getData(), alone.getSize());

    // A FLAC with bytes flipped in a frame in its middle, and one cut short.
    writeAudio (flac, file ("flipped.flac"), noise, 48000.0, 16);
    {
        juce::MemoryBlock bytes;
        file ("flipped.flac").loadFileAsData (bytes);

        for (size_t i = bytes.getSize() / 2; i < bytes.getSize() / 2 + 16; ++i)
            bytes[i] = (char) (bytes[i] ^ 0x5a);

        file ("flipped.flac").replaceWithData (bytes.getData(), bytes.getSize());
    }
    writeAudio (flac, file ("cut.flac"), noise, 48000.0, 16);
    truncate (file ("cut.flac"), file ("cut.flac").getSize() * 6 / 10);

    // Float samples that are not numbers: a NaN, then a thousand Infs in the second channel.
    auto broken = noise;
    broken.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());

    for (int i = 1000; i < 2000; ++i)
        broken.setSample (1, i, std::numeric_limits<float>::infinity());

    writeWav (file ("not-numbers.wav"), broken, 48000.0, 32);
    file ("empty.wav").create();

    const auto inputBytes = bytesIn (scratch.dir);
    const int filesBefore = scratch.numFiles();

    struct Row
    {
        const char* input;
        const char* output;
        juce::AudioFormat* format; // to read a rendered output, or nullptr where the file is refused
        const char* message;
        int frames; // rendered, where it is rendered
    };

    const Row rows[] = {
        { "impossible.wav", "out.wav", nullptr, "impossible.wav: its header cannot be true: the audio data claims", 0 },
        { "huge-metadata.wav", "out.wav", nullptr, "its header cannot be true: a 'bext' chunk claims", 0 },
        { "half.wav", "out.wav", &wav, "half.wav: header says 2.00 s, the file holds 1.00 s: rendered 1.00 s", 48000 },
        { "half.aiff", "out.aiff", &aiff, "half.aiff: header says 2.00 s, the file holds 1.00 s: rendered 1.00 s",
          48000 },
        { "header-alone.wav", "out.wav", nullptr, "header says 1.00 s, but the file holds no audio", 0 },
        { "flipped.flac", "out.flac", nullptr, "flipped.flac: ", 0 },
        { "cut.flac", "out.flac", &flac, "cut.flac: header says 2.00 s, the file holds ", -1 },
        { "not-numbers.wav", "out.wav", nullptr,
          "not-numbers.wav: 1001 samples are not a number (NaN or Inf), the first at 0.00 s in channel 1", 0 },
        { "empty.wav", "out.wav", nullptr, "cannot read", 0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.input);
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto run = render ({ file (row.input).getFullPathName(), file (row.output).getFullPathName() });
        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

        EXPECT_LT (seconds, 20.0) << "refused or rendered at once, never worked through what a header claims";
        EXPECT_TRUE (run.output.contains (row.message)) << run.output;
        EXPECT_LE (bytesIn (scratch.dir), 2 * inputBytes) << "writes no more than the inputs hold";

        if (row.format == nullptr)
        {
            EXPECT_NE (run.exitCode, 0) << run.output;
            EXPECT_TRUE (run.output.startsWith ("vorla-render: ")) << run.output;
            EXPECT_EQ (run.output.trim().indexOfChar ('\n'), -1) << run.output;
            EXPECT_EQ (scratch.numFiles(), filesBefore) << "no output and no partial file";

            if (juce::String (row.input).endsWith (".flac"))
            {
                EXPECT_TRUE (run.output.contains (" in frame ") && run.output.contains (" s")) << run.output;
            }
        }
        else
        {
            EXPECT_EQ (run.exitCode, 0) << run.output;
            EXPECT_EQ (scratch.numFiles(), filesBefore + 1) << "the output, and no partial file";

            const auto rendered = readAudio (*row.format, file (row.output)).samples.getNumSamples();

            if (row.frames > 0)
            {
                EXPECT_EQ (rendered, row.frames);
            }
            else // the frames that decode whole, never padded to the header's length
            {
                EXPECT_TRUE (rendered > 0 && rendered < 96000 * 6 / 10) << rendered;
            }

            EXPECT_TRUE (run.output.contains ("rendered " + juce::String (rendered / 48000.0, 2) + " s")) << run.output;
            file (row.output).deleteFile();
        }
    }
}

TEST (DamagedInput, OddChunksAreSteppedOverAsTheReadersStepOverThem)
{
    // Both readers skip the pad byte after an odd chunk: the check must walk the same chunks (an
    // AIFF comment chunk it missed once cost JUCE's reader seconds), and a file that leaves out
    // the last chunk's pad byte is whole, not a header that cannot be true.
    Scratch scratch;
    const auto noise = whiteNoise (4800, 9);
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;

    // Appends a chunk holding `body`, with its pad byte or without, and sets the container's size.
    const auto withChunk = [] (const juce::File& f, const char* tag, const juce::MemoryBlock& body, bool padded,
                               bool bigEndian)
    {
        juce::MemoryBlock bytes;
        f.loadFileAsData (bytes);
        juce::MemoryOutputStream out (bytes, true);
        const auto size = (int) body.getSize();
        appendTag (out, tag);
        bigEndian ? out.writeIntBigEndian (size) : out.writeInt (size);
        out.write (body.getData(), body.getSize());
        out.writeRepeatedByte (0, padded ? (size_t) (size & 1) : 0);
        out.flush();
        setContainerSize (bytes, bigEndian);
        f.replaceWithData (bytes.getData(), bytes.getSize());
    };

    writeWav (scratch / "unpadded.wav", noise, 48000.0, 16);
    withChunk (scratch / "unpadded.wav", "junk", juce::MemoryBlock (3, true), false, false);

    // After the sound: an odd chunk, then, past its pad byte, a comment chunk whose count is far
    // more than it holds, which only a walk that skips the pad byte finds.
    writeAudio (aiff, scratch / "odd.aiff", noise, 48000.0, 16);
    withChunk (scratch / "odd.aiff", "APPL", juce::MemoryBlock (5, true), true, true);
    const char manyComments[] = { '\xff', '\xff' };
    withChunk (scratch / "odd.aiff", "COMT", juce::MemoryBlock (manyComments, 2), false, true);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto refused = render ({ (scratch / "odd.aiff").getFullPathName(), (scratch / "out.aiff").getFullPathName() });
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 20000.0);
    EXPECT_NE (refused.exitCode, 0);
    EXPECT_TRUE (refused.output.contains ("a 'COMT' chunk of 2 bytes claims 65535 entries")) << refused.output;
    EXPECT_FALSE ((scratch / "out.aiff").exists());

    const auto whole = render ({ (scratch / "unpadded.wav").getFullPathName(), (scratch / "out.wav").getFullPathName() });
    ASSERT_EQ (whole.exitCode, 0) << whole.output;
    EXPECT_EQ (readAudio (wav, scratch / "out.wav").samples.getNumSamples(), 4800);
}

TEST (DamagedInput, AnInterruptedRenderLeavesNoPartialFileBehind)
{
    for (const int signal : { SIGINT, SIGTERM, SIGHUP })
    {
        SCOPED_TRACE (signal);
        Scratch scratch;
        const auto in = scratch / "long.wav", out = scratch / "out.wav", part = scratch / ".out.wav.part";
        writeWav (in, whiteNoise (480000, 3), 48000.0, 16);

        // One sample a block: seconds of work, so the signal comes while the output is written.
        const std::string program = VORLA_RENDER, input = in.getFullPathName().toStdString(),
                          output = out.getFullPathName().toStdString();
        const char* argv[] = { program.c_str(), input.c_str(), output.c_str(), "--block", "1", nullptr };
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
        // Whatever the test runner ignores or blocks, the render starts with the signals as a
        // shell in a terminal gives them.
        posix_spawnattr_t attributes;
        posix_spawnattr_init (&attributes);
        sigset_t signals;
        sigemptyset (&signals);
        posix_spawnattr_setsigmask (&attributes, &signals);
        sigaddset (&signals, signal);
        posix_spawnattr_setsigdefault (&attributes, &signals);
        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        pid_t pid = 0;
        ASSERT_EQ (posix_spawn (&pid, program.c_str(), &actions, &attributes, const_cast<char**> (argv), environ), 0);
        posix_spawn_file_actions_destroy (&actions);
        posix_spawnattr_destroy (&attributes);

        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 60000.0;

        while (! part.exists() && juce::Time::getMillisecondCounterHiRes() < deadline)
            juce::Thread::sleep (1);

        EXPECT_TRUE (part.exists()) << "the render started writing";
        kill (pid, signal);
        int status = 0;
        ASSERT_EQ (waitpid (pid, &status, 0), pid);

        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signal) << "ends as the signal says: " << status;
        EXPECT_FALSE (part.exists());
        EXPECT_FALSE (out.exists());
        EXPECT_EQ (scratch.numFiles(), 1);
    }
}
