// What a listener hears while something moves: a -12 dBFS 1 kHz tone through a processor, a
// value set once per host block as hosts automate. Two figures, in dB of the whole: energy
// outside 1 kHz +- 40 Hz (a smooth move only modulates the tone slowly) and energy above 4 kHz
// (a step in a coefficient or a switch is broadband: a click).
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <fftw3.h>

#include <cmath>
#include <functional>
#include <vector>

namespace vorla::tone
{
constexpr double rate = 48000.0;
constexpr int windowLength = 1 << 15;
/** The move runs over this many samples, starting this far into the analysed window. */
constexpr int moveLength = 24000, moveStart = 4000;
/** Settling before the window, so that only the move is measured. */
constexpr int preRoll = 9600;

struct Figures
{
    double outsideDb, aboveDb;
};

/** The two figures of `x`, through a four-term Blackman-Harris window (side lobes at -92 dB). */
inline Figures measure (const std::vector<float>& x)
{
    std::vector<double> windowed ((size_t) windowLength);
    std::vector<fftw_complex> spectrum ((size_t) windowLength / 2 + 1);

    for (int n = 0; n < windowLength; ++n)
    {
        const double phase = 2.0 * juce::MathConstants<double>::pi * n / windowLength;
        const double w =
            0.35875 - 0.48829 * std::cos (phase) + 0.14128 * std::cos (2 * phase) - 0.01168 * std::cos (3 * phase);
        windowed[(size_t) n] = w * x[(size_t) n];
    }

    const auto plan = fftw_plan_dft_r2c_1d (windowLength, windowed.data(), spectrum.data(), FFTW_ESTIMATE);
    fftw_execute (plan);
    fftw_destroy_plan (plan);
    double whole = 0.0, outside = 0.0, above = 0.0;

    for (int k = 1; k < windowLength / 2; ++k)
    {
        const double power =
            spectrum[(size_t) k][0] * spectrum[(size_t) k][0] + spectrum[(size_t) k][1] * spectrum[(size_t) k][1];
        const double f = k * rate / windowLength;
        whole += power;

        if (std::abs (f - 1000.0) > 40.0)
            outside += power;

        if (f > 4000.0)
            above += power;
    }

    const auto db = [whole] (double part)
    {
        return 10.0 * std::log10 (std::max (part, 1.0e-30) / whole);
    };

    return { db (outside), db (above) };
}

/** The tone through a prepared processor in blocks of `block` samples; `at (progress)` sets the
    parameters before each block, progress running 0 to 1 over the move. The analysed window. */
inline std::vector<float> render (juce::AudioProcessor& processor, int block, const std::function<void (double)>& at)
{
    const int total = preRoll + windowLength;
    std::vector<float> out ((size_t) total);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;

    for (int start = 0; start < total; start += block)
    {
        const int n = std::min (block, total - start);
        at (juce::jlimit (0.0, 1.0, double (start - preRoll - moveStart) / moveLength));
        buffer.setSize (2, n, false, false, true);

        for (int i = 0; i < n; ++i)
        {
            const auto v = static_cast<float> (
                0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (start + i) / rate));
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
        }

        processor.processBlock (buffer, midi);

        for (int i = 0; i < n; ++i)
            out[(size_t) (start + i)] = buffer.getSample (0, i);
    }

    return std::vector<float> (out.begin() + preRoll, out.end());
}
} // namespace vorla::tone
