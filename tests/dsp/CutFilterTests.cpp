/*
 * Checks the cut filter built from cascaded sections. `HigherOrderParams::setFilter` splits an
 * order into second-order sections, plus one first-order section when the order is odd, and gives
 * each its Butterworth Q. `responseDb` sums each section's dB to test the -3 dB point and the
 * slope one octave out, and `HighOrderState::processBlock` runs those sections over samples. The
 * tests also cover the early return on unchanged inputs, idle sections keeping their memory, and
 * inputs that must do nothing.
 */
#include "DspTestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace FilterStage;
using namespace vorla::test;

TEST (CutFilter, UsesTheButterworthSectionQsForEveryOrder)
{
    // Row order-1 holds one Q per second-order section. An odd order's trailing first-order
    // section has no entry, so order 1's row is empty and order 3 has just {1.0}, followed by a
    // lowPass1 section.
    const std::vector<std::vector<float>> qs = {
        {},
        { 0.7071f },
        { 1.0f },
        { 1.3066f, 0.5412f },
        { 1.6180f, 0.6180f },
        { 1.9319f, 0.7071f, 0.5176f },
        { 2.2470f, 0.8019f, 0.5550f },
        { 2.5629f, 0.9000f, 0.6013f, 0.5098f },
    };

    for (int order = 1; order <= 8; ++order)
    {
        HigherOrderParams filter;
        filter.setFilter (order, 1000.0f, lowPass, 48000.0f);
        const auto& expected = qs[static_cast<size_t> (order - 1)];
        // (order + 1) / 2 sections: order 5 gives 3, two second-order ones and the first-order one
        // at index order / 2 = 2.
        ASSERT_EQ (filter.numSections(), (order + 1) / 2);

        for (size_t k = 0; k < expected.size(); ++k)
        {
            EXPECT_NEAR (filter.sections[k].lastQ, expected[k], 1e-4f) << "order " << order << " section " << k;
            EXPECT_EQ (filter.sections[k].lastType, lowPass2);
        }

        if (order % 2 != 0)
            EXPECT_EQ (filter.sections[order / 2].lastType, lowPass1) << "order " << order;
    }
}

TEST (CutFilter, FallsByTheDesignedSlopeBelowAndAboveTheCut)
{
    // Each value equals -10·log10(1 + 4^order), the Butterworth magnitude one octave from the cut.
    // For order 2 that is -10·log10(17) ≈ -12.3, and for order 8 -10·log10(65537) ≈ -48.2.
    const double slopeAtOctave[] = { -7.0, -12.3, -18.1, -24.1, -30.1, -36.1, -42.1, -48.2 };

    for (int order = 1; order <= 8; ++order)
    {
        HigherOrderParams hp, lp;
        hp.setFilter (order, 100.0f, highPass, 48000.0f);
        lp.setFilter (order, 1000.0f, lowPass, 48000.0f);
        const double expected = slopeAtOctave[order - 1];

        // At the cut frequency every order sits 3.01 dB down, half power, for both high- and
        // low-pass.
        EXPECT_NEAR (responseDb (hp, 100.0, 48000.0), -3.01, 0.01) << "high-pass order " << order;
        EXPECT_NEAR (responseDb (hp, 50.0, 48000.0), expected, 0.06) << "high-pass order " << order;
        EXPECT_NEAR (responseDb (lp, 1000.0, 48000.0), -3.01, 0.01) << "low-pass order " << order;
        EXPECT_NEAR (responseDb (lp, 2000.0, 48000.0), expected, 0.06) << "low-pass order " << order;
    }
}

TEST (CutFilter, ReturnsAtOnceForIdenticalInputs)
{
    HigherOrderParams filter;
    filter.setFilter (4, 500.0f, highPass, 44100.0f);
    // A hand-set c0 shows whether the next call redesigns: an identical call must leave it at 3.0,
    // and a changed type must overwrite it.
    filter.sections[1].c0 = 3.0f;

    filter.setFilter (4, 500.0f, highPass, 44100.0f);
    EXPECT_EQ (filter.sections[1].c0, 3.0f);

    filter.setFilter (4, 500.0f, lowPass, 44100.0f);
    EXPECT_NE (filter.sections[1].c0, 3.0f);
    EXPECT_EQ (filter.lastType, lowPass);
}

// Dropping from order 8 to 4 leaves sections 2 and 3 unused; their memories must come through the
// second block byte for byte.
TEST (CutFilter, ResumesIdleSectionsWithTheirMemory)
{
    HigherOrderParams filter;
    HighOrderState state;
    std::vector<float> block (64, 0.25f);

    filter.setFilter (8, 2000.0f, lowPass, 48000.0f);
    state.processBlock (filter, block.data(), 64);
    const auto section2 = state.states[2];
    const auto section3 = state.states[3];
    // A nonzero memory makes the byte comparisons below meaningful rather than 0 against 0.
    ASSERT_NE (section3.s, 0.0f);

    filter.setFilter (4, 2000.0f, lowPass, 48000.0f);
    state.processBlock (filter, block.data(), 64);
    EXPECT_EQ (std::memcmp (&state.states[2], &section2, sizeof (SectionState)), 0);
    EXPECT_EQ (std::memcmp (&state.states[3], &section3, sizeof (SectionState)), 0);

    filter.setFilter (8, 2000.0f, lowPass, 48000.0f);
    // Back at order 8, section 3 carries exactly the fourth order-8 Q again.
    EXPECT_EQ (filter.sections[3].lastQ, 0.50979558f);
}

TEST (CutFilter, DoesNothingWithoutSamplesOrAnOrder)
{
    HigherOrderParams designed, never;
    designed.setFilter (3, 1000.0f, highPass, 48000.0f);
    std::vector<float> block (16, 1.0f);

    struct Row
    {
        const char* what;
        const HigherOrderParams& filter;
        float* samples;
        int count;
    };

    const Row rows[] = {
        { "null samples", designed, nullptr, 16 },
        { "zero count", designed, block.data(), 0 },
        { "negative count", designed, block.data(), -5 },
        { "order 0", never, block.data(), 16 },
    };

    for (const auto& row : rows)
    {
        HighOrderState state;
        state.processBlock (row.filter, row.samples, row.count);
        EXPECT_EQ (block, std::vector<float> (16, 1.0f)) << row.what;
        // The first section's memory staying 0 shows no section ran.
        EXPECT_EQ (state.states[0].s, 0.0f) << row.what;
    }

    HigherOrderParams bad;
    // Order 9 is above the eight the table covers; the call leaves the filter at order 0.
    bad.setFilter (9, 1000.0f, highPass, 48000.0f);
    EXPECT_EQ (bad.order, 0);
}
