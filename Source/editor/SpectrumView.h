#pragma once

#include "SpectrumAnalyser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class VorlaAudioProcessor;

/** The music's spectrum behind the response curve. Thirty times a second it takes what the audio
    thread fed the processor's analyser ring, analyses it here, off the audio thread, and asks the
    display to repaint: the output as a filled, muted trace and, when chosen, the input as a thin
    line. Its scale is its own: 0 dBFS at the plot's top to -90 dBFS at its bottom.

    While it exists the audio thread feeds the ring (and only then). Message thread only. */
class VLSpectrumView : private juce::Timer
{
public:
    static constexpr float topDb = 0.0f, bottomDb = -90.0f;
    static constexpr int framesPerSecond = 30;

    VLSpectrumView (VorlaAudioProcessor& processor, juce::Component& display);
    ~VLSpectrumView() override;

    /** The display's point frequencies (one per pixel from `left`) and the plot's top and bottom. */
    void setGeometry (std::vector<float> pointFreqs, float left, float top, float bottom);

    /** Takes everything fed since the last call, analyses it and rebuilds the traces. */
    void update();

    /** Draws the traces; the caller clips to the plot. */
    void paint (juce::Graphics& g) const;

    /** Shows the right-click menu: Off, Output, Input and output. */
    void showMenu (juce::Component& target);

    /** Chooses what is shown (a `VorlaAudioProcessor::AnalyserMode`) and starts afresh. */
    void setMode (int mode);

    /** The y of a level on the analyser's scale. */
    float yForDb (float db) const noexcept;

    juce::Path outputFill, outputLine, inputLine;

private:
    void timerCallback() override;
    void restart();
    void trace (const std::vector<float>& levels, juce::Path& line, juce::Path* fill) const;

    VorlaAudioProcessor& processor;
    juce::Component& display;
    SpectrumAnalyser output, input;
    std::vector<float> inputSamples, outputSamples;
    double preparedRate = 0.0;
    int shownMode = -1;
    float left = 0.0f, top = 0.0f, bottom = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (VLSpectrumView)
};
