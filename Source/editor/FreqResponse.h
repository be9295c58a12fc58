#pragma once

#include "Setting.h"
#include "SpectrumView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cmath>
#include <vector>

class VorlaAudioProcessor;

/** The response display: a log-frequency grid from 20 Hz to 20 kHz over -24..+24 dB, the total
    response of everything switched on, one handle per band and cut filter, and the music's
    spectrum behind them.

    Curves, paths and handles belong to the message thread. The display designs its own
    coefficient sets from the parameter values, with the processor's design routines, so the curve
    never waits for an audio block and shares nothing with the audio thread. Changes made on the
    message thread are drawn at once; each timer tick draws whatever else changed (host
    automation, a restored state, the sample rate).
*/
class VLFreqResponse : public juce::Component, public juce::Timer, public juce::AudioProcessorValueTreeState::Listener
{
public:
    /** The round marker of one band or cut filter: press switches it on, double-click off, drag
        moves frequency (and a band's gain), the wheel changes Q or slope, a right-click offers
        where in the stereo picture it works; a letter on it says where, unless in stereo.
    */
    class Handle : public juce::Component
    {
    public:
        /** The filter's own curve on the display: its stage in the setting, its response in dB
            (one value a point) and the path drawn from it. */
        struct Curve
        {
            int stage;
            std::vector<float>& db;
            juce::Path& path;
        };

        Handle (VLFreqResponse* owner, juce::Colour colour, Curve curve, juce::AudioProcessorParameter* enabled,
                juce::AudioProcessorParameter* freq, juce::AudioProcessorParameter* gain,
                juce::AudioProcessorParameter* q, juce::RangedAudioParameter* place);
        ~Handle() override;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        void paint (juce::Graphics&) override;

        /** Whether the filter's switch is on. */
        bool isOn() const noexcept;
        /** Ends what a press began: the change gestures and an audition. */
        void endDragGestures();
        /** Whether the output is what this filter works on alone, while Alt held it pressed. */
        bool isAuditioning() const noexcept { return auditioning; }
        /** Where in the stereo picture the filter works. */
        FilterStage::Placement placement() const noexcept;
        /** Offers the placements in a menu; the one chosen is set in one gesture. */
        void showPlacementMenu();

        VLFreqResponse* owner;
        Curve curve;
        juce::NormalisableRange<float> freqRange, gainRange, qRange;
        juce::AudioProcessorParameter* enabledParam;
        juce::AudioProcessorParameter* freqParam;
        juce::AudioProcessorParameter* gainParam;
        juce::AudioProcessorParameter* qParam;
        juce::RangedAudioParameter* placeParam;
        juce::Point<int> downPos;
        bool isDragging = false;
        float dragSpeed = 0.25f;
        juce::Colour colour;

        /** One notch of a mouse wheel, as the window system reports it (X11's fixed amount). */
        static constexpr float wheelNotch = 50.0f / 256.0f;

    private:
        /** Sets frequency and gain `dragOffset` pixels away from where they were at the press. */
        void followDrag();
        /** Notches (or a fraction of one, from smooth scrolling) in the wheel event's delta. */
        static float notchesIn (const juce::MouseWheelDetails&) noexcept;

        // A drag moves the filter by the pointer's movement from the press, wherever on the
        // handle it began: the values at the press plus the accumulated offset in display pixels.
        float pressFreq = 0.0f, pressGain = 0.0f;
        juce::Point<float> lastDragPos, dragOffset;
        // Smooth scrolling's fractions of a slope step, until they make a whole one.
        float slopeNotches = 0.0f;
        juce::uint32 lastWheelMs = 0;
        bool auditioning = false;

        void setAuditioning (bool on);
        /** The placement's letter, centred on the handle. */
        void paintPlacement (juce::Graphics&);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Handle)
    };

    explicit VLFreqResponse (VorlaAudioProcessor&);
    ~VLFreqResponse() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    /** A right-click opens the analyser's menu. */
    void mouseDown (const juce::MouseEvent&) override;
    void timerCallback() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Designs the current parameter values and recomputes every curve (message thread). */
    void updateFreqRes();
    /** The setting the curves show. */
    const FilterStage::Setting& drawnSetting() const noexcept { return drawn; }
    /** Builds a curve of `count` points, one per pixel from the plot's left edge. */
    void fillPathFromData (juce::Path& path, const float* data, int count) const;

    /** Plot geometry at the current size and scale, in single precision. */
    float scale() const noexcept;
    float marginXScaled() const noexcept { return static_cast<float> (marginX) * scale(); }
    float marginYScaled() const noexcept { return static_cast<float> (marginY) * scale(); }
    float plotWidth() const noexcept { return static_cast<float> (getWidth()) - 2.0f * marginXScaled(); }
    float plotHeight() const noexcept { return static_cast<float> (getHeight()) - 2.0f * marginYScaled(); }
    float logSpan() const noexcept { return std::log (maxFreq / minFreq); }
    float xForFreq (float freq) const noexcept;
    float yForDb (float db) const noexcept;
    /** Left, top, right and bottom of the plot, outward to whole pixels. */
    float plotLeft() const noexcept { return std::floor (xForFreq (minFreq)); }
    float plotRight() const noexcept { return std::ceil (xForFreq (maxFreq)); }
    float plotTop() const noexcept { return std::floor (yForDb (rangeDb)); }
    float plotBottom() const noexcept { return std::ceil (yForDb (-rangeDb)); }
    /** Number of curve points: one per pixel of the plot's width. */
    int numPoints() const noexcept;
    /** Whether any handle is being dragged: the handles then stay in sight. */
    bool isDraggingAHandle() const noexcept;

    VorlaAudioProcessor& processor;
    double curveSampleRate = 44100.0;
    int marginX = 14, marginY = 14;
    float rangeDb = 24.0f;
    float minFreq = 20.0f, maxFreq = 20000.0f;

    std::vector<float> pointFreqs, pointSin2, sumDb;
    std::array<std::vector<float>, 4> bandDb;
    std::vector<float> hpDb, lpDb;

    std::array<juce::Path, 4> bandPaths;
    juce::Path hpPath, lpPath, sumPath;
    /** Where stages are placed apart, `sumDb` and `sumPath` are the mid's or left's total and these
        the side's or right's, named in the legend by the letters of the placements each shows;
        otherwise these are empty. */
    std::vector<float> secondDb;
    juce::Path secondPath;
    juce::String firstLetters, secondLetters;
    /** What the held handle's filter works on, while it is auditioned; empty otherwise. */
    std::vector<float> auditionDb;
    juce::Path auditionPath;

    /** The bands Low to High, then the high-pass and the low-pass, each with its curve. */
    juce::OwnedArray<Handle> handles;

    /** The spectrum behind the curves. */
    VLSpectrumView spectrum { processor, *this };

private:
    /** The frequency grid and its sin^2 table for the current width and sample rate. */
    void buildGrid();
    /** What the parameters ask for now, at the curves' sample rate. */
    FilterStage::Setting wantedSetting() const noexcept;
    /** Moves every handle to its filter's frequency and gain. */
    void placeHandles();

    /** The display's own designs of `drawn` (message thread only). */
    FilterStage::Coefficients coefficients;
    FilterStage::Setting drawn;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLFreqResponse)
};
