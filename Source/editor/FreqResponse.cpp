/*
 * Draws the equaliser's response plot and turns mouse actions on its handles into parameter
 * changes. The constructor makes one Handle per band, then the high-pass and the low-pass; each
 * Handle's Curve refers to a dB buffer and a path that the display owns. resized sizes those
 * buffers and builds the log-frequency grid. updateFreqRes designs coefficients from the current
 * parameters and refills every curve, and paint draws grid, spectrum and curves. A 50 ms timer
 * picks up changes made off the message thread and moves the handles, while handle actions call
 * the owner's updateFreqRes to redraw at once.
 */
#include "FreqResponse.h"

#include "PanelLayout.h"
#include "PlacementMarks.h"
#include "PluginProcessor.h"
#include "Widgets.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float powerFloor = 1.0e-10f; // -100 dB

/** The first `count` powers as dB (no lower than the floor), plus `gainDb`. */
void powerToDb (std::vector<float>& values, int count, float gainDb)
{
    for (int i = 0; i < count; ++i)
    {
        const float v = values[(size_t) i];
        // Values are powers, hence 10·log10: a power of 4 becomes about 6.02 dB plus gainDb, and a
        // power of 0 is held at the floor instead of giving minus infinity.
        values[(size_t) i] = 10.0f * std::log10 (v > powerFloor ? v : powerFloor) + gainDb;
    }
}

/** Sets a parameter the way a host hears about it: the value, then the change message. */
void setParameter (juce::AudioProcessorParameter& parameter, float normalised)
{
    // The value is stored before listeners are told, so a listener that reads getValue() when
    // notified sees the new value.
    parameter.setValue (normalised);
    parameter.sendValueChangedMessageToListeners (normalised);
}

/** A change made in one step (a click, a wheel notch), as a gesture of its own, so that a host
    recording in touch or latch mode takes it. */
void setParameterInOneGesture (juce::AudioProcessorParameter& parameter, float normalised)
{
    // Drags instead keep one gesture open across many setParameter calls; see Handle::mouseDown
    // and endDragGestures.
    parameter.beginChangeGesture();
    setParameter (parameter, normalised);
    parameter.endChangeGesture();
}
} // namespace

//==============================================================================
VLFreqResponse::VLFreqResponse (VorlaAudioProcessor& p) : processor (p)
{
    using FilterStage::Setting;

    for (int b = 0; b < ParameterIds::numBands; ++b)
    {
        const auto band = p.band (b);
        const auto i = static_cast<size_t> (b);
        // Bands pass a gain parameter, so the Handle constructor gives them processor.qRange;
        // their stage is Setting::firstBandStage + b, and their curve refers to bandDb[b] and
        // bandPaths[b].
        handles.add (new Handle (this, juce::Colour (PanelLayout::bandColours[b]),
                                 { Setting::firstBandStage + b, bandDb[i], bandPaths[i] }, &band.enabled, &band.freq,
                                 &band.gain, &band.q, &band.place));
    }

    const juce::Colour cut (PanelLayout::cutColour);
    const auto addCut = [&] (const VorlaAudioProcessor::CutParameters& filter, Handle::Curve curve)
    {
        // Cut filters pass no gain: their handle moves only sideways and sits at -3 dB, and its q
        // slot holds the order parameter, whose range the constructor picks because gain is null.
        handles.add (
            new Handle (this, cut, curve, &filter.enabled, &filter.freq, nullptr, &filter.order, &filter.place));
    };

    // Added after the four bands, so `handles` holds bands first, then high-pass, then low-pass.
    addCut (p.highPass(), { Setting::hpStage, hpDb, hpPath });
    addCut (p.lowPass(), { Setting::lpStage, lpDb, lpPath });

    for (auto* handle : handles)
        addAndMakeVisible (handle);

    // paint fills every pixel with the gradient, so nothing behind needs drawing.
    setOpaque (true);
    // 50 ms gives about 20 ticks a second.
    startTimer (50);
}

VLFreqResponse::~VLFreqResponse()
{
    // Each Handle's destructor reaches owner->processor and ends its own gestures and audition, so
    // handles go while the display is still whole.
    handles.clear();
    stopTimer();
}

//==============================================================================
float VLFreqResponse::scale() const noexcept
{
    return processor.guiSize.load();
}

float VLFreqResponse::xForFreq (float freq) const noexcept
{
    // With 20 Hz to 20 kHz, logSpan is ln 1000 ≈ 6.908; 20 Hz lands on the left margin, 20 kHz at
    // margin + plotWidth, and about 632 Hz (the geometric middle) halfway.
    return std::log (freq / minFreq) * plotWidth() / logSpan() + marginXScaled();
}

float VLFreqResponse::yForDb (float db) const noexcept
{
    // With rangeDb 24: +24 dB maps to the top margin, -24 dB to margin + plotHeight, and 0 dB to
    // the middle.
    return (1.0f - (db + rangeDb) / (2.0f * rangeDb)) * plotHeight() + marginYScaled();
}

int VLFreqResponse::numPoints() const noexcept
{
    const float left = plotLeft();
    // Whole pixels of the plot's width; jmax keeps it from going negative when margins exceed the
    // width, and the tiny addend stops a value just under an integer from truncating down. At
    // width 300, scale 1: left 14, right 286, so 272 points.
    const int n = static_cast<int> (juce::jmax (plotRight(), left) - left + 0.00001f);
    // The buffers are sized to the component width in resized, so no more points than that may be
    // written.
    return juce::jmin (n, getWidth());
}

bool VLFreqResponse::isDraggingAHandle() const noexcept
{
    return std::any_of (handles.begin(), handles.end(), [] (const Handle* h) { return h->isDragging; });
}

//==============================================================================
void VLFreqResponse::resized()
{
    // Every buffer holds one value per pixel of the whole width, which numPoints never exceeds;
    // jmax guards a negative width.
    const auto width = static_cast<size_t> (juce::jmax (0, getWidth()));

    for (auto* array : { &pointFreqs, &pointSin2, &sumDb, &secondDb, &hpDb, &lpDb, &auditionDb })
        array->assign (width, 0.0f);

    for (auto& band : bandDb)
        band.assign (width, 0.0f);

    // The grid must match the new width before the curves are evaluated on it.
    buildGrid();
    updateFreqRes();
    repaint();
}

void VLFreqResponse::buildGrid()
{
    const int n = numPoints();

    if (n <= 0)
        return;

    const float span = logSpan();

    // Points are evenly spaced in log frequency: point 0 is minFreq and point n-1 is maxFreq; a
    // single point would divide by zero, so it takes minFreq.
    for (int i = 0; i < n; ++i)
        pointFreqs[(size_t) i] =
            n > 1 ? std::exp (static_cast<float> (i) * span / static_cast<float> (n - 1)) * minFreq : minFreq;

    // The sin² table depends on frequencies and curveSampleRate, so it is rebuilt whenever either
    // changes (here and in timerCallback).
    FilterStage::FilterResponse::createSin2W2 (pointSin2.data(), pointFreqs.data(), curveSampleRate, n);
    // The spectrum is given the same frequencies and plot edges, so it lines up with the curves.
    spectrum.setGeometry ({ pointFreqs.begin(), pointFreqs.begin() + n }, plotLeft(), plotTop(), plotBottom());
}

void VLFreqResponse::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        spectrum.showMenu (*this);
}

void VLFreqResponse::timerCallback()
{
    const double sampleRate = processor.getSampleRate();
    // An exact comparison: any change in the processor's rate rebuilds the grid before the curves
    // are redesigned.
    const bool newRate = sampleRate != curveSampleRate;

    if (newRate)
    {
        curveSampleRate = sampleRate;
        buildGrid();
    }

    // Coefficients are only redesigned when the parameters differ from what was last drawn, so
    // idle ticks skip the design.
    if (newRate || ! wantedSetting().sameAs (drawn))
        updateFreqRes();

    // Handles are moved and the display repainted on every tick, which follows automation of
    // frequency and gain even without a redesign.
    placeHandles();
    repaint();
}

// The ID and value are ignored: the whole setting is read again from the processor.
void VLFreqResponse::parameterChanged (const juce::String&, float)
{
    // Host automation arrives on the audio thread: there, leave it to the next tick.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        updateFreqRes();
        repaint();
    }
}

FilterStage::Setting VLFreqResponse::wantedSetting() const noexcept
{
    auto setting = processor.requestedSetting();
    // The curves' own rate replaces the processor's, so the design and the sameAs check in
    // timerCallback both use the rate the grid was built for.
    setting.sampleRate = static_cast<float> (curveSampleRate);
    return setting;
}

//==============================================================================
void VLFreqResponse::updateFreqRes()
{
    // With zero width the buffers are empty, so nothing may be written.
    if (getWidth() <= 0)
        return;

    const int n = numPoints();

    // Width remains but the margins leave no plot: stale curves are cleared so none is drawn.
    if (n <= 0)
    {
        for (auto* handle : handles)
            handle->curve.path.clear();

        auditionPath.clear();
        sumPath.clear();
        secondPath.clear();
        return;
    }

    // Stored before designing, so the timer compares later requests against what these curves
    // show.
    drawn = wantedSetting();
    drawn.designAll (coefficients);

    using FilterStage::FilterResponse::getResponse;
    const float* sin2 = pointSin2.data();

    for (int b = 0; b < 4; ++b)
    {
        const auto& set = coefficients.bands[(size_t) b];
        auto& power = bandDb[(size_t) b];
        // Passing true starts the buffer afresh for this band's single stage.
        getResponse (set, power.data(), sin2, n, true);

        // No grid point need fall on a peak's centre; put its exact gain there so the drawn
        // peak reaches what the knob says.
        if (set.lastType == FilterStage::peak && set.lastFreq > 0.0f)
        {
            // The centre's pixel index within the points, rounded by the +0.5 before truncation:
            // with plotWidth 272, a 1 kHz centre gives ln 50 / 6.908 · 272 ≈ 154.0, so index 154.
            const float k = xForFreq (set.lastFreq) - marginXScaled() + 0.5f;

            if (k >= 0.0f && k < static_cast<float> (n))
                power[(size_t) k] = std::pow (10.0f, set.lastGainDb * 0.1f);
        }
    }

    const auto cascade = [&] (const FilterStage::HigherOrderParams& set, std::vector<float>& power)
    {
        // The first section starts the curve (true); each further section is combined into it
        // (false), giving the whole cascade's response.
        getResponse (set.sections[0], power.data(), sin2, n, true);

        for (int k = 1; k < set.numSections(); ++k)
            getResponse (set.sections[k], power.data(), sin2, n, false);
    };

    cascade (coefficients.hp, hpDb);
    cascade (coefficients.lp, lpDb);

    // Where stages are placed apart, a curve for each channel of the pair they work on: the mid
    // (or left) takes the stages in stereo and on it, the side (or right) the stereo ones and its own.
    using FilterStage::Placement;
    // True if any switched-on stage sits at either of the two placements.
    const auto anyOn = [this] (Placement a, Placement b)
    {
        for (int stage = 0; stage < FilterStage::Setting::numStages; ++stage)
            if (drawn.isOn (stage) && (drawn.place[stage] == a || drawn.place[stage] == b))
                return true;

        return false;
    };

    const bool midSide = anyOn (Placement::mid, Placement::side), leftRight = anyOn (Placement::left, Placement::right);
    const bool apart = midSide || leftRight;
    // Only mid/side gives "M" and "S", only left/right gives "L" and "R", both give "ML" and "SR";
    // with nothing apart both are empty.
    firstLetters = apart ? juce::String (midSide ? "M" : "") + (leftRight || ! midSide ? "L" : "") : juce::String();
    secondLetters = apart ? juce::String (midSide ? "S" : "") + (leftRight || ! midSide ? "R" : "") : juce::String();

    // Only the n drawn points are summed, so only they are cleared.
    std::fill (sumDb.begin(), sumDb.begin() + n, 0.0f);
    std::fill (secondDb.begin(), secondDb.begin() + n, 0.0f);

    for (auto* handle : handles)
    {
        auto& values = handle->curve.db;
        // Every curve is converted and pathed, even for filters switched off, because a hovered
        // handle shows its own curve.
        powerToDb (values, n, 0.0f);
        fillPathFromData (handle->curve.path, values.data(), n);

        // Stages switched off add nothing to either total.
        if (! drawn.isOn (handle->curve.stage))
            continue;

        const auto where = drawn.place[handle->curve.stage];
        // A stereo stage counts in both totals; mid or left only in the first, side or right only
        // in the second. Adding in dB multiplies the stages' gains.
        const bool first = where == Placement::stereo || where == Placement::mid || where == Placement::left;
        const bool second = where == Placement::stereo || where == Placement::side || where == Placement::right;

        for (int i = 0; i < n; ++i)
        {
            sumDb[(size_t) i] += first ? values[(size_t) i] : 0.0f;
            secondDb[(size_t) i] += second ? values[(size_t) i] : 0.0f;
        }
    }

    fillPathFromData (sumPath, sumDb.data(), n);
    secondPath.clear();

    // The second total is always summed but only drawn when some stage is placed apart; otherwise
    // secondPath stays empty, which paint tests.
    if (apart)
        fillPathFromData (secondPath, secondDb.data(), n);

    auditionPath.clear();

    for (const auto* handle : handles)
        if (handle->isAuditioning())
        {
            const auto audition = drawn.auditionOf (handle->curve.stage);
            FilterStage::MZTiBiquadParams filter;
            // The auditioned filter is designed as one biquad with 0 dB gain at the drawn rate;
            // its gain is added afterwards.
            filter.setFilter (audition.freq, audition.q, 0.0f, audition.shape, drawn.sampleRate);
            getResponse (filter, auditionDb.data(), sin2, n, true);
            // The audition gain is an amplitude, so 20·log10: a gain of 2 adds about 6.02 dB.
            powerToDb (auditionDb, n, 20.0f * std::log10 (audition.gain));
            fillPathFromData (auditionPath, auditionDb.data(), n);
        }
}

void VLFreqResponse::fillPathFromData (juce::Path& curvePath, const float* data, int count) const
{
    curvePath.clear();

    if (count <= 0)
        return;

    const float left = plotLeft();
    // Point i sits i pixels right of plotLeft, matching the grid built in buildGrid.
    curvePath.startNewSubPath (left, yForDb (data[0]));

    for (int i = 1; i < count; ++i)
        curvePath.lineTo (left + static_cast<float> (i), yForDb (data[i]));
}

void VLFreqResponse::placeHandles()
{
    // Handle radius is 4 units at the current scale, rounded: at scale 1.5 it is 6, so handles are
    // 12 pixels across.
    const int r = static_cast<int> (4.0f * scale() + 0.5f);

    for (auto* handle : handles)
    {
        // Read from the parameters, not from `drawn`, so handles follow changes before the curves
        // are redesigned.
        const float f = handle->freqRange.convertFrom0to1 (handle->freqParam->getValue());
        const float d =
            handle->gainParam != nullptr ? handle->gainRange.convertFrom0to1 (handle->gainParam->getValue()) : -3.0f;
        const int x = static_cast<int> (xForFreq (f));
        const int y = static_cast<int> (yForDb (d));
        handle->setBounds (x - r, y - r, 2 * r, 2 * r);
    }
}

//==============================================================================
void VLFreqResponse::paint (juce::Graphics& g)
{
    const float s = scale();
    const auto height = static_cast<float> (getHeight());

    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0xff666666), 0.0f, 0.0f, juce::Colour (0xff333333), 0.0f, height, false));
    g.fillAll();

    g.setColour (juce::Colour (0x19d3d3d3));
    g.setFont (g.getCurrentFont().withHeight (height * 0.5f));
    g.drawText ("Vorla", getLocalBounds(), juce::Justification::centred, false);

    const juce::Font font (7.0f * s);
    const float fh = font.getHeight();
    g.setFont (font);

    const float xL = plotLeft(), xR = plotRight(), yT = plotTop(), yB = plotBottom();
    const juce::Colour bright (0xffcccccc), text (0xff999999), faint (0x33999999);

    // Lines one pixel wide at 1x stay one device pixel on a scaled screen, on the device pixel
    // nearest their place, rather than growing with the scale.
    const float d = devicePixelsPerUnit (g);
    // d device pixels per unit: at d = 2 a hairline is 0.5 units, one device pixel, and 10.3 snaps
    // to floor(20.6 + 0.5) / 2 = 10.5.
    const float hairline = 1.0f / d;
    const auto onDevicePixel = [d] (float v)
    {
        return std::floor (v * d + 0.5f) / d;
    };

    for (int i = 0; i < 9; ++i)
    {
        // Lines from -24 to +24 dB every 6 dB; even indices (-24, -12, 0, +12, +24) are bright and
        // labelled on both sides, odd ones faint and bare.
        const int level = -24 + 6 * i;
        const float yf = onDevicePixel (yForDb (static_cast<float> (level)));

        if (i % 2 == 0)
        {
            const juce::String label = " " + juce::String (level) + " ";
            g.setColour (bright);
            // Label boxes are two font heights tall, centred on the line: one fills the left
            // margin, the other starts at the plot's right edge.
            g.drawText (label, juce::Rectangle<float> (0.0f, yf - fh, xL, 2.0f * fh), juce::Justification::centredRight,
                        false);
            g.drawText (label, juce::Rectangle<float> (juce::jmax (xR, xL), yf - fh, 100.0f, 2.0f * fh),
                        juce::Justification::centredLeft, false);
            g.setColour (text);
        }
        else
        {
            g.setColour (faint);
        }

        // A plot with no width draws no lines.
        if (xR > xL)
            g.fillRect (juce::Rectangle<float> (xL, yf, xR - xL, hairline));
    }

    static constexpr float gridFreqs[10] = { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };

    for (int i = 0; i < 10; ++i)
    {
        const float f = gridFreqs[i];
        const float xf = onDevicePixel (xForFreq (f));

        // Only 100 Hz, 1 kHz and 10 kHz are labelled, above and below the plot; 1000 becomes "1k"
        // and 10000 "10k".
        if (i == 2 || i == 5 || i == 8)
        {
            const juce::String label =
                f < 1000.0f ? juce::String (static_cast<int> (f)) : juce::String (static_cast<int> (f * 0.001f)) + "k";
            g.setColour (bright);
            g.drawText (label, juce::Rectangle<float> (xf - 100.0f, juce::jmax (yB, yT) + 2.0f * s, 200.0f, fh),
                        juce::Justification::centred, false);
            g.drawText (label, juce::Rectangle<float> (xf - 100.0f, yT - 2.0f * s - fh, 200.0f, fh),
                        juce::Justification::centred, false);
            g.setColour (text);
        }
        else
        {
            g.setColour (faint);
        }

        if (yB > yT)
            g.fillRect (juce::Rectangle<float> (xf, yT, hairline, yB - yT));
    }

    // Rounded to whole pixels; it both clips the curves and is framed at the end.
    const auto plot = juce::Rectangle<int>::leftTopRightBottom (juce::roundToInt (xL), juce::roundToInt (yT),
                                                                juce::roundToInt (xR), juce::roundToInt (yB));
    {
        // The clip is undone when this block ends, so the frame and labels outside stay drawable.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (plot);
        spectrum.paint (g);

        // A filter's own curve shows only while its handle is hovered or dragged.
        for (const auto* handle : handles)
        {
            if (handle->isMouseOver() || handle->isDragging)
            {
                g.setColour (handle->colour);
                g.strokePath (handle->curve.path, juce::PathStrokeType (hairline));
            }
        }

        for (const auto* handle : handles)
            if (handle->isAuditioning())
            {
                g.setColour (handle->colour.brighter (0.6f));
                // Drawn twice as thick as the other curves.
                g.strokePath (auditionPath, juce::PathStrokeType (2.0f * hairline));
            }

        // A single white total unless stages are placed apart; then the second channel goes first
        // so the first channel's curve lies on top.
        if (secondPath.isEmpty())
        {
            g.setColour (juce::Colours::white);
            g.strokePath (sumPath, juce::PathStrokeType (hairline));
        }
        else
        {
            g.setColour (juce::Colour (PanelLayout::secondChannelCurve));
            g.strokePath (secondPath, juce::PathStrokeType (hairline));
            g.setColour (juce::Colour (PanelLayout::firstChannelCurve));
            g.strokePath (sumPath, juce::PathStrokeType (hairline));
            PlacementMarks::drawLegend (g, firstLetters, secondLetters, plot.toFloat(), s);
        }
    }

    g.setColour (bright);
    g.drawRect (plot.toFloat(), hairline);
}

//==============================================================================
VLFreqResponse::Handle::Handle (VLFreqResponse* ownerDisplay, juce::Colour filterColour, Curve filterCurve,
                                juce::AudioProcessorParameter* enabled, juce::AudioProcessorParameter* freq,
                                juce::AudioProcessorParameter* gain, juce::AudioProcessorParameter* q,
                                juce::RangedAudioParameter* place)
    : owner (ownerDisplay),
      curve (filterCurve),
      freqRange (ownerDisplay->processor.freqRange),
      gainRange (ownerDisplay->processor.gainRange),
      qRange (gain != nullptr ? ownerDisplay->processor.qRange : ownerDisplay->processor.orderRange),
      enabledParam (enabled),
      freqParam (freq),
      gainParam (gain),
      qParam (q),
      placeParam (place),
      colour (filterColour)
{
}

VLFreqResponse::Handle::~Handle()
{
    // Closing the editor ends an audition; the display is going too, so nothing is redrawn.
    if (auditioning)
        owner->processor.auditionStage = -1;

    // Cleared before endDragGestures, so setAuditioning(false) returns at once and does not call
    // updateFreqRes on a display being torn down.
    auditioning = false;
    endDragGestures();
}

bool VLFreqResponse::Handle::isOn() const noexcept
{
    // The normalised switch counts as on above 0.5.
    return enabledParam->getValue() > 0.5f;
}

FilterStage::Placement VLFreqResponse::Handle::placement() const noexcept
{
    return VorlaAudioProcessor::placementOf (*placeParam);
}

void VLFreqResponse::Handle::showPlacementMenu()
{
    juce::PopupMenu menu;
    const int current = static_cast<int> (placement());
    // The menu answers later; by then the editor may be closed, and this handle with it.
    const juce::Component::SafePointer<Handle> alive (this);

    // One item per placement, the current one ticked; the chosen index is turned into the
    // parameter's normalised value.
    for (int choice = 0; choice < ParameterIds::numPlacements; ++choice)
        menu.addItem (ParameterIds::placementNames[choice], true, choice == current,
                      [alive, choice]
                      {
                          if (alive != nullptr)
                          {
                              setParameterInOneGesture (*alive->placeParam,
                                                        alive->placeParam->convertTo0to1 (static_cast<float> (choice)));
                              // Redrawn at once instead of waiting for the next tick.
                              alive->owner->updateFreqRes();
                              alive->owner->repaint();
                          }
                      });

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
}

void VLFreqResponse::Handle::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        showPlacementMenu();
        // Returns before any gesture begins, so isDragging stays false and mouseDrag ignores the
        // movement.
        return;
    }

    // Alt listens to the filter without switching it on; a plain press switches it on.
    if (e.mods.isAltDown())
        setAuditioning (true);
    else if (! isOn())
        setParameterInOneGesture (*enabledParam, 1.0f);

    // The pointer may travel past screen edges while dragging; mouseUp switches this off again.
    juce::Desktop::getInstance().getMainMouseSource().enableUnboundedMouseMovement (true);
    downPos = getPosition() + e.getPosition();
    lastDragPos = e.getEventRelativeTo (owner).position;
    // Values at the press plus a fresh offset: the drag is relative, wherever on the handle it
    // began.
    dragOffset = {};
    pressFreq = freqRange.convertFrom0to1 (freqParam->getValue());
    pressGain = gainParam != nullptr ? gainRange.convertFrom0to1 (gainParam->getValue()) : 0.0f;

    // The drag is one gesture for each parameter it moves, from press to release.
    if (! isDragging)
        for (auto* parameter : { freqParam, gainParam })
            if (parameter != nullptr)
                parameter->beginChangeGesture();

    isDragging = true;
}

void VLFreqResponse::Handle::mouseDrag (const juce::MouseEvent& e)
{
    // A right-click's menu began no drag.
    if (! isDragging)
        return;

    // The pointer's movement since the last event, in display pixels (the handle itself moves).
    const auto at = e.getEventRelativeTo (owner).position;
    // With dragSpeed 0.25, 100 pixels of pointer movement add 25 to the offset; Shift scales it
    // further by fineDragFactor.
    const float speed = dragSpeed * (e.mods.isShiftDown() ? fineDragFactor : 1.0f);
    dragOffset += (at - lastDragPos) * speed;
    lastDragPos = at;
    followDrag();
}

void VLFreqResponse::Handle::followDrag()
{
    const auto& display = *owner;
    // Pixels per natural-log unit of frequency and per dB: a 272-pixel plot gives 272 / 6.908 ≈
    // 39.4, a 192-pixel one 192 / 48 = 4.
    const float pixelsPerLog = display.plotWidth() / display.logSpan();
    const float pixelsPerDb = display.plotHeight() / (2.0f * display.rangeDb);

    // A plot with no size (or a NaN ratio) changes nothing.
    if (! (pixelsPerLog > 0.0f && pixelsPerDb > 0.0f))
        return;

    // No further than the ranges' ends, so a drag turning back moves the filter at once.
    dragOffset.x = juce::jlimit (std::log (freqRange.start / pressFreq) * pixelsPerLog,
                                 std::log (freqRange.end / pressFreq) * pixelsPerLog, dragOffset.x);
    dragOffset.y = juce::jlimit ((pressGain - gainRange.end) * pixelsPerDb, (pressGain - gainRange.start) * pixelsPerDb,
                                 dragOffset.y);

    // An offset of 27.3 pixels at 39.4 per unit is exp(0.693) ≈ 2, so a press at 1000 Hz moves to
    // 2000 Hz before snapping.
    const float freq = freqRange.snapToLegalValue (pressFreq * std::exp (dragOffset.x / pixelsPerLog));

    // Only a value that differs after snapping is sent, so small movements within a step send
    // nothing.
    if (freq != freqRange.convertFrom0to1 (freqParam->getValue()))
        setParameter (*freqParam, freqRange.convertTo0to1 (freq));

    if (gainParam != nullptr)
    {
        // Screen y grows downward, so moving up raises the gain: an offset of -24 pixels at 4 per
        // dB adds 6 dB.
        const float gain = gainRange.snapToLegalValue (pressGain - dragOffset.y / pixelsPerDb);

        if (gain != gainRange.convertFrom0to1 (gainParam->getValue()))
            setParameter (*gainParam, gainRange.convertTo0to1 (gain));
    }
}

void VLFreqResponse::Handle::mouseUp (const juce::MouseEvent&)
{
    juce::Desktop::getInstance().getMainMouseSource().enableUnboundedMouseMovement (false);
    endDragGestures();
}

void VLFreqResponse::Handle::endDragGestures()
{
    // Gestures end only if a press began them.
    if (isDragging)
        for (auto* parameter : { freqParam, gainParam })
            if (parameter != nullptr)
                parameter->endChangeGesture();

    isDragging = false;
    // A release also ends any audition.
    setAuditioning (false);
}

void VLFreqResponse::Handle::setAuditioning (bool on)
{
    // No change means no redesign or repaint.
    if (on == auditioning)
        return;

    auditioning = on;
    // The processor hears only one stage at a time; -1 clears it, as in the destructor.
    owner->processor.auditionStage = on ? curve.stage : -1;
    owner->updateFreqRes();
    owner->repaint();
}

void VLFreqResponse::Handle::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Listening twice in a row switches nothing.
    if (isOn() && ! e.mods.isAltDown() && ! e.mods.isPopupMenu())
        setParameterInOneGesture (*enabledParam, 0.0f);
}

float VLFreqResponse::Handle::notchesIn (const juce::MouseWheelDetails& wheel) noexcept
{
    // Sideways scrolling is not a change of Q or slope.
    if (! std::isfinite (wheel.deltaY) || std::abs (wheel.deltaX) > std::abs (wheel.deltaY))
        return 0.0f;

    // wheelNotch is 50/256 ≈ 0.195, so deltaY 0.39 is two notches; a reversed wheel's sign is
    // flipped back.
    const float notches = (wheel.isReversed ? -wheel.deltaY : wheel.deltaY) / wheelNotch;

    // A notched wheel steps whole steps, whatever the platform's size of a notch; smooth
    // scrolling, and a touchpad reporting fractions of a notch, moves by its size.
    if (! wheel.isSmooth && std::abs (notches) >= 0.5f)
        return std::round (notches);

    return notches;
}

void VLFreqResponse::Handle::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (qParam == nullptr)
        return;

    const float notches = notchesIn (wheel);

    if (notches == 0.0f)
        return;

    if (gainParam != nullptr)
    {
        // Bands change Q in normalised steps: 0.02 a notch, 0.004 with Command held, clamped to
        // 0..1; three notches add 0.06.
        const float step = e.mods.isCommandDown() ? 0.004f : 0.02f;
        const float v = juce::jlimit (0.0f, 1.0f, qParam->getValue() + notches * step);

        if (v != qParam->getValue())
            setParameterInOneGesture (*qParam, v);

        return;
    }

    // A slope moves in whole 6 dB/oct steps; smooth scrolling gathers its fractions until they
    // make one, starting afresh when it turns or pauses.
    const auto now = juce::Time::getMillisecondCounter();

    // A pause over 500 ms or a change of direction (opposite signs give a negative product)
    // discards the gathered fraction.
    if (now - lastWheelMs > 500 || slopeNotches * notches < 0.0f)
        slopeNotches = 0.0f;

    lastWheelMs = now;
    slopeNotches += notches;
    // Truncation toward zero: 1.7 gathered gives one step and keeps 0.7; -1.2 gives -1 and keeps
    // -0.2.
    const float steps = std::trunc (slopeNotches);
    slopeNotches -= steps;

    if (steps == 0.0f)
        return;

    // The step is added in the slope's own units, then snapped to a legal value of its range.
    const float slope = qRange.snapToLegalValue (qRange.convertFrom0to1 (qParam->getValue()) + steps);
    const float v = juce::jlimit (0.0f, 1.0f, qRange.convertTo0to1 (slope));

    if (v != qParam->getValue())
        setParameterInOneGesture (*qParam, v);
}

void VLFreqResponse::Handle::paint (juce::Graphics& g)
{
    // A release the handle never saw (the window lost the mouse) still ends the drag's gestures.
    if ((isDragging || auditioning) && ! isMouseButtonDown())
        endDragGestures();

    // Handles are only drawn while the pointer is over the display or one is being dragged.
    if (! (owner->isMouseOver (true) || owner->isDraggingAHandle()))
        return;

    const auto bounds = getLocalBounds().toFloat();

    if (auditioning)
    {
        // Heard alone: a bright ring around the brightened handle.
        g.setColour (colour.brighter (0.6f));
        g.fillEllipse (bounds);
        g.setColour (juce::Colours::white);
        g.drawEllipse (bounds.reduced (0.5f), 1.0f);
        paintPlacement (g);
        return;
    }

    // A switched-off filter's handle is drawn at half alpha.
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (isOn() ? 0xff : 0x7f)));
    g.fillEllipse (bounds);
    paintPlacement (g);
}

void VLFreqResponse::Handle::paintPlacement (juce::Graphics& g)
{
    const char* letter = PlacementMarks::letterOf (placement());
    const int pixel = PlacementMarks::letterPixel (g, owner->scale());
    const auto size = PlacementMarks::measure (letter) * pixel;

    // A zero-width measure means there is no letter to draw.
    if (size.x == 0)
        return;

    // Centred on the handle in whole device pixels, dark on its colour.
    const float d = devicePixelsPerUnit (g);
    const auto centre = getLocalBounds().toFloat().getCentre();
    g.setColour (juce::Colour (0xff1a1a1a));
    // Half the letter's size in device pixels, halved by integer division and then divided by d,
    // keeps its corner on whole device pixels.
    PlacementMarks::draw (
        g, letter, { centre.x - static_cast<float> (size.x / 2) / d, centre.y - static_cast<float> (size.y / 2) / d },
        pixel);
}
