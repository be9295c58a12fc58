/*
 * Checks the two steps of response evaluation against hand-worked numbers. createSin2W2 turns
 * frequencies into sin² of half the angle 2πf/rate. getResponse takes that table and a section's
 * weights and gives power, either overwriting the output or multiplying into it.
 */
#include "DspTestHelpers.h"

#include <gtest/gtest.h>

using namespace FilterStage;
using namespace vorla::test;

TEST (ResponseEvaluation, TabulatesSinSquaredOfHalfTheAngle)
{
    const float freqs[] = { 12000.0f, 24000.0f, 0.0f, 6000.0f };
    // The fifth entry lies past the count of 4 and must keep its -7, so only count entries are
    // written.
    float sin2[] = { -1.0f, -1.0f, -1.0f, -1.0f, -7.0f };

    FilterResponse::createSin2W2 (sin2, freqs, 48000.0, 4);

    // At 48 kHz, 12 kHz gives half an angle of π/4 and sin² 0.5, and 24 kHz gives π/2 and 1. 6 kHz
    // gives π/8, where (1 - cos π/4)/2 ≈ 0.1464.
    EXPECT_NEAR (sin2[0], 0.5f, 1e-6f);
    EXPECT_NEAR (sin2[1], 1.0f, 1e-6f);
    EXPECT_EQ (sin2[2], 0.0f);
    EXPECT_NEAR (sin2[3], 0.1464466f, 1e-6f);
    EXPECT_EQ (sin2[4], -7.0f);

    // A count of 0 writes nothing, so the 0.5 from before stays.
    FilterResponse::createSin2W2 (sin2, freqs, 48000.0, 0);
    EXPECT_NEAR (sin2[0], 0.5f, 1e-6f);
}

TEST (ResponseEvaluation, MultipliesTheSectionPowerIntoTheArray)
{
    const float sin2[] = { 0.0f, 0.25f, 0.5f, 1.0f };
    MZTiBiquadParams passThrough, highPass, shelf;
    highPass.setFilter (200.0f, 0.707f, 0.0f, highPass2, 48000.0f);
    shelf.setFilter (3000.0f, 1.0f, 6.0f, lowShelf, 48000.0f);

    float ones[] = { 7.0f, 7.0f, 7.0f, 7.0f };
    // Default weights pass everything, so overwriting the sevens gives exactly 1.
    FilterResponse::getResponse (passThrough, ones, sin2, 4, true);
    for (float v : ones)
        EXPECT_EQ (v, 1.0f);

    float blocked[] = { 1.0f, 1.0f, 1.0f, 1.0f };
    FilterResponse::getResponse (highPass, blocked, sin2, 4, true);
    // sin² = 0 is DC, where the 200 Hz high-pass gives zero power.
    EXPECT_EQ (blocked[0], 0.0f);

    float product[4], single[4], initialised[4];
    float accumulated[] = { 1.0f, 1.0f, 1.0f, 1.0f };
    FilterResponse::getResponse (highPass, product, sin2, 4, true);
    FilterResponse::getResponse (shelf, product, sin2, 4, false);
    FilterResponse::getResponse (shelf, single, sin2, 4, true);
    FilterResponse::getResponse (shelf, initialised, sin2, 4, true);
    // Multiplying into ones must equal overwriting, and the high-pass then the shelf must give the
    // product of their single powers.
    FilterResponse::getResponse (shelf, accumulated, sin2, 4, false);

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR (product[i], blocked[i] * single[i], 1e-6f * single[i]) << i;
        EXPECT_EQ (accumulated[i], initialised[i]) << i;
    }

    // At half the rate the pole-zero factor is the squared magnitude at z = -1.
    const auto poly = polynomialsOf (shelf);
    const double cAtNyquist = static_cast<double> (shelf.c0) - shelf.c1 + shelf.c2;
    const double expected =
        std::pow ((1.0 - poly.b1 + poly.b2) / (1.0 - poly.a1 + poly.a2), 2.0) * cAtNyquist * cAtNyquist;
    EXPECT_NEAR (single[3], expected, 1e-5 * expected);

    float untouched[] = { 5.0f, 5.0f };
    FilterResponse::getResponse (shelf, untouched, sin2, 0, true);
    EXPECT_EQ (untouched[0], 5.0f);
}

TEST (ResponseEvaluation, GivesSixDecibelsAtTheCentreOfTheWorkedPeak)
{
    MZTiBiquadParams bell;
    bell.setFilter (1000.0f, 0.707f, 6.0f, peak, 48000.0f);
    const float freq = 1000.0f;
    float sin2, power;
    FilterResponse::createSin2W2 (&sin2, &freq, 48000.0, 1);
    FilterResponse::getResponse (bell, &power, &sin2, 1, true);

    // +6 dB as power is 10^0.6 ≈ 3.981.
    EXPECT_NEAR (power, 3.981f, 1e-3f);
    EXPECT_NEAR (10.0 * std::log10 (power), 6.000, 1e-3);
}
