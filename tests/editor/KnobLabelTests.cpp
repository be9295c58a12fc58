#include "../support/MessageLoop.h"
#include "KnobLabel.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <limits>

using vorla::test::dispatchPendingMessages;

TEST (KnobLabelText, ShowsValuesInTheLabelsOwnRounding)
{
    struct Row
    {
        double value;
        int decimals;
        const char* text;
    };

    const Row rows[] = {
        { 20.0, 0, "20" },
        { 100.0, 0, "100" },
        { 119.99998, 0, "120" },
        { 99.4, 0, "99" },
        { 99.5, 0, "100" },
        { 999.4, 0, "999" },
        { 999.9, 0, "1.00k" },
        { 999.99994, 0, "1.00k" },
        { 1000.0, 0, "1.00k" },
        { 12000.0, 0, "12.00k" },
        { 20000.0, 0, "20.00k" },
        { 2500.0, 0, "2.50k" },
        { 0.707, 2, "0.71" },
        { 12.0, 2, "12.00" },
        { 0.3, 2, "0.30" },
        { 0.0, 1, "0.0" },
        { 3.25, 1, "3.3" },
        { -24.0, 1, "-24.0" },
        { -0.04, 1, "-0.0" },
        { 24.0, 1, "24.0" },
        { std::numeric_limits<double>::quiet_NaN(), 1, "0.0" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (VLKnobLabel::displayText (row.value, row.decimals), row.text) << row.value;
}

TEST (KnobLabelText, ReadsTypedTextWithKForThousands)
{
    struct Row
    {
        const char* typed;
        double value;
    };

    const Row rows[] = {
        { "8k", 8000.0 },   { "2k5", 2500.0 }, { "2.5k", 2500.0 }, { "2K5", 2000.0 },
        { "2500", 2500.0 }, { "-5", -5.0 },    { "1,5", 1.0 },     { "", 0.0 },
        { "k", 0.0 },       { "1.2.3", 1.2 },  { "--3", 0.0 },     { "12-4", 12.0 },
    };

    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ (VLKnobLabel::parseTypedText (row.typed), row.value) << "'" << row.typed << "'";
}

TEST (KnobLabelEditing, CommitsTypedTextToItsParameter)
{
    VorlaAudioProcessor processor;

    struct Row
    {
        const char* id;
        int decimals;
        const char* typed;
        float plain;
    };

    const Row rows[] = {
        { "Freq_Low", 0, "8k", 8000.0f },     { "Freq_Low", 0, "2K5", 2000.0f }, { "Freq_Low", 0, "2k5", 2500.0f },
        { "Freq_Low", 0, "30000", 20000.0f }, { "Freq_Low", 0, "-5", 20.0f },    { "Freq_Low", 0, "", 20.0f },
        { "Q_HiMid", 2, "1,5", 1.0f },        { "Q_HiMid", 2, "20", 12.0f },     { "Gain_High", 1, "-30", -24.0f },
        { "Gain_High", 1, "3.5", 3.5f },
    };

    for (const auto& row : rows)
    {
        VLKnobLabel label (row.id, 12, 172, 34, 10, row.decimals);
        juce::AudioProcessorValueTreeState::SliderAttachment attachment (processor.parameters, row.id, label);

        label.showEditor();
        label.textEditor.setText (row.typed);
        label.hideEditor();
        dispatchPendingMessages();

        auto* parameter = processor.parameters.getParameter (row.id);
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), row.plain,
                     std::abs (row.plain) * 1.0e-4f + 1.0e-4f)
            << row.id << " '" << row.typed << "'";
        EXPECT_FALSE (label.textEditor.isVisible());
    }
}

TEST (KnobLabelEditing, OpensWithThePlainValueSelected)
{
    VorlaAudioProcessor processor;
    auto* parameter = processor.parameters.getParameter ("Freq_High");
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (12000.0f));

    VLKnobLabel label ("freqHigh", 156, 172, 34, 10, 0);
    juce::AudioProcessorValueTreeState::SliderAttachment attachment (processor.parameters, "Freq_High", label);
    label.setBounds (label.placedBounds());
    EXPECT_EQ (VLKnobLabel::displayText (label.getValue(), 0), "12.00k");

    label.triggerAsyncUpdate();
    dispatchPendingMessages();

    EXPECT_TRUE (label.textEditor.isVisible());
    EXPECT_EQ (label.textEditor.getText(), "12000");
    EXPECT_EQ (label.textEditor.getHighlightedRegion(), juce::Range<int> (0, 5));
    EXPECT_EQ (label.textEditor.getBounds(), label.getLocalBounds());
    EXPECT_TRUE (label.isTimerRunning());

    // Nothing is drawn over the open field.
    juce::Image image (juce::Image::ARGB, 34, 10, true);
    juce::Graphics g (image);
    label.paint (g);
    EXPECT_EQ (image.getPixelAt (17, 5).getAlpha(), 0);
    label.hideEditor();

    // A typed 120 comes back from the parameter a hair below; it still opens as 120.
    label.setValue (120.0, juce::sendNotificationSync);
    ASSERT_LT (label.getValue(), 120.0);
    label.showEditor();
    EXPECT_EQ (label.textEditor.getText(), "120");
    label.hideEditor();
}

TEST (KnobLabelEditing, AcceptsOnlyItsOwnCharactersUpToSix)
{
    struct Row
    {
        int decimals;
        const char* typed;
        const char* kept;
    };

    const Row rows[] = {
        { 0, "2k5", "2k5" },        { 0, "2K5", "2K5" }, { 2, "1k", "1" },     { 1, "-3K", "-3" },
        { 1, "1234567", "123456" }, { 2, "1,5", "1,5" }, { 0, "12 Hz", "12" }, { 1, "e5", "5" },
    };

    for (const auto& row : rows)
    {
        VLKnobLabel label ("label", 0, 0, 34, 10, row.decimals);
        label.textEditor.insertTextAtCaret (row.typed);
        EXPECT_EQ (label.textEditor.getText(), row.kept) << row.decimals << " '" << row.typed << "'";
    }
}

TEST (KnobLabelGlyphs, AreCentredAtTheWidgetsScaleInTheirTint)
{
    VLKnobLabel label ("freqLp", 156, 346, 34, 10, 0);
    label.setRange (20.0, 20000.0);
    label.setValue (20000.0, juce::dontSendNotification);

    label.setBounds (label.placedBounds());
    juce::Image image (juce::Image::ARGB, 34, 10, true);
    {
        juce::Graphics g (image);
        label.paint (g);
    }

    EXPECT_EQ (label.glyphArea (6), juce::Rectangle<float> (2.0f, 1.5f, 30.0f, 7.0f));

    bool tinted = false;

    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 34; ++x)
        {
            const auto pixel = image.getPixelAt (x, y);

            if (pixel.getAlpha() > 0)
                EXPECT_TRUE (x >= 2 && x < 32 && y >= 1 && y < 9) << x << ", " << y;

            tinted = tinted || pixel.getARGB() == 0xffdddddd;
        }

    EXPECT_TRUE (tinted);

    label.scale = 1.5f;
    label.setBounds (label.placedBounds());
    juce::Image large (juce::Image::ARGB, 51, 15, true);
    juce::Graphics g (large);
    label.paint (g);
    EXPECT_EQ (label.glyphScale, 1.5f);
    EXPECT_EQ (label.glyphArea (6), juce::Rectangle<float> (3.0f, 2.25f, 45.0f, 10.5f));
}
