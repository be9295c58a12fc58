// Audio through a hosted Vorla, shared by the VST3 and LV2 hosting tests.
#pragma once

#include "../dsp/DspTestHelpers.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace vorla::test
{
inline juce::AudioBuffer<float> noise (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, dist (rng));

    return buffer;
}

inline void process (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
}

/** A bell on LoMid, at a rate; each hosting test sets it the way its host does. */
struct BellRow
{
    double rate;
    float freq, q, gain;
};

inline const BellRow bellRows[] = { { 44100.0, 1000.0f, 0.707f, 6.0f },
                                    { 48000.0, 3000.0f, 2.0f, -9.0f },
                                    { 96000.0, 10000.0f, 1.0f, 12.0f } };

/** Runs a stereo impulse through a prepared plug-in with the bell set, then releases it; the
    left channel's spectrum must match `design` within 0.01 dB, and both channels must agree. */
inline void expectImpulseMatchesBell (juce::AudioPluginInstance& plugin, const BellRow& row,
                                      const FilterStage::MZTiBiquadParams& design)
{
    juce::AudioBuffer<float> impulse (2, 4096);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    impulse.setSample (1, 0, 1.0f);
    process (plugin, impulse);
    plugin.releaseResources();

    const std::vector<float> left (impulse.getReadPointer (0), impulse.getReadPointer (0) + 4096);

    for (double f : { 100.0, static_cast<double> (row.freq), 2.0 * row.freq, row.rate / 5.0 })
        EXPECT_NEAR (spectrumDb (left, f, row.rate), responseDb ({ &design }, f, row.rate), 0.01)
            << row.rate << " Hz rate, at " << f << " Hz";

    EXPECT_EQ (std::memcmp (impulse.getReadPointer (0), impulse.getReadPointer (1), 4096 * sizeof (float)), 0);
}
} // namespace vorla::test
