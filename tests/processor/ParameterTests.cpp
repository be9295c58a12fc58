/*
 * Checks the parameter list against a fixed table: order, ids, names, units, defaults and the
 * flags a host reads. It then checks the mapping between normalised values, plain units and host
 * text. The first 24 parameters are continuous, switches included, and the six placement choices
 * after them are discrete. Other tests check that the editor's views are the same objects the tree
 * lookup returns, and that host text never reads as NaN.
 */
#include "ProcessorTestHelpers.h"

using namespace vorla::test;

namespace
{
struct ParameterRow
{
    const char* id;
    const char* label;
    float normalisedDefault;
};

// Rows are in list order. Defaults are normalised, so a frequency default is a fraction of its
// range, not Hz.
const ParameterRow parameterTable[] = {
    { "Band_Low", "", 0.0f },        { "Freq_Low", "Hz", 0.2330f },  { "Q_Low", "", 0.2324f },
    { "Gain_Low", "dB", 0.5f },      { "Band_LoMid", "", 0.0f },     { "Freq_LoMid", "Hz", 0.5247f },
    { "Q_LoMid", "", 0.2324f },      { "Gain_LoMid", "dB", 0.5f },   { "Band_HiMid", "", 0.0f },
    { "Freq_HiMid", "Hz", 0.7254f }, { "Q_HiMid", "", 0.2324f },     { "Gain_HiMid", "dB", 0.5f },
    { "Band_High", "", 0.0f },       { "Freq_High", "Hz", 0.8997f }, { "Q_High", "", 0.2324f },
    { "Gain_High", "dB", 0.5f },     { "LoShelf", "", 0.0f },        { "HiShelf", "", 0.0f },
    { "Band_HP", "", 0.0f },         { "Freq_HP", "Hz", 0.0f },      { "Order_HP", "dB/oct", 0.0f },
    { "Band_LP", "", 0.0f },         { "Freq_LP", "Hz", 1.0f },      { "Order_LP", "dB/oct", 0.0f },
};
} // namespace

TEST (Parameters, AreListedInTheFixedOrderWithNamesEqualToTheirIds)
{
    VorlaAudioProcessor p;
    const auto& list = p.getParameters();
    ASSERT_EQ (list.size(), 30);

    // Switches and shelf toggles are continuous here, not boolean, with no step interval.
    for (int i = 0; i < 24; ++i)
    {
        const auto& row = parameterTable[i];
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (list[i]);
        ASSERT_NE (parameter, nullptr);
        SCOPED_TRACE (row.id);
        EXPECT_EQ (parameter->getParameterID(), row.id);
        EXPECT_EQ (parameter->getName (100), row.id);
        EXPECT_EQ (parameter->getLabel(), row.label);
        EXPECT_NEAR (parameter->getDefaultValue(), row.normalisedDefault, 1.0e-4f);
        EXPECT_NEAR (parameter->getValue(), row.normalisedDefault, 1.0e-4f);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_FALSE (parameter->isDiscrete());
        EXPECT_FALSE (parameter->isBoolean());
        EXPECT_EQ (parameter->getNormalisableRange().interval, 0.0f);
    }

    // After Vorla 1.0's 24, each band's and cut filter's placement: a choice of five names.
    const char* const placements[] = {
        "Place_Low", "Place_LoMid", "Place_HiMid", "Place_High", "Place_HP", "Place_LP"
    };
    const char* const choices[] = { "Stereo", "Mid", "Side", "Left", "Right" };

    for (int i = 24; i < 30; ++i)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (list[i]);
        ASSERT_NE (parameter, nullptr);
        SCOPED_TRACE (placements[i - 24]);
        EXPECT_EQ (parameter->getParameterID(), placements[i - 24]);
        EXPECT_EQ (parameter->getName (100), placements[i - 24]);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_EQ (parameter->getDefaultValue(), 0.0f);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_TRUE (parameter->isDiscrete());
        EXPECT_EQ (parameter->getNumSteps(), 5);

        for (int c = 0; c < 5; ++c)
        {
            // The five choices sit at normalised 0, 0.25, 0.5, 0.75 and 1, and convertFrom0to1
            // returns the choice index.
            const float normalised = static_cast<float> (c) / 4.0f;
            EXPECT_EQ (parameter->getText (normalised, 100), choices[c]);
            EXPECT_EQ (parameter->getValueForText (choices[c]), normalised);
            EXPECT_EQ (parameter->convertFrom0to1 (normalised), static_cast<float> (c));
        }
    }
}

TEST (Parameters, TheEditorsViewsAreTheParametersOfTheirIds)
{
    VorlaAudioProcessor p;
    // Compares addresses, so each editor view must hold the very parameter object of its id.
    const auto is = [&p] (const juce::RangedAudioParameter* parameter, const juce::String& id)
    {
        EXPECT_EQ (parameter, p.parameters.getParameter (id)) << id;
    };

    for (int b = 0; b < 4; ++b)
    {
        const juce::String name (VorlaAudioProcessor::bandNames[b]);
        const auto band = p.band (b);
        is (&band.enabled, "Band_" + name);
        is (&band.freq, "Freq_" + name);
        is (&band.q, "Q_" + name);
        is (&band.gain, "Gain_" + name);
    }

    // Only the outer bands carry a shelf switch.
    EXPECT_EQ (p.band (1).shelf, nullptr);
    EXPECT_EQ (p.band (2).shelf, nullptr);
    is (p.band (0).shelf, "LoShelf");
    is (p.band (3).shelf, "HiShelf");
    is (&p.highPass().enabled, "Band_HP");
    is (&p.highPass().freq, "Freq_HP");
    is (&p.highPass().order, "Order_HP");
    is (&p.lowPass().enabled, "Band_LP");
    is (&p.lowPass().freq, "Freq_LP");
    is (&p.lowPass().order, "Order_LP");
    EXPECT_EQ (p.parameters.state.getType().toString(), "VORLA");
}

TEST (Parameters, MapNormalisedValuesToPlainUnits)
{
    VorlaAudioProcessor p;

    struct Row
    {
        const char* id;
        float normalised, plain, tolerance;
    };

    // Frequency and Q map geometrically: the normalised middle of 20 to 20000 Hz is sqrt(20 ×
    // 20000) ≈ 632.46, and of Q 0.3 to 12 is sqrt(3.6) ≈ 1.897. Gain is linear over -24 to 24 dB,
    // so 0.25 gives -12. Normalised values outside 0 to 1 clamp to the ends.
    const Row rows[] = {
        { "Freq_Low", 0.0f, 20.0f, 1.0e-3f },   { "Freq_Low", 0.5f, 632.46f, 0.01f },
        { "Freq_Low", 1.0f, 20000.0f, 0.05f },  { "Q_Low", 0.0f, 0.3f, 1.0e-5f },
        { "Q_Low", 0.5f, 1.897f, 1.0e-3f },     { "Q_Low", 1.0f, 12.0f, 1.0e-4f },
        { "Gain_Low", 0.25f, -12.0f, 1.0e-5f }, { "Order_HP", 0.5f, 3.5f, 1.0e-5f },
        { "Band_Low", 0.7f, 0.7f, 1.0e-6f },    { "Freq_Low", -0.5f, 20.0f, 1.0e-3f },
        { "Freq_Low", 1.5f, 20000.0f, 0.05f },
    };

    for (const auto& row : rows)
        EXPECT_NEAR (param (p, row.id).convertFrom0to1 (row.normalised), row.plain, row.tolerance)
            << row.id << " at " << row.normalised;
}

TEST (Parameters, ShowValuesAsHostText)
{
    VorlaAudioProcessor p;

    struct Row
    {
        const char* id;
        float plain;
        const char* text;
    };

    // A switch shows On only above half, with 0.5 itself Off. An order shows 6 dB/oct per order,
    // so slope 0.49 shows 6, 0.5 shows 12, and 6.5 or 7 show 48.
    const Row rows[] = {
        { "Freq_Low", 100.0f, "100.00" }, { "Gain_Low", -3.25f, "-3.25" }, { "LoShelf", 0.0f, "0.00" },
        { "HiShelf", 1.0f, "1.00" },      { "Band_HP", 0.0f, "0.00" },     { "Band_LP", 1.0f, "1.00" },
        { "Band_Low", 0.5f, "Off" },      { "Band_Low", 0.51f, "On" },     { "Band_Low", 0.0f, "Off" },
        { "Order_HP", 0.0f, "6" },        { "Order_HP", 0.49f, "6" },      { "Order_HP", 0.5f, "12" },
        { "Order_LP", 6.5f, "48" },       { "Order_LP", 7.0f, "48" },      { "Q_High", 0.707f, "0.71" },
    };

    for (const auto& row : rows)
    {
        auto& parameter = param (p, row.id);
        EXPECT_EQ (parameter.getText (parameter.convertTo0to1 (row.plain), 100), row.text)
            << row.id << " at " << row.plain;
    }
}

TEST (Parameters, ReadHostTextIntoValuesAndNeverIntoNaN)
{
    VorlaAudioProcessor p;

    struct Row
    {
        const char* id;
        const char* text;
        float plain;
    };

    // Order text is read as dB/oct and taken down to a multiple of six: 13 gives plain 1, 47 gives
    // 6, and 5 clamps to 0. A switch reads on when the text contains "on" in any case, so "1" and
    // "yes" read as off. Text without a number reads as 0, then clamps into range.
    const Row rows[] = {
        { "Order_HP", "5", 0.0f },
        { "Order_HP", "13", 1.0f },
        { "Order_HP", "100", 7.0f },
        { "Order_HP", "", 0.0f },
        { "Order_HP", "12 dB/oct", 1.0f },
        { "Order_HP", "47", 6.0f },
        { "Order_LP", "abc", 0.0f },
        { "Order_LP", "-12", 0.0f },
        { "Order_LP", "  48", 7.0f },
        { "Order_LP", "99999999999999999999", 7.0f },
        { "Order_HP", "-99999999999999", 0.0f },
        { "Band_Low", "ON", 1.0f },
        { "Band_Low", "Off", 0.0f },
        { "Band_Low", "1", 0.0f },
        { "Band_Low", "yes", 0.0f },
        { "Band_Low", "turn it oN", 1.0f },
        { "Freq_Low", "-100", 20.0f },
        { "Freq_Low", "0", 20.0f },
        { "Freq_Low", "30000", 20000.0f },
        { "Freq_Low", "1000", 1000.0f },
        { "Q_Low", "-1", 0.3f },
        { "Q_Low", "nonsense", 0.3f },
        { "Gain_Low", "-30", -24.0f },
        { "Gain_Low", "1e14242244241", 24.0f }, // an exponent past what an int holds
        { "Freq_LP", "-1e999", 20.0f },
        { "Q_Low", "1e999", 12.0f },
        { "Gain_High", "nan", 0.0f },
        { "Q_High", "inf", 0.3f }, // no number: read as 0, the start of the range
        { "LoShelf", "0.75", 0.75f },
        { "Band_HP", " 1", 1.0f },
    };

    for (const auto& row : rows)
    {
        auto& parameter = param (p, row.id);
        const float normalised = parameter.getValueForText (row.text);
        // An assertion, so the first NaN stops the test.
        ASSERT_FALSE (std::isnan (normalised)) << row.id << " '" << row.text << "'";
        // The tolerance is 1e-4 relative plus 1e-4 absolute.
        EXPECT_NEAR (parameter.convertFrom0to1 (normalised), row.plain, std::abs (row.plain) * 1.0e-4f + 1.0e-4f)
            << row.id << " '" << row.text << "'";
    }
}
