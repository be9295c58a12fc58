// Draws the panel artwork: the background, the knob and toggle film strips and the label digits,
// at 1x and again at 1.5x, 2x and 3x for the large panel and HiDPI screens ("knob_low_2x.png").
// Deterministic: the same source gives the same PNG bytes, so Resources/ can be regenerated and
// compared. Usage: vorla-artwork OUTPUT_DIR [--contact-sheet FILE.png]

#include "Canvas.h"
#include "editor/ArtworkScales.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <functional>
#include <iostream>

namespace
{
struct Resource
{
    juce::String file;
    juce::Image image;
};

float continuousAngle (int frame)
{
    return Artwork::radians (-150.0f + 300.0f * static_cast<float> (frame) / 239.0f);
}

/** Every image at `scale`, named with the scale's suffix. */
void drawAll (std::vector<Resource>& resources, float scale, const juce::String& suffix)
{
    using namespace Artwork;
    const auto named = [&suffix] (const char* file)
    {
        return juce::String (file).replace (".png", suffix + ".png");
    };
    const char* bandStrips[4] = { "knob_low.png", "knob_lomid.png", "knob_himid.png", "knob_high.png" };
    const char* bandToggles[4] = { "toggle_low.png", "toggle_lomid.png", "toggle_himid.png", "toggle_high.png" };
    const char* bandCaptions[4] = { "LOW", "LO MID", "HI MID", "HIGH" };

    resources.push_back ({ named ("background.png"), drawBackground (scale) });

    for (int b = 0; b < 4; ++b)
        resources.push_back (
            { named (bandStrips[b]), drawKnobStrip (Palette::bandColours[b], 240, continuousAngle, scale) });

    resources.push_back ({ named ("knob_cut.png"), drawKnobStrip (Palette::cutFace, 240, continuousAngle, scale) });
    resources.push_back (
        { named ("knob_order_hp.png"),
          drawKnobStrip (
              Palette::cutFace, 8, [] (int k) { return radians (15.0f - 30.0f * static_cast<float> (k)); }, scale) });
    resources.push_back (
        { named ("knob_order_lp.png"),
          drawKnobStrip (
              Palette::cutFace, 8, [] (int k) { return radians (-15.0f + 30.0f * static_cast<float> (k)); }, scale) });

    for (int b = 0; b < 4; ++b)
        resources.push_back (
            { named (bandToggles[b]),
              drawToggleStrip (bandCaptions[b], bandCaptions[b], Palette::bandColours[b], ToggleStyle::band, scale) });

    resources.push_back (
        { named ("toggle_hp.png"), drawToggleStrip ("HP", "HP", Palette::cutCaption, ToggleStyle::cut, scale) });
    resources.push_back (
        { named ("toggle_lp.png"), drawToggleStrip ("LP", "LP", Palette::cutCaption, ToggleStyle::cut, scale) });
    resources.push_back (
        { named ("toggle_size.png"), drawToggleStrip ("NORMAL", "LARGE", Palette::caption, ToggleStyle::size, scale) });
    resources.push_back ({ named ("switch_shelf.png"), drawShelfSwitch (scale) });
    resources.push_back ({ named ("digits.png"), drawDigits (scale) });
}

std::vector<Resource> drawAll()
{
    std::vector<Resource> resources;
    drawAll (resources, 1.0f, {});

    for (const auto& drawn : ArtworkScales::drawn)
        drawAll (resources, drawn.scale, drawn.suffix);

    return resources;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

/** Every 1x image (the first `count`) at 3x, nearest-neighbour, knob strips sampled at a few
    frames, for looking at. */
juce::Image drawContactSheet (const std::vector<Resource>& resources, size_t count)
{
    constexpr int zoom = 3, gap = 12;
    juce::Image sheet (juce::Image::ARGB, 1500, 1720, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff5a5c60));
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    auto draw = [&] (const juce::Image& img, juce::Rectangle<int> source, int x, int y)
    {
        g.drawImage (img, x, y, source.getWidth() * zoom, source.getHeight() * zoom, source.getX(), source.getY(),
                     source.getWidth(), source.getHeight());
    };

    draw (resources[0].image, resources[0].image.getBounds(), gap, gap);
    int x = 204 * zoom + 2 * gap, y = gap;

    for (size_t i = 1; i < count; ++i)
    {
        const auto& img = resources[i].image;
        const bool knob = img.getHeight() > img.getWidth() * 2 && img.getWidth() == 28;
        const int frames = knob ? img.getHeight() / img.getWidth() : 1;
        const int shown = knob ? juce::jmin (frames, 8) : 1;
        const int frameHeight = knob ? img.getWidth() : img.getHeight();
        const int rowHeight = frameHeight * zoom + gap;

        if (x + shown * (img.getWidth() * zoom + gap) > sheet.getWidth())
        {
            x = 204 * zoom + 2 * gap;
            y += rowHeight;
        }

        for (int s = 0; s < shown; ++s)
        {
            const int frame = frames > 8 ? s * (frames - 1) / 7 : s;
            draw (img, { 0, frame * frameHeight, img.getWidth(), frameHeight }, x, y);
            x += img.getWidth() * zoom + gap;
        }

        x = 204 * zoom + 2 * gap;
        y += rowHeight;
    }

    return sheet;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: vorla-artwork OUTPUT_DIR [--contact-sheet FILE.png]\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto outputDir = cwd.getChildFile (argv[1]);
    outputDir.createDirectory();

    const auto resources = drawAll();

    for (const auto& resource : resources)
    {
        if (! writePng (resource.image, outputDir.getChildFile (resource.file)))
        {
            std::cerr << "could not write " << resource.file << "\n";
            return 1;
        }
    }

    if (argc >= 4 && juce::String (argv[2]) == "--contact-sheet")
        if (! writePng (drawContactSheet (resources, resources.size() / (1 + std::size (ArtworkScales::drawn))),
                        cwd.getChildFile (argv[3])))
            return 1;

    std::cout << "wrote " << resources.size() << " images to " << outputDir.getFullPathName() << "\n";
    return 0;
}
