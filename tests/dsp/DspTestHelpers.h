#pragma once

#include "FilterStage.h"

#include <cmath>
#include <complex>
#include <vector>

namespace vorla::test
{
constexpr double pi = 3.14159265358979323846;

/** Magnitude in dB of a chain of sections at one frequency, through the response evaluator. */
inline double responseDb (std::initializer_list<const FilterStage::MZTiBiquadParams*> sections, double freq,
                          double sampleRate)
{
    const auto f = static_cast<float> (freq);
    float sin2 = 0.0f, power = 1.0f;
    FilterStage::FilterResponse::createSin2W2 (&sin2, &f, sampleRate, 1);

    for (auto* s : sections)
        FilterStage::FilterResponse::getResponse (*s, &power, &sin2, 1, false);

    return 10.0 * std::log10 (static_cast<double> (power));
}

inline double responseDb (const FilterStage::HigherOrderParams& filter, double freq, double sampleRate)
{
    double db = 0.0;

    for (int k = 0; k < filter.numSections(); ++k)
        db += responseDb ({ &filter.sections[k] }, freq, sampleRate);

    return db;
}

/** Magnitude in dB at frequency f of the analog prototype of any shape: the cookbook's second-order
    shapes (A = 10^(gain/40)) and the first-order low- and high-pass, with s = j at `freq`.
*/
inline double analogDb (FilterStage::MZTiFilterType type, double freq, double q, double gainDb, double f)
{
    using namespace FilterStage;
    const double A = std::pow (10.0, gainDb / 40.0), sqrtA = std::sqrt (A);
    const std::complex<double> s (0.0, f / freq);
    std::complex<double> h;

    switch (type)
    {
        case peak: h = (s * s + A / q * s + 1.0) / (s * s + s / (A * q) + 1.0); break;
        case lowShelf: h = A * (s * s + sqrtA / q * s + A) / (A * s * s + sqrtA / q * s + 1.0); break;
        case highShelf: h = A * (A * s * s + sqrtA / q * s + 1.0) / (s * s + sqrtA / q * s + A); break;
        case lowPass2: h = 1.0 / (s * s + s / q + 1.0); break;
        case highPass2: h = s * s / (s * s + s / q + 1.0); break;
        case bandPass: h = s / q / (s * s + s / q + 1.0); break;
        case highPass1: h = s / (s + 1.0); break;
        case lowPass1:
        default: h = 1.0 / (s + 1.0); break;
    }

    return 20.0 * std::log10 (std::abs (h));
}

/** Polynomial coefficients rebuilt from the stored fields. */
struct Polynomials
{
    double b1, b2, a1, a2;
};

inline Polynomials polynomialsOf (const FilterStage::MZTiBiquadParams& p)
{
    const double g = p.g;
    const double b2 = -static_cast<double> (p.t1) * g;
    return { p.ts * g * g - 1.0 - b2, b2, g * g - 1.0 - p.a2, p.a2 };
}

/** |c0 + c1 e^-jw + c2 e^-2jw| at w = 2 pi f / fs. */
inline double tapMagnitude (const FilterStage::MZTiBiquadParams& p, double w)
{
    const std::complex<double> z = std::polar (1.0, -w);
    return std::abs (static_cast<double> (p.c0) + static_cast<double> (p.c1) * z + static_cast<double> (p.c2) * z * z);
}

/** Magnitude in dB of a sampled impulse response at one frequency (direct DFT). */
inline double spectrumDb (const std::vector<float>& impulse, double freq, double sampleRate)
{
    std::complex<double> sum;

    for (size_t n = 0; n < impulse.size(); ++n)
        sum += static_cast<double> (impulse[n]) *
               std::polar (1.0, -2.0 * pi * freq * static_cast<double> (n) / sampleRate);

    return 20.0 * std::log10 (std::abs (sum));
}
} // namespace vorla::test
