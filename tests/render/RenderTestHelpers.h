// vorla-render run as a user runs it, and the files the tests hand it.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace vorla::render_test
{
// Outcome of one run of the renderer: its exit code and everything it printed.
struct Run
{
    int exitCode;
    juce::String output;
};

// Starts the renderer with `args` after its path, reads stdout and stderr together into one string
// until the process closes them, then waits up to 60 s; a process that cannot start yields exit
// code -1 and a message in place of output.
inline Run render (const juce::StringArray& args)
{
    juce::ChildProcess process;
    juce::StringArray command { VORLA_RENDER };
    command.addArray (args);

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, "could not start " VORLA_RENDER };

    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return { static_cast<int> (process.getExitCode()), output };
}

/** A scratch folder, removed with everything in it. */
struct Scratch
{
    // The constructor creates the directory at the unique temp path chosen for `dir`, and the
    // destructor removes it with everything inside, so each test starts and ends with an empty
    // folder.
    Scratch() { dir.createDirectory(); }
    ~Scratch() { dir.deleteRecursively(); }

    juce::File operator/ (const char* name) const { return dir.getChildFile (name); }
    /** Every file, hidden ones (where a render writes before it renames) included. */
    int numFiles() const { return dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"); }

    juce::File dir = juce::File::createTempFile ("vorla-render");
};

inline void writeAudio (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& audio,
                        double rate, int bits)
{
    // Deleted first because a FileOutputStream on an existing file writes after the old bytes.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), rate, (unsigned) audio.getNumChannels(), bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    // The writer owns the stream from here on; had the assertion returned early, the unique_ptr
    // would still free it. The header's final sizes are written when `writer` is destroyed on
    // return, so the file is complete only after this function ends.
    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

inline void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bits)
{
    juce::WavAudioFormat wav;
    writeAudio (wav, file, audio, rate, bits);
}

struct Audio
{
    juce::AudioBuffer<float> samples;
    double rate = 0.0;
    int bits = 0;
    bool floating = false;
};

inline Audio readAudio (juce::AudioFormat& format, const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));

    // A file that no reader of this format accepts yields an empty Audio: no channels, no samples,
    // rate 0.
    if (reader == nullptr)
        return {};

    Audio audio { juce::AudioBuffer<float> ((int) reader->numChannels, (int) reader->lengthInSamples),
                  reader->sampleRate, (int) reader->bitsPerSample, reader->usesFloatingPointData };
    reader->read (&audio.samples, 0, (int) reader->lengthInSamples, 0, true, true);
    return audio;
}

inline Audio readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    return readAudio (wav, file);
}

/** Stereo white noise at half scale. */
inline juce::AudioBuffer<float> whiteNoise (int length, int seed)
{
    juce::AudioBuffer<float> noise (2, length);
    juce::Random random (seed);

    // Values lie in [-0.5, 0.5); the same seed always gives the same noise, channel 0 filled
    // before channel 1.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            noise.setSample (c, i, random.nextFloat() - 0.5f);

    return noise;
}

inline juce::AudioBuffer<float> impulse (int channels, int length)
{
    juce::AudioBuffer<float> buffer (channels, length);
    // A new AudioBuffer's samples are uninitialised, so they are cleared to leave only the 0.5 at
    // sample 0 of each channel.
    buffer.clear();

    for (int c = 0; c < channels; ++c)
        buffer.setSample (c, 0, 0.5f);

    return buffer;
}
} // namespace vorla::render_test
