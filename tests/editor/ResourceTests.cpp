#include "BinaryData.h"
#include "editor/ArtworkScales.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct ResourceRow
{
    const char* name;
    const char* data;
    int size;
    int width, height, frames;
};

const ResourceRow resources[] = {
    { "background", BinaryData::background_png, BinaryData::background_pngSize, 204, 379, 1 },
    { "knob_low", BinaryData::knob_low_png, BinaryData::knob_low_pngSize, 28, 6720, 240 },
    { "knob_lomid", BinaryData::knob_lomid_png, BinaryData::knob_lomid_pngSize, 28, 6720, 240 },
    { "knob_himid", BinaryData::knob_himid_png, BinaryData::knob_himid_pngSize, 28, 6720, 240 },
    { "knob_high", BinaryData::knob_high_png, BinaryData::knob_high_pngSize, 28, 6720, 240 },
    { "knob_cut", BinaryData::knob_cut_png, BinaryData::knob_cut_pngSize, 28, 6720, 240 },
    { "knob_order_hp", BinaryData::knob_order_hp_png, BinaryData::knob_order_hp_pngSize, 28, 224, 8 },
    { "knob_order_lp", BinaryData::knob_order_lp_png, BinaryData::knob_order_lp_pngSize, 28, 224, 8 },
    { "toggle_low", BinaryData::toggle_low_png, BinaryData::toggle_low_pngSize, 34, 26, 2 },
    { "toggle_lomid", BinaryData::toggle_lomid_png, BinaryData::toggle_lomid_pngSize, 34, 26, 2 },
    { "toggle_himid", BinaryData::toggle_himid_png, BinaryData::toggle_himid_pngSize, 34, 26, 2 },
    { "toggle_high", BinaryData::toggle_high_png, BinaryData::toggle_high_pngSize, 34, 26, 2 },
    { "toggle_hp", BinaryData::toggle_hp_png, BinaryData::toggle_hp_pngSize, 34, 26, 2 },
    { "toggle_lp", BinaryData::toggle_lp_png, BinaryData::toggle_lp_pngSize, 34, 26, 2 },
    { "toggle_size", BinaryData::toggle_size_png, BinaryData::toggle_size_pngSize, 34, 26, 2 },
    { "switch_shelf", BinaryData::switch_shelf_png, BinaryData::switch_shelf_pngSize, 34, 24, 2 },
    { "digits", BinaryData::digits_png, BinaryData::digits_pngSize, 5, 91, 13 },
};

juce::Image decode (const ResourceRow& row)
{
    return juce::ImageCache::getFromMemory (row.data, row.size);
}

/** The rows where frame `frame` of `image` differs from frame 0. */
bool framesDiffer (const juce::Image& image, int frameHeight, int frame)
{
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != image.getPixelAt (x, frame * frameHeight + y))
                return true;

    return false;
}
} // namespace

TEST (ImageResources, DecodeThroughTheImageCacheAtTheirExactSizes)
{
    for (const auto& row : resources)
    {
        const auto image = decode (row);
        ASSERT_TRUE (image.isValid()) << row.name;
        EXPECT_EQ (image.getWidth(), row.width) << row.name;
        EXPECT_EQ (image.getHeight(), row.height) << row.name;
        EXPECT_EQ (image.getHeight() % row.frames, 0) << row.name;

        // The cache shares one decoded image between requests of the same strip.
        EXPECT_EQ (decode (row).getPixelData(), image.getPixelData()) << row.name;

        for (int frame = 1; frame < row.frames; frame += juce::jmax (1, row.frames / 7))
            EXPECT_TRUE (framesDiffer (image, row.height / row.frames, frame)) << row.name << " frame " << frame;
    }
}

TEST (ImageResources, EveryImageIsAlsoDrawnAtEachLargerScaleWithTheSameFrames)
{
    for (const auto& row : resources)
    {
        for (const auto& drawn : ArtworkScales::drawn)
        {
            const auto name = juce::String (row.name) + drawn.suffix;
            int size = 0;
            const auto* data = BinaryData::getNamedResource ((name + "_png").toRawUTF8(), size);
            ASSERT_NE (data, nullptr) << name;
            const auto image = juce::ImageCache::getFromMemory (data, size);
            ASSERT_TRUE (image.isValid()) << name;

            // Shapes are rounded up to whole pixels (a 13-pixel toggle frame is 20 at 1.5x); the
            // digits' font pixels are whole blocks, so their cells round down (5x7 is 7x10 at 1.5x).
            const bool digits = juce::String (row.name) == "digits";
            const auto scaled = [&] (int n)
            {
                const float v = static_cast<float> (n) * drawn.scale;
                return static_cast<int> (digits ? std::floor (v) : std::ceil (v));
            };

            EXPECT_EQ (image.getWidth(), scaled (row.width)) << name;
            EXPECT_EQ (image.getHeight(), scaled (row.height / row.frames) * row.frames) << name;

            for (int frame = 1; frame < row.frames; frame += juce::jmax (1, row.frames / 7))
                EXPECT_TRUE (framesDiffer (image, image.getHeight() / row.frames, frame)) << name << " frame " << frame;
        }
    }
}

TEST (ImageResources, BackgroundIsOpaqueAtEveryScale)
{
    std::vector<juce::Image> backgrounds { decode (resources[0]) };

    for (const auto& drawn : ArtworkScales::drawn)
    {
        int size = 0;
        const auto* data =
            BinaryData::getNamedResource ((juce::String ("background") + drawn.suffix + "_png").toRawUTF8(), size);
        backgrounds.push_back (juce::ImageCache::getFromMemory (data, size));
    }

    for (const auto& background : backgrounds)
        for (int y = 0; y < background.getHeight(); ++y)
            for (int x = 0; x < background.getWidth(); ++x)
                ASSERT_EQ (background.getPixelAt (x, y).getAlpha(), 255)
                    << background.getWidth() << " wide at " << x << ", " << y;
}

TEST (ImageResources, DigitCellsAreWhiteGlyphsRightOfAnEmptyColumn)
{
    const auto digits = decode (resources[16]);

    for (int cell = 0; cell < 13; ++cell)
    {
        int ink = 0;

        for (int y = cell * 7; y < cell * 7 + 7; ++y)
        {
            EXPECT_EQ (digits.getPixelAt (0, y).getAlpha(), 0) << "cell " << cell;

            for (int x = 1; x < 5; ++x)
            {
                const auto pixel = digits.getPixelAt (x, y);
                EXPECT_TRUE (pixel.getAlpha() == 0 || pixel == juce::Colours::white) << "cell " << cell;
                ink += pixel.getAlpha() == 255 ? 1 : 0;
            }
        }

        EXPECT_GT (ink, 0) << "cell " << cell;
    }

    // "-" is a bar of four on the fourth row; "." a 2x2 dot on the last two rows.
    for (int x = 1; x < 5; ++x)
        EXPECT_EQ (digits.getPixelAt (x, 11 * 7 + 3), juce::Colours::white);

    int dot = 0;

    for (int y = 12 * 7; y < 13 * 7; ++y)
        for (int x = 1; x < 5; ++x)
            dot += digits.getPixelAt (x, y).getAlpha() == 255 && y >= 12 * 7 + 5 ? 1 : 0;

    EXPECT_EQ (dot, 4);
}
