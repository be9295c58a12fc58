// The response display and its handles, inside a real editor on a prepared processor.

#include "../processor/ProcessorTestHelpers.h"
#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace vorla::test;

namespace
{
/** A processor at 48 kHz with its editor open at the given scale. */
struct OpenDisplay
{
    // The scale goes into guiSize before the editor is built, so the editor opens at that size;
    // the 1.0 and 1.5 rows of the layout test depend on this. The closing tick lets every test
    // start from a display that already has its sample rate and placed handles.
    explicit OpenDisplay (float scale = 1.0f)
    {
        processor.setPlayConfigDetails (2, 2, 48000.0, 512);
        processor.guiSize = scale;
        editor = std::make_unique<VorlaAudioProcessorEditor> (processor);
        tick();
    }

    /** One tick of the display's timer: sample rate, deferred refresh, handle placement. */
    void tick() { display().timerCallback(); }

    // These accessors reach straight into the editor's members, so tests read the same paths and
    // arrays that paint uses.
    VLFreqResponse& display() { return editor->freqResponse; }
    VLFreqResponse::Handle& handle (int j) { return *display().handles[j]; }

    /** Changes a parameter the way the host or a knob does, then lets the display follow. */
    void set (const char* id, float plain)
    {
        // The tick is needed because some changes, such as those made on other threads, reach the
        // curve only on the display's timer; until then it still shows the old state.
        setPlain (processor, id, plain);
        tick();
    }

    // A flat curve has bounds of height 0 at the 0 dB row, which several tests use as the sign
    // that nothing is switched on.
    juce::Rectangle<float> totalCurve() { return display().sumPath.getBounds(); }

    VorlaAudioProcessor processor;
    std::unique_ptr<VorlaAudioProcessorEditor> editor;
};

// The event's position is in c's local coordinates, and c is both its event and original
// component. It is marked as dragged whenever `at` differs from `downAt`, so a press without a
// move never counts as a drag.
juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> at, juce::Point<float> downAt,
                             juce::ModifierKeys mods = {}, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             at,
             mods,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &c,
             &c,
             now,
             downAt,
             now,
             clicks,
             at != downAt };
}

/** Presses the handle `grab` pixels from its centre and drags it by (dx, dy) pixels of pointer
    movement, in two moves. */
void drag (VLFreqResponse::Handle& handle, float dx, float dy, juce::Point<float> grab = {},
           juce::ModifierKeys mods = {})
{
    // The grab offset lets rows press off centre; a handle that followed the pointer's position
    // rather than its movement would jump by that offset.
    const auto down = handle.getLocalBounds().getCentre().toFloat() + grab;
    const juce::Point<float> moved (dx, dy);
    handle.mouseDown (mouseEvent (handle, down, down, mods));
    // The halfway move comes before the final one, as in a real drag with several events; the
    // expected results depend only on the total movement.
    handle.mouseDrag (mouseEvent (handle, down + moved * 0.5f, down, mods));
    handle.mouseDrag (mouseEvent (handle, down + moved, down, mods));
    handle.mouseUp (mouseEvent (handle, down + moved, down, mods));
}

struct Wheel
{
    // Only deltaY has no default, so `{ notch }` is a plain vertical notch, and `{ 0.0f, notch,
    // true }` is a smooth sideways scroll.
    float deltaY, deltaX = 0.0f;
    bool smooth = false, reversed = false;
};

void wheel (VLFreqResponse::Handle& handle, Wheel w, juce::ModifierKeys mods = {})
{
    // The details are value-initialised, so any field not set below is zero or false.
    juce::MouseWheelDetails details {};
    details.deltaX = w.deltaX;
    details.deltaY = w.deltaY;
    details.isSmooth = w.smooth;
    details.isReversed = w.reversed;
    const auto centre = handle.getLocalBounds().getCentre().toFloat();
    handle.mouseWheelMove (mouseEvent (handle, centre, centre, mods), details);
}

/** 10 log10 |H|^2 of an analog Butterworth high-pass of `order` at f. */
double butterworthHighPassDb (double f, double cutoff, int order)
{
    // At f equal to the cutoff this gives -10·log10(2), about -3.01 dB, for every order. At half
    // the cutoff with order 2 it gives -10·log10(1 + 16), about -12.3 dB.
    return -10.0 * std::log10 (1.0 + std::pow (cutoff / f, 2.0 * order));
}
} // namespace

TEST (ResponseDisplay, LaysOutItsPlotAndGridAtBothSizes)
{
    struct Row
    {
        float scale;
        juce::Rectangle<int> bounds;
        juce::Rectangle<float> plot;
        int points;
    };

    // At scale 1.0 the plot spans x 14..180 and y 14..95, so it is 166 pixels wide and the curve
    // has 166 points. At 1.5 it is 248 pixels wide with 248 points.
    const Row rows[] = {
        { 1.0f, { 5, 5, 194, 109 }, { 14, 14, 166, 81 }, 166 },
        { 1.5f, { 8, 8, 290, 163 }, { 21, 21, 248, 121 }, 248 },
    };

    for (const auto& row : rows)
    {
        OpenDisplay open (row.scale);
        auto& d = open.display();
        SCOPED_TRACE (row.scale);
        EXPECT_EQ (d.getBounds(), row.bounds);
        EXPECT_EQ (
            juce::Rectangle<float>::leftTopRightBottom (d.plotLeft(), d.plotTop(), d.plotRight(), d.plotBottom()),
            row.plot);
        EXPECT_EQ (d.numPoints(), row.points);
        EXPECT_FLOAT_EQ (d.pointFreqs[0], 20.0f);
        // The last point is allowed 0.05 Hz of float error around 20 kHz.
        EXPECT_NEAR (d.pointFreqs[(size_t) row.points - 1], 20000.0f, 0.05f);

        // The curve runs one point per pixel and ends one pixel left of the 20 kHz line.
        EXPECT_FLOAT_EQ (open.totalCurve().getX(), d.plotLeft());
        // Across 166 points the curve runs from x 14 to x 179, while the 20 kHz grid line sits at
        // 180.
        EXPECT_FLOAT_EQ (open.totalCurve().getRight(), d.plotRight() - 1.0f);
    }

    OpenDisplay open;
    auto& d = open.display();
    const float gridFreqs[] = { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };
    // These values fit x = 14 + 166·log10(f/20)/3. For 1 kHz that is 14 + 166·0.566, about 108;
    // for 50 Hz it is 14 + 166·0.133, about 36.
    const int lineX[] = { 14, 36, 53, 69, 91, 108, 125, 147, 163, 180 };

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (static_cast<int> (d.xForFreq (gridFreqs[i]) + 0.5f), lineX[i]) << gridFreqs[i];

    // The 48 dB from -24 to +24 span the 81 pixels from y 95 to y 14, which is 1.6875 px per dB.
    // That puts 0 dB at 54.5, and adding 0.5 before truncating rounds it to 55.
    const int lineY[] = { 95, 85, 75, 65, 55, 44, 34, 24, 14 };

    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (static_cast<int> (d.yForDb (-24.0f + 6.0f * static_cast<float> (i)) + 0.5f), lineY[i]) << i;

    // What is drawn: the 1 kHz line and the 0 dB line in the bright grid colour, the 50 Hz line
    // faint, and the labels' rows left of the plot.
    juce::Image image (juce::Image::ARGB, d.getWidth(), d.getHeight(), true);
    {
        juce::Graphics g (image);
        d.paint (g);
    }
    const auto brightness = [&] (int x, int y)
    {
        return image.getPixelAt (x, y).getBrightness();
    };
    // These compare each line's pixel with one two pixels away. The 1 kHz and 0 dB lines must
    // stand out by more than 0.2 in brightness; the 50 Hz line must stay within 0.15 of its
    // neighbour.
    EXPECT_GT (brightness (108, 30), brightness (110, 30) + 0.2f);
    EXPECT_GT (brightness (60, 55), brightness (60, 57) + 0.2f);
    EXPECT_LT (std::abs (brightness (36, 30) - brightness (38, 30)), 0.15f);
}

TEST (ResponseDisplay, DrawsTheTotalOfWhatIsSwitchedOn)
{
    OpenDisplay open;
    auto& d = open.display();
    const float zeroDb = d.yForDb (0.0f);
    EXPECT_EQ (static_cast<int> (zeroDb + 0.5f), 55);

    // Everything off: flat at 0 dB.
    EXPECT_EQ (open.totalCurve().getY(), zeroDb);
    // Every band starts off, so the total is a flat line exactly on the 0 dB row.
    EXPECT_EQ (open.totalCurve().getHeight(), 0.0f);

    // A band that is off stays out of the total, whatever its settings; its own curve is kept.
    open.set ("Gain_LoMid", 12.0f);
    EXPECT_EQ (open.totalCurve().getHeight(), 0.0f);
    // bandPaths[1] is the lo-mid's own curve. Its top follows the +12 dB gain even though the band
    // stays out of the total.
    EXPECT_NEAR (d.bandPaths[1].getBounds().getY(), d.yForDb (12.0f), 0.01f);

    // A peak whose centre lies between two grid points still reaches its gain on the curve.
    const float between = 0.5f * (d.pointFreqs[80] + d.pointFreqs[81]);
    open.set ("Freq_LoMid", between);
    open.set ("Gain_LoMid", 9.0f);
    open.set ("Band_LoMid", 1.0f);
    EXPECT_NEAR (open.totalCurve().getY(), d.yForDb (9.0f), 1.0e-3f);
}

TEST (ResponseDisplay, PartsTheTotalIntoEachChannelsWhereStagesArePlacedApart)
{
    OpenDisplay open;
    auto& d = open.display();

    // A +9 dB bell and a -6 dB bell, both in stereo: one total, as ever.
    for (const auto& [id, value] : { std::pair { "Band_LoMid", 1.0f },
                                     { "Freq_LoMid", 300.0f },
                                     { "Gain_LoMid", 9.0f },
                                     { "Band_HiMid", 1.0f },
                                     { "Freq_HiMid", 5000.0f },
                                     { "Gain_HiMid", -6.0f } })
        open.set (id, value);

    // While every stage is stereo there is no second curve and no channel letters.
    EXPECT_TRUE (d.secondPath.isEmpty());
    EXPECT_TRUE (d.firstLetters.isEmpty());

    const auto at = [&] (const std::vector<float>& db, float freq)
    {
        // The index is the pixel column of freq, rounded, less the scaled left margin, so index 0
        // of each per-point array is the plot's first column.
        return db[static_cast<size_t> (std::lround (d.xForFreq (freq) - d.marginXScaled()))];
    };
    // These are the reference levels with both bells in the curve. A curve that lacks the lo-mid
    // reads 9 dB lower at 300 Hz; one that lacks the hi-mid reads 6 dB higher at 5 kHz.
    const float both300 = at (d.sumDb, 300.0f), both5k = at (d.sumDb, 5000.0f);

    // Table: the two bells' placements, and which of them each curve holds.
    struct Row
    {
        float loMid, hiMid;
        const char *first, *second;
        bool firstHasLoMid, firstHasHiMid, secondHasLoMid, secondHasHiMid;
    };

    // Going by the row notes, the Place values are 0 stereo, 1 mid, 2 side, 3 left and 4 right.
    // The letters name the channel pair each curve stands for, so mid with right gives "ML" and
    // "SR".
    const Row rows[] = {
        { 1.0f, 0.0f, "M", "S", true, true, false, true },    // mid bell, stereo bell
        { 2.0f, 1.0f, "M", "S", false, true, true, false },   // side, mid
        { 3.0f, 4.0f, "L", "R", true, false, false, true },   // left, right
        { 1.0f, 4.0f, "ML", "SR", true, false, false, true }, // mid, right
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.first) + "/" + row.second + " " + juce::String (row.loMid) + " " +
                      juce::String (row.hiMid));
        open.set ("Place_LoMid", row.loMid);
        open.set ("Place_HiMid", row.hiMid);
        EXPECT_FALSE (d.secondPath.isEmpty());
        EXPECT_EQ (d.firstLetters, row.first);
        EXPECT_EQ (d.secondLetters, row.second);
        // The 0.2 dB tolerance absorbs the other bell's skirt at this frequency.
        EXPECT_NEAR (at (d.sumDb, 300.0f), row.firstHasLoMid ? both300 : both300 - 9.0f, 0.2f);
        EXPECT_NEAR (at (d.sumDb, 5000.0f), row.firstHasHiMid ? both5k : both5k + 6.0f, 0.2f);
        EXPECT_NEAR (at (d.secondDb, 300.0f), row.secondHasLoMid ? both300 : both300 - 9.0f, 0.2f);
        EXPECT_NEAR (at (d.secondDb, 5000.0f), row.secondHasHiMid ? both5k : both5k + 6.0f, 0.2f);
    }

    // A placed stage that is off parts nothing.
    open.set ("Band_LoMid", 0.0f);
    // The lo-mid is still set to mid but is now off, and the hi-mid is back to stereo. No stage
    // that is on is placed apart, so only one curve is drawn.
    open.set ("Place_HiMid", 0.0f);
    EXPECT_TRUE (d.secondPath.isEmpty());
}

TEST (ResponseDisplay, MultipliesEverySectionOfACutFilterIntoItsCurve)
{
    for (const int order : { 1, 2, 4, 8 })
    {
        OpenDisplay open;
        auto& d = open.display();
        open.set ("Freq_HP", 1000.0f);
        // Order_HP counts from 0, so plain value order-1 selects the given order. The wheel rows
        // show 7 as 48 dB/oct, or 6 dB per order.
        open.set ("Order_HP", static_cast<float> (order - 1));
        open.set ("Band_HP", 1.0f);

        for (const size_t i : { size_t { 40 }, size_t { 66 }, size_t { 90 } })
        {
            const double f = d.pointFreqs[i];
            // The analog value is floored at -100 dB before comparing. The tolerance of 0.05 dB
            // per order lets the error grow with the number of sections.
            const double expected = juce::jmax (-100.0, butterworthHighPassDb (f, 1000.0, order));
            EXPECT_NEAR (d.hpDb[i], expected, 0.05 * order) << "order " << order << " at " << f << " Hz";
            // With only the high-pass on, the total must equal its curve.
            EXPECT_NEAR (d.sumDb[i], d.hpDb[i], 1.0e-4f);
        }
    }
}

TEST (ResponseDisplay, FollowsTheSampleRateAndTheSizeWithinOneTick)
{
    OpenDisplay open;
    auto& d = open.display();
    open.set ("Band_LP", 1.0f);
    open.set ("Freq_LP", 15000.0f);
    // Point 165 is the last one, at about 20 kHz, where a low-pass depends most on how close
    // Nyquist is.
    const float at48k = d.lpDb[165];

    open.processor.setRateAndBufferSizeDetails (96000.0, 512);
    open.tick();
    EXPECT_EQ (d.curveSampleRate, 96000.0);
    // pointSin2 holds sin² of πf/fs for each point. Here that is worked for 20 kHz at the new 96
    // kHz rate, which a single tick must already have applied.
    const float x = static_cast<float> (20000.0 * juce::MathConstants<double>::pi / 96000.0);
    EXPECT_FLOAT_EQ (d.pointSin2[165], std::sin (x) * std::sin (x));

    EXPECT_NE (d.lpDb[165], at48k);

    open.processor.guiSize = 1.5f;
    // applyGuiSize alone, with no tick, must resize the point arrays: 248 points at 1.5.
    open.editor->applyGuiSize();
    EXPECT_EQ (d.numPoints(), 248);
    EXPECT_NEAR (d.pointFreqs[247], 20000.0f, 0.05f);
}

TEST (ResponseDisplay, DrawsAChangeAtOnceWhetherTheHostPlaysOrNot)
{
    OpenDisplay open;
    auto& d = open.display();
    open.set ("Band_Low", 1.0f);

    // Playing, with no block since the change: the curve does not wait for one.
    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;
    // One processed block puts the processor in a playing state. No further block runs after the
    // change below, so the curve cannot depend on the audio thread to update.
    open.processor.processBlock (block, midi);
    setPlain (open.processor, "Gain_Low", 12.0f);
    // Smaller y is higher up. A top above the +11 dB row shows the +12 dB shelf was drawn without
    // a tick.
    EXPECT_LT (open.totalCurve().getY(), d.yForDb (11.0f));

    // Stopped: no block at all.
    setPlain (open.processor, "Gain_Low", -12.0f);
    EXPECT_GT (open.totalCurve().getBottom(), d.yForDb (-11.0f));
}

TEST (ResponseDisplay, FollowsChangesFromOtherThreadsOnItsNextTick)
{
    OpenDisplay open;
    auto& d = open.display();

    std::thread automation ([&] { setPlain (open.processor, "Band_HiMid", 1.0f); });
    // Each thread is joined before the check, so both changes are complete and only the display's
    // own pickup is under test.
    automation.join();
    std::thread more ([&] { setPlain (open.processor, "Gain_HiMid", -9.0f); });
    more.join();

    // The change is not yet shown: the curve stays flat until the timer runs.
    EXPECT_EQ (open.totalCurve().getHeight(), 0.0f);
    open.tick();
    EXPECT_NEAR (open.totalCurve().getBottom(), d.yForDb (-9.0f), 0.05f);
}

TEST (BandHandles, SitAtTheirFilterAndScaleWithTheEditor)
{
    for (const float scale : { 1.0f, 1.5f })
    {
        OpenDisplay open (scale);
        auto& d = open.display();
        // Handles are 8 px at 1x and 12 px at 1.5x, so an integer centre lands on a pixel.
        const int size = scale > 1.0f ? 12 : 8;

        for (int j = 0; j < 6; ++j)
        {
            const auto bounds = open.handle (j).getBounds();
            EXPECT_EQ (bounds.getWidth(), size) << j;
            EXPECT_EQ (bounds.getHeight(), size) << j;
        }

        const auto lowMid = open.handle (1).getBounds().getCentre();
        EXPECT_EQ (lowMid.x, static_cast<int> (d.xForFreq (750.0f)));
        // By default the lo-mid handle sits at 750 Hz and 0 dB.
        EXPECT_EQ (lowMid.y, static_cast<int> (d.yForDb (0.0f)));
        // Handle 4, which has no gain, sits on the -3 dB row.
        EXPECT_EQ (open.handle (4).getBounds().getCentreY(), static_cast<int> (d.yForDb (-3.0f)));
    }
}

TEST (BandHandles, DragByAQuarterOfThePointersMovementFromWhereverTheyAreGrabbed)
{
    struct Row
    {
        const char* what;
        int handle;
        float dx, dy;
        juce::Point<float> grab; // from the handle's centre
        juce::ModifierKeys mods;
        float freqFactor; // frequency after the drag / before it
        // The ratios follow from a quarter of the pointer's movement. 40 px becomes 10 px, and 10
        // of the 166 px spanning 3 decades is 10^(30/166), or 1.5161. Vertically, 10 px at 1.6875
        // px/dB is 5.926 dB. With shift the handle moves 2 px instead: 10^(6/166) is 1.0867, and
        // 2/1.6875 is 1.185 dB.
        float gainChange; // dB; NaN where the handle has no gain
    };

    const float none = std::numeric_limits<float>::quiet_NaN();
    const auto shift = juce::ModifierKeys::shiftModifier;
    const Row rows[] = {
        { "a press without a move", 1, 0.0f, 0.0f, { 3.0f, -3.0f }, {}, 1.0f, 0.0f },
        { "band 40 px right", 1, 40.0f, 0.0f, {}, {}, 1.5161f, 0.0f },
        { "band 40 px right, grabbed off centre", 1, 40.0f, 0.0f, { 3.5f, -3.5f }, {}, 1.5161f, 0.0f },
        { "band 40 px down", 1, 0.0f, 40.0f, { -3.0f, 2.0f }, {}, 1.0f, -5.926f },
        { "band 40 px left and up", 2, -40.0f, -40.0f, {}, {}, 1.0f / 1.5161f, 5.926f },
        { "band 40 px right and down, fine", 2, 40.0f, 40.0f, { 1.0f, 1.0f }, shift, 1.0867f, -1.185f },
        { "cut filter 40 px down", 4, 0.0f, 40.0f, {}, {}, 1.0f, none },
        { "cut filter 40 px right", 5, 40.0f, 0.0f, { -3.0f, 3.0f }, {}, 1.5161f, none },
    };

    for (const auto& row : rows)
    {
        OpenDisplay open;
        auto& h = open.handle (row.handle);
        SCOPED_TRACE (row.what);
        // Only handles 1, 4 and 5 are started at 1 kHz. The ratio is taken from each handle's own
        // parameter, so handle 2 starts wherever it is.
        open.set (row.handle == 5 ? "Freq_LP" : (row.handle == 4 ? "Freq_HP" : "Freq_LoMid"), 1000.0f);
        open.tick();

        // The plain value is taken from the handle's normalised parameter through its own range,
        // the same mapping the handle uses.
        const float f0 = h.freqRange.convertFrom0to1 (h.freqParam->getValue());
        const float g0 = h.gainParam != nullptr ? h.gainRange.convertFrom0to1 (h.gainParam->getValue()) : none;
        drag (h, row.dx, row.dy, row.grab, row.mods);
        // Any drag, even one without movement, leaves the band switched on.
        EXPECT_TRUE (h.isOn());

        const float f1 = h.freqRange.convertFrom0to1 (h.freqParam->getValue());
        EXPECT_NEAR (f1 / f0, row.freqFactor, 1.0e-3f);

        if (h.gainParam != nullptr)
            EXPECT_NEAR (h.gainRange.convertFrom0to1 (h.gainParam->getValue()) - g0, row.gainChange, 1.0e-3f);
        else
            EXPECT_TRUE (std::isnan (row.gainChange));
    }

    // Far past the plot's left and top edges: 20 Hz and +24 dB, never beyond; and turning back,
    // the band moves at once.
    OpenDisplay open;
    auto& h = open.handle (0);
    const auto centre = h.getLocalBounds().getCentre().toFloat();
    const juce::Point<float> far (-4000.0f, -4000.0f), back (40.0f, 40.0f);
    h.mouseDown (mouseEvent (h, centre, centre));
    h.mouseDrag (mouseEvent (h, centre + far, centre));
    EXPECT_EQ (plainValue (open.processor, "Freq_Low"), 20.0f);
    // The drag is clamped at 20 Hz and +24 dB, the plot's left and top ends.
    EXPECT_EQ (plainValue (open.processor, "Gain_Low"), 24.0f);
    h.mouseDrag (mouseEvent (h, centre + far + back, centre));
    h.mouseUp (mouseEvent (h, centre + far + back, centre));
    // Moving back 40 px changes the values by exactly one ordinary 40 px step from the clamped
    // ones. The overshoot past the edge is not stored.
    EXPECT_NEAR (plainValue (open.processor, "Freq_Low"), 20.0f * 1.5161f, 0.01f);
    EXPECT_NEAR (plainValue (open.processor, "Gain_Low"), 24.0f - 5.926f, 1.0e-3f);
}

TEST (BandHandles, PressSwitchesOnAndDoubleClickSwitchesOff)
{
    OpenDisplay open;
    auto& h = open.handle (3);
    const auto centre = h.getLocalBounds().getCentre().toFloat();
    // Handle 3 is the high band, which starts off.
    ASSERT_FALSE (h.isOn());

    h.mouseDown (mouseEvent (h, centre, centre));
    h.mouseUp (mouseEvent (h, centre, centre));
    EXPECT_EQ (plainValue (open.processor, "Band_High"), 1.0f);

    // A double-click's second press switches on again before the double-click switches off.
    h.mouseDown (mouseEvent (h, centre, centre, {}, 2));
    h.mouseDoubleClick (mouseEvent (h, centre, centre, {}, 2));
    // The second press finds the band already on. The double-click then switches it off.
    EXPECT_EQ (plainValue (open.processor, "Band_High"), 0.0f);

    h.mouseDoubleClick (mouseEvent (h, centre, centre, {}, 2));
    // A double-click on a band that is off leaves it off; it does not toggle.
    EXPECT_EQ (plainValue (open.processor, "Band_High"), 0.0f);
}

TEST (BandHandles, WheelMovesQOrSlopeByTheWheelsDeltaAndStopsAtTheEnds)
{
    struct Row
    {
        const char* what;
        int handle;
        const char* id;
        float start;
        std::vector<Wheel> events;
        juce::ModifierKeys mods;
        float expected;
    };

    // The Q rows show one notch scaling Q by about 1.0765: 0.707 goes to 0.7611, or down to
    // 0.6567. A fraction of a notch scales by the same power, so a tenth gives 1.0765^0.1 and the
    // fine modifier gives about 1.0765^0.2. Q stops at 12.
    const float notch = VLFreqResponse::Handle::wheelNotch;
    const auto fine = juce::ModifierKeys::commandModifier;
    const auto times = [] (int n, Wheel w)
    {
        // The result is n copies of the same event, standing in for a stream of small smooth
        // deltas.
        return std::vector<Wheel> (static_cast<size_t> (n), w);
    };
    // The slope moves by whole steps only. Smooth fractions add up until a full notch is reached:
    // three events of 0.34 make one step, and forty of 0.051 (2.04 notches) make two. One step is
    // clamped at 0 and 7. A sideways event changes nothing, even with a small vertical delta.
    const Row rows[] = {
        { "Q up a notch", 1, "Q_LoMid", 0.707f, { { notch } }, {}, 0.7611f },
        { "Q down a notch", 1, "Q_LoMid", 0.707f, { { -notch } }, {}, 0.6567f },
        { "Q up a Windows notch", 1, "Q_LoMid", 0.707f, { { 60.0f / 256.0f } }, {}, 0.7611f },
        { "Q up a notch, reversed wheel", 1, "Q_LoMid", 0.707f, { { notch, 0.0f, false, true } }, {}, 0.6567f },
        { "Q up a notch, fine", 1, "Q_LoMid", 0.707f, { { notch } }, fine, 0.7175f },
        { "Q up two notches in one event", 1, "Q_LoMid", 0.707f, { { 2.0f * notch } }, {}, 0.8194f },
        { "Q up half a notch, smooth", 1, "Q_LoMid", 0.707f, { { 0.5f * notch, 0.0f, true } }, {}, 0.7336f },
        { "Q up ten smooth tenths", 1, "Q_LoMid", 0.707f, times (10, { 0.1f * notch, 0.0f, true }), {}, 0.7611f },
        { "Q up a tenth of a notch, not smooth", 1, "Q_LoMid", 0.707f, { { 0.1f * notch } }, {}, 0.7122f },
        { "Q, sideways scrolling", 1, "Q_LoMid", 0.707f, { { 0.0f, notch, true }, { 0.1f, -notch } }, {}, 0.707f },
        { "Q, no delta", 1, "Q_LoMid", 0.707f, { { 0.0f } }, {}, 0.707f },
        { "Q up at the top", 1, "Q_LoMid", 12.0f, { { notch } }, {}, 12.0f },
        { "slope up a notch", 4, "Order_HP", 2.0f, { { notch } }, {}, 3.0f },
        { "slope up a notch, reversed wheel", 4, "Order_HP", 2.0f, { { notch, 0.0f, false, true } }, {}, 1.0f },
        { "slope up at 48 dB/oct", 4, "Order_HP", 7.0f, { { notch } }, {}, 7.0f },
        { "slope down at 6 dB/oct", 5, "Order_LP", 0.0f, { { -notch } }, {}, 0.0f },
        { "slope, a third of a notch smooth", 5, "Order_LP", 3.0f, { { 0.34f * notch, 0.0f, true } }, {}, 3.0f },
        { "slope, three thirds smooth", 5, "Order_LP", 3.0f, times (3, { 0.34f * notch, 0.0f, true }), {}, 4.0f },
        { "slope, a trackpad swipe", 5, "Order_LP", 0.0f, times (40, { 0.051f * notch, 0.0f, true }), {}, 2.0f },
        { "slope, sideways scrolling", 5, "Order_LP", 3.0f, { { 0.0f, notch } }, {}, 3.0f },
    };

    for (const auto& row : rows)
    {
        OpenDisplay open;
        // The start is written without a tick, since the wheel reads and writes the parameter
        // itself.
        setPlain (open.processor, row.id, row.start);

        for (const auto& event : row.events)
            wheel (open.handle (row.handle), event, row.mods);

        EXPECT_NEAR (plainValue (open.processor, row.id), row.expected, 1.0e-3f) << row.what;
    }
}

namespace
{
/** The point of a traced path nearest the top: where the spectrum peaks. */
juce::Point<float> highestPoint (const juce::Path& path)
{
    // The starting y is the largest float, so any point of a non-empty path replaces it. An empty
    // path returns x 0.
    juce::Point<float> best { 0.0f, std::numeric_limits<float>::max() };

    // Flattening turns the path's curves into line segments, and only each segment's start point
    // is checked.
    for (juce::PathFlatteningIterator i (path); i.next();)
        if (i.y1 < best.y)
            best = { i.x1, i.y1 };

    return best;
}

/** Plays `seconds` of a sine (or silence, at 0 Hz) through the processor in blocks of 512. */
void play (VorlaAudioProcessor& p, double hz, float db, double seconds)
{
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    const auto amplitude = juce::Decibels::decibelsToGain (db);

    // Sample indices run on across blocks, so the sine's phase has no break at block edges. Half a
    // second at 48 kHz is 24000 samples, which takes 47 blocks, the last one partly past the end.
    for (int start = 0; start < static_cast<int> (seconds * 48000.0); start += 512)
    {
        for (int i = 0; i < 512; ++i)
        {
            const auto v = hz > 0.0 ? amplitude * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi *
                                                                                hz * (start + i) / 48000.0))
                                    : 0.0f;
            block.setSample (0, i, v);
            block.setSample (1, i, v);
        }

        p.processBlock (block, midi);
    }
}
} // namespace

TEST (Analyser, DrawsTheOutputBehindTheCurvesWhereItsToneIsAndNothingForSilence)
{
    for (const float scale : { 1.0f, 1.5f })
    {
        OpenDisplay open (scale);
        auto& d = open.display();
        auto& view = d.spectrum;
        // Playing needs the processor prepared at the same 48 kHz that play() assumes.
        open.processor.prepareToPlay (48000.0, 512);
        EXPECT_TRUE (open.processor.analyserTap.load()) << "an open editor asks for samples";
        view.update();

        play (open.processor, 0.0, 0.0f, 0.5);
        view.update();
        // After silence nothing is traced, not even a floor line.
        EXPECT_TRUE (view.outputLine.isEmpty() && view.outputFill.isEmpty() && view.inputLine.isEmpty());

        // A -20 dBFS tone at 1 kHz through a -6 dB bell: the output trace peaks at 1 kHz, -26 dBFS.
        for (const char* id : { "Band_HiMid" })
            setPlain (open.processor, id, 1.0f);

        setPlain (open.processor, "Freq_HiMid", 1000.0f);
        setPlain (open.processor, "Gain_HiMid", -6.0f);
        play (open.processor, 1000.0, -20.0f, 0.5);
        view.update();
        const auto peak = highestPoint (view.outputLine);
        EXPECT_NEAR (peak.x, d.xForFreq (1000.0f), 2.0f * scale);
        // The allowed error is one dB, expressed in the analyser's own vertical pixels.
        EXPECT_NEAR (peak.y, view.yForDb (-26.0f), view.yForDb (-27.0f) - view.yForDb (-26.0f));
        EXPECT_TRUE (view.inputLine.isEmpty());
        // The output trace never rises above the plot's top edge.
        EXPECT_GE (view.outputLine.getBounds().getY(), d.plotTop());

        // The input too, once chosen; off draws nothing and takes nothing.
        view.setMode (VorlaAudioProcessor::analyserInputAndOutput);
        play (open.processor, 1000.0, -20.0f, 0.5);
        view.update();
        EXPECT_NEAR (highestPoint (view.inputLine).y, view.yForDb (-20.0f),
                     view.yForDb (-21.0f) - view.yForDb (-20.0f));

        view.setMode (VorlaAudioProcessor::analyserOff);
        // The view passes its mode on to the processor, which the audio thread reads.
        EXPECT_EQ (open.processor.analyserMode.load(), VorlaAudioProcessor::analyserOff);
        play (open.processor, 1000.0, -20.0f, 0.1);
        view.update();
        EXPECT_TRUE (view.outputLine.isEmpty() && view.inputLine.isEmpty());
        // A request of 2^20 is granted the feed's whole capacity. The test takes this as the sign
        // that, with the analyser off, the feed holds no samples.
        EXPECT_EQ (open.processor.analyserFeed.reserve (1 << 20),
                   static_cast<int> (open.processor.analyserFeed.capacity()));
    }

    // Closed, the editor no longer asks the audio thread for anything.
    VorlaAudioProcessor p;
    {
        VorlaAudioProcessorEditor editor (p);
    }
    // Destroying the editor at the end of its scope must clear the tap.
    EXPECT_FALSE (p.analyserTap.load());
}
