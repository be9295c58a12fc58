#include "Plot.h"

#include "ParameterIds.h"

#include "Hosting.h"
#include "editor/PanelLayout.h"

#include <cmath>
#include <complex>

namespace VorlaRender
{
namespace
{
void processBuffer (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio, int block)
{
    juce::MidiBuffer midi;

    for (int start = 0; start < audio.getNumSamples(); start += block)
    {
        const int n = std::min (block, audio.getNumSamples() - start);
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);
        plugin.processBlock (view, midi);
    }
}

/** The level in dB of a measured response at log-spaced points from 20 Hz to 20 kHz. */
std::vector<float> measuredResponse (juce::AudioPluginInstance& plugin, double rate, int block, int points)
{
    const int length = juce::nextPowerOfTwo (static_cast<int> (rate));
    juce::AudioBuffer<float> impulse (plugin.getMainBusNumInputChannels(), length);

    // Silence first, so no memory of earlier audio is in the measurement.
    impulse.clear();
    processBuffer (plugin, impulse, block);
    impulse.clear();

    for (int c = 0; c < impulse.getNumChannels(); ++c)
        impulse.setSample (c, 0, 1.0f);

    processBuffer (plugin, impulse, block);

    std::vector<float> db ((size_t) points);
    const float* h = impulse.getReadPointer (0);

    for (int k = 0; k < points; ++k)
    {
        const double f = 20.0 * std::pow (1000.0, k / double (points - 1));
        const auto step = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * f / rate);
        std::complex<double> phase (1.0, 0.0), sum;

        for (int n = 0; n < length; ++n, phase *= step)
            sum += static_cast<double> (h[n]) * phase;

        db[(size_t) k] = static_cast<float> (20.0 * std::log10 (std::max (std::abs (sum), 1.0e-10)));
    }

    return db;
}

} // namespace

void drawPlot (const PluginFactory& fresh, double rate, int block, const juce::File& file, const juce::String& title)
{
    constexpr int width = 800, height = 470, points = 400;
    const juce::Rectangle<float> area (60.0f, 44.0f, 720.0f, 360.0f);
    const auto xOf = [&] (double f)
    {
        return area.getX() + area.getWidth() * float (std::log (f / 20.0) / std::log (1000.0));
    };
    const auto yOf = [&] (float db)
    {
        return area.getCentreY() - area.getHeight() * 0.5f * db / 24.0f;
    };

    // The total, then each stage that is switched on, alone.
    struct Curve
    {
        juce::String name;
        juce::Colour colour;
        std::vector<float> db;
    };

    auto plugin = fresh();
    std::vector<Curve> curves { { "total", juce::Colours::white, measuredResponse (*plugin, rate, block, points) } };
    using namespace ParameterIds;
    const char* const switches[] = { id (bandEnabled (0)), id (bandEnabled (1)), id (bandEnabled (2)),
                                     id (bandEnabled (3)), id (hpEnabled),       id (lpEnabled) };

    for (int j = 0; j < 6; ++j)
    {
        if (findParameter (*plugin, switches[j])->getValue() <= 0.5f)
            continue;

        auto alone = fresh();

        for (int i = 0; i < 6; ++i)
            if (i != j)
                findParameter (*alone, switches[i])->setValueNotifyingHost (0.0f);

        const auto colour = j < 4 ? juce::Colour (PanelLayout::bandColours[j]) : juce::Colour (PanelLayout::cutColour);
        curves.push_back ({ juce::String (switches[j]).fromFirstOccurrenceOf ("_", false, false), colour,
                            measuredResponse (*alone, rate, block, points) });
    }

    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff25272b));
    g.setFont (12.0f);

    for (int db = -24; db <= 24; db += 6)
    {
        g.setColour (juce::Colour (db == 0 ? 0xff6a6d73 : 0xff3a3c41));
        g.drawHorizontalLine (juce::roundToInt (yOf (float (db))), area.getX(), area.getRight());
        g.setColour (juce::Colour (0xff9a9ca1));
        g.drawText (juce::String (db),
                    juce::Rectangle<float> (0.0f, yOf (float (db)) - 8.0f, area.getX() - 6.0f, 16.0f),
                    juce::Justification::centredRight);
    }

    for (const double f : { 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0 })
    {
        g.setColour (juce::Colour (0xff3a3c41));
        g.drawVerticalLine (juce::roundToInt (xOf (f)), area.getY(), area.getBottom());
        g.setColour (juce::Colour (0xff9a9ca1));
        g.drawText (f < 1000.0 ? juce::String (int (f)) : juce::String (int (f / 1000.0)) + "k",
                    juce::Rectangle<float> (xOf (f) - 30.0f, area.getBottom() + 6.0f, 60.0f, 16.0f),
                    juce::Justification::centred);
    }

    // What the picture is, and what its axes measure, so a saved plot explains itself.
    g.setColour (juce::Colour (0xffe0e1e4));
    g.setFont (15.0f);
    g.drawText (title, juce::Rectangle<float> (area.getX(), 8.0f, area.getWidth(), 24.0f),
                juce::Justification::centredLeft);
    g.setFont (12.0f);
    g.setColour (juce::Colour (0xff9a9ca1));
    g.drawText ("Frequency (Hz)",
                juce::Rectangle<float> (area.getX(), area.getBottom() + 26.0f, area.getWidth(), 16.0f),
                juce::Justification::centred);
    {
        const juce::Graphics::ScopedSaveState saved (g);
        const juce::Point<float> centre (14.0f, area.getCentreY());
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, centre.x, centre.y));
        g.drawText ("Level (dB)", juce::Rectangle<float> (centre.x - 60.0f, centre.y - 8.0f, 120.0f, 16.0f),
                    juce::Justification::centred);
    }

    g.reduceClipRegion (area.toNearestInt());

    // The total first, each stage thinner on top of it.
    for (size_t c = 0; c < curves.size(); ++c)
    {
        juce::Path path;

        for (int k = 0; k < points; ++k)
        {
            const auto x = xOf (20.0 * std::pow (1000.0, k / double (points - 1)));
            const auto y = yOf (juce::jlimit (-40.0f, 40.0f, curves[c].db[(size_t) k]));
            k == 0 ? path.startNewSubPath (x, y) : path.lineTo (x, y);
        }

        g.setColour (curves[c].colour);
        g.strokePath (path, juce::PathStrokeType (c == 0 ? 2.0f : 1.25f));
    }

    g.resetToDefaultState();
    g.setFont (12.0f);
    auto legend = juce::Rectangle<float> (area.getRight() - 70.0f, area.getY() + 8.0f, 60.0f, 15.0f);

    for (const auto& curve : curves)
    {
        g.setColour (curve.colour);
        g.drawText (curve.name, legend, juce::Justification::centredRight);
        legend.translate (0.0f, 15.0f);
    }

    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);
    writeBytes (file, png.getData(), png.getDataSize());
}

} // namespace VorlaRender
