// Renders the plug-in's editor to PNG at both sizes, with the defaults and with a working
// setting, and the working setting again on a screen scaled by 2 (as a HiDPI host shows it):
// the way to look at the panel as a user sees it.
// Usage: vorla-snapshot OUTPUT_DIR
// With an X display (for example under xvfb-run) the working setting is shown in a window with
// the pointer resting on the HiMid band's handle, so its own curve and the handles show too.

#include "../../tests/support/MessageLoop.h"
#include "BareXServer.h"
#include "PluginProcessor.h"
#include "editor/PluginEditor.h"

#include <cmath>
#include <iostream>
#include <iterator>

namespace
{
void setPlain (VorlaAudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

bool save (juce::Component& editor, float screenScale, const juce::File& file)
{
    const auto snapshot = editor.createComponentSnapshot (editor.getLocalBounds(), true, screenScale);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (snapshot, out);
}

/** A second of something like a mix: pink noise under a bass line's harmonics and a chord, with
    the top rolled off as recordings are, at about -14 dBFS RMS. */
void playMusicLikeNoise (VorlaAudioProcessor& processor)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    processor.prepareToPlay (rate, block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    juce::Random random (3);
    float b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0, soft = 0;
    const double tones[] = { 55.0, 110.0, 165.0, 261.6, 329.6, 392.0, 523.3, 1046.5 };
    const float toneLevels[] = { 0.12f, 0.08f, 0.03f, 0.04f, 0.035f, 0.03f, 0.015f, 0.006f };

    for (int start = 0; start < static_cast<int> (rate); start += block)
    {
        for (int i = 0; i < block; ++i)
        {
            // Paul Kellet's pink filter on white noise.
            const float white = random.nextFloat() * 2.0f - 1.0f;
            b0 = 0.99886f * b0 + white * 0.0555179f;
            b1 = 0.99332f * b1 + white * 0.0750759f;
            b2 = 0.96900f * b2 + white * 0.1538520f;
            b3 = 0.86650f * b3 + white * 0.3104856f;
            b4 = 0.55000f * b4 + white * 0.5329522f;
            b5 = -0.7616f * b5 - white * 0.0168980f;
            const float pink = (b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362f) * 0.02f;
            b6 = white * 0.115926f;
            soft += 0.35f * (pink - soft);

            float v = soft;
            const double t = (start + i) / rate;

            for (size_t k = 0; k < std::size (tones); ++k)
                v += toneLevels[k] *
                     static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * tones[k] * t));

            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v * 0.9f + soft * 0.1f);
        }

        processor.processBlock (buffer, midi);
    }
}

/** The editor at the processor's size, its display brought up to date as its timers would; with
    `music`, the analyser shows the input and output of a second of music-like noise. */
bool render (VorlaAudioProcessor& processor, float scale, float screenScale, int hoveredHandle, bool withWindow,
             bool music, const juce::File& file)
{
    processor.guiSize = scale;
    VorlaAudioProcessorEditor editor (processor);
    editor.freqResponse.timerCallback();

    if (music)
    {
        processor.analyserMode = VorlaAudioProcessor::analyserInputAndOutput;
        editor.freqResponse.spectrum.update();
        playMusicLikeNoise (processor);
        editor.freqResponse.spectrum.update();
    }

    if (hoveredHandle >= 0 && withWindow)
    {
        editor.setTopLeftPosition (40, 40);
        editor.addToDesktop (0);
        editor.setVisible (true);
        vorla::test::runMessagesFor (300);

        const auto* handle = editor.freqResponse.handles[hoveredHandle];
        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (
            handle->getScreenBounds().getCentre().toFloat());
        vorla::test::runMessagesFor (300);
    }

    return save (editor, screenScale, file);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: vorla-snapshot OUTPUT_DIR\n";
        return 2;
    }

    // Before JUCE connects to the display, which is when it looks the atoms up.
    const bool withWindow = vorla::prepareBareXServer();
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    dir.createDirectory();

    VorlaAudioProcessor defaults, working;
    defaults.setPlayConfigDetails (2, 2, 48000.0, 512);
    working.setPlayConfigDetails (2, 2, 48000.0, 512);

    // A working setting: a low shelf lift, a narrow LoMid cut, a HiMid presence peak and a
    // 24 dB/oct high-pass; the high band stays off.
    using namespace ParameterIds;

    for (int index : { bandEnabled (0), bandEnabled (1), bandEnabled (2), hpEnabled })
        setPlain (working, id (index), 1.0f);

    setPlain (working, id (bandFreq (0)), 120.0f);
    setPlain (working, id (bandGain (0)), 4.5f);
    setPlain (working, id (bandFreq (1)), 420.0f);
    setPlain (working, id (bandQ (1)), 2.4f);
    setPlain (working, id (bandGain (1)), -6.0f);
    setPlain (working, id (bandFreq (2)), 3200.0f);
    setPlain (working, id (bandQ (2)), 1.2f);
    setPlain (working, id (bandGain (2)), 5.0f);
    setPlain (working, id (bandFreq (3)), 12000.0f);
    setPlain (working, id (bandGain (3)), -3.0f);
    setPlain (working, id (hpFreq), 40.0f);
    setPlain (working, id (hpOrder), 3.0f);

    // The same with stages placed apart: the high-pass on the side, Low on the mid, HiMid on the
    // side, so that the display parts its curve in two and the handles carry letters.
    VorlaAudioProcessor placed;
    placed.setPlayConfigDetails (2, 2, 48000.0, 512);

    for (int i = 0; i < bandPlace (0); ++i)
        setPlain (placed, id (i),
                  working.parameters.getParameter (id (i))->convertFrom0to1 (
                      working.parameters.getParameter (id (i))->getValue()));

    setPlain (placed, id (hpPlace), 2.0f);
    setPlain (placed, id (bandPlace (0)), 1.0f);
    setPlain (placed, id (bandPlace (2)), 2.0f);

    for (float scale : { 1.0f, 1.5f })
    {
        const auto suffix = juce::String (scale > 1.0f ? "large" : "normal");

        if (! render (defaults, scale, 1.0f, -1, withWindow, false,
                      dir.getChildFile ("editor-defaults-" + suffix + ".png")) ||
            ! render (working, scale, 1.0f, 2, withWindow, true,
                      dir.getChildFile ("editor-working-" + suffix + ".png")) ||
            ! render (working, scale, 2.0f, 2, withWindow, true,
                      dir.getChildFile ("editor-working-" + suffix + "-screen-scale-2.png")) ||
            ! render (placed, scale, 1.0f, 2, withWindow, false,
                      dir.getChildFile ("editor-placed-" + suffix + ".png")) ||
            ! render (placed, scale, 2.0f, 2, withWindow, false,
                      dir.getChildFile ("editor-placed-" + suffix + "-screen-scale-2.png")))
            return 1;
    }

    std::cout << "wrote editor snapshots to " << dir.getFullPathName() << "\n";
    return 0;
}
