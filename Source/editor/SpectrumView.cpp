/*
 * Draws the spectrum behind the response curves from audio the processor feeds it. A timer at
 * framesPerSecond calls update, which re-prepares both analysers on a change of mode or sample
 * rate, drains the processor's sample ring into them, turns their levels into paths with trace and
 * repaints the owning display; paint draws those paths. The processor's analyserTap, analyserMode
 * and analyserFeed are shared with the audio side: the tap is on for this view's lifetime.
 * setGeometry must be called before traces land inside the plot.
 */
#include "SpectrumView.h"

#include "PanelLayout.h"
#include "PluginProcessor.h"
#include "Widgets.h"

#include <algorithm>

namespace
{
/** How many samples are taken from the ring at a time. */
constexpr int chunk = 4096;
} // namespace

VLSpectrumView::VLSpectrumView (VorlaAudioProcessor& p, juce::Component& owner)
    : processor (p), display (owner), inputSamples (chunk), outputSamples (chunk)
{
    // Old samples are dropped before the tap opens, so the first frame shows only fresh audio.
    processor.analyserFeed.discard();
    processor.analyserTap = true;
    startTimerHz (framesPerSecond);
}

VLSpectrumView::~VLSpectrumView()
{
    stopTimer();
    processor.analyserTap = false;
}

void VLSpectrumView::setGeometry (std::vector<float> pointFreqs, float plotLeft, float plotTop, float plotBottom)
{
    left = plotLeft;
    top = plotTop;
    bottom = plotBottom;
    output.setFrequencies (pointFreqs);
    // Old paths were built for the old geometry; they come back on the next update.
    input.setFrequencies (std::move (pointFreqs));
    outputFill.clear();
    outputLine.clear();
    inputLine.clear();
}

float VLSpectrumView::yForDb (float db) const noexcept
{
    // Linear in dB: topDb maps to top and bottomDb to bottom.
    return top + (topDb - db) / (topDb - bottomDb) * (bottom - top);
}

void VLSpectrumView::timerCallback()
{
    update();
}

void VLSpectrumView::restart()
{
    preparedRate = processor.getSampleRate();
    output.prepare (preparedRate);
    input.prepare (preparedRate);
    processor.analyserFeed.discard();
}

void VLSpectrumView::setMode (int mode)
{
    processor.analyserMode = mode;
    update();
}

void VLSpectrumView::update()
{
    const int mode = processor.analyserMode.load();
    const bool hadTraces = ! (outputLine.isEmpty() && inputLine.isEmpty());

    // A new mode or sample rate re-prepares both analysers and drops samples taken under the old
    // settings.
    if (mode != shownMode || processor.getSampleRate() != preparedRate)
    {
        shownMode = mode;
        restart();
    }

    if (mode == VorlaAudioProcessor::analyserOff)
    {
        processor.analyserFeed.discard();
        outputFill.clear();
        outputLine.clear();
        inputLine.clear();

        // Repaints only when traces were shown, so an idle display is not repainted each frame.
        if (hadTraces)
            display.repaint();

        return;
    }

    // Everything fed since the last frame, but never more than the ring holds: however fast the
    // audio thread writes, a frame ends.
    const auto most = static_cast<int> (processor.analyserFeed.capacity());

    // Stops when the ring is empty or a capacity's worth has been read, so a frame always ends.
    for (int taken = 0, n;
         taken < most && (n = processor.analyserFeed.read (inputSamples.data(), outputSamples.data(), chunk)) > 0;
         taken += n)
    {
        output.add (outputSamples.data(), n);

        // In output mode the input samples are still read out of the ring but not analysed.
        if (mode == VorlaAudioProcessor::analyserInputAndOutput)
            input.add (inputSamples.data(), n);
    }

    trace (output.levels(), outputLine, &outputFill);

    if (mode == VorlaAudioProcessor::analyserInputAndOutput)
        trace (input.levels(), inputLine, nullptr);
    else
        inputLine.clear();

    // Repaints when something was shown before or is shown now.
    if (hadTraces || ! (outputLine.isEmpty() && inputLine.isEmpty()))
        display.repaint();
}

void VLSpectrumView::trace (const std::vector<float>& levels, juce::Path& line, juce::Path* fill) const
{
    line.clear();

    if (fill != nullptr)
        fill->clear();

    // Nothing above the scale's bottom, nothing drawn: silence leaves the display as it was.
    if (levels.empty() || *std::max_element (levels.begin(), levels.end()) <= bottomDb)
        return;

    for (size_t i = 0; i < levels.size(); ++i)
    {
        // Level i goes i units right of the plot's left edge.
        const float x = left + static_cast<float> (i);
        // Levels below the scale sit 1 dB under bottomDb, just below the plot's bottom.
        const float y = yForDb (std::max (levels[i], bottomDb - 1.0f));
        i == 0 ? line.startNewSubPath (x, y) : line.lineTo (x, y);
    }

    if (fill != nullptr)
    {
        *fill = line;
        // The fill closes one unit below the bottom, so its lower edge is not seen.
        fill->lineTo (left + static_cast<float> (levels.size() - 1), bottom + 1.0f);
        fill->lineTo (left, bottom + 1.0f);
        fill->closeSubPath();
    }
}

void VLSpectrumView::paint (juce::Graphics& g) const
{
    // Line widths in device pixels, as thin on a scaled screen as at 1x.
    const float hairline = 1.0f / devicePixelsPerUnit (g);

    // The output edge is drawn only with its fill; trace builds both or neither.
    if (! outputFill.isEmpty())
    {
        g.setColour (juce::Colour (PanelLayout::analyserFill));
        g.fillPath (outputFill);
        g.setColour (juce::Colour (PanelLayout::analyserEdge));
        g.strokePath (outputLine, juce::PathStrokeType (hairline));
    }

    if (! inputLine.isEmpty())
    {
        g.setColour (juce::Colour (PanelLayout::analyserInput));
        g.strokePath (inputLine, juce::PathStrokeType (0.75f * hairline));
    }
}

void VLSpectrumView::showMenu (juce::Component& target)
{
    juce::PopupMenu menu;
    const int mode = processor.analyserMode.load();
    menu.addSectionHeader ("Analyser");

    // The menu answers later; by then the editor may be closed, and this view with it.
    const juce::Component::SafePointer<juce::Component> alive (&display);
    // Each item gets its own callback; the SafePointer on the display stops a late answer from
    // touching a closed editor.
    const auto choose = [this, alive] (int chosen)
    {
        return [this, alive, chosen]
        {
            if (alive != nullptr)
                setMode (chosen);
        };
    };

    menu.addItem ("Off", true, mode == VorlaAudioProcessor::analyserOff, choose (VorlaAudioProcessor::analyserOff));
    menu.addItem ("Output", true, mode == VorlaAudioProcessor::analyserOutput,
                  choose (VorlaAudioProcessor::analyserOutput));
    menu.addItem ("Input and output", true, mode == VorlaAudioProcessor::analyserInputAndOutput,
                  choose (VorlaAudioProcessor::analyserInputAndOutput));
    // Returns at once; the chosen item's callback runs when the menu is answered.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target));
}
