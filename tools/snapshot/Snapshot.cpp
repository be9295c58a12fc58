// Renders the plug-in's editor to PNG at both sizes, with the defaults and with a working
// setting: the way to look at the panel as a user sees it.
// Usage: vorla-snapshot OUTPUT_DIR
// With an X display (for example under xvfb-run) the working setting is shown in a window with
// the pointer resting on the HiMid band's handle, so its own curve and the handles show too.

#include "../../tests/support/MessageLoop.h"
#include "BareXServer.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <iostream>

namespace
{
void setPlain (VorlaAudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

bool save (juce::Component& editor, const juce::File& file)
{
    const auto snapshot = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (snapshot, out);
}

/** The editor at the processor's size, its display brought up to date as its timer would. */
bool render (VorlaAudioProcessor& processor, float scale, int hoveredHandle, bool withWindow, const juce::File& file)
{
    processor.guiSize = scale;
    VorlaAudioProcessorEditor editor (processor);
    editor.freqResponse.timerCallback();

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

    return save (editor, file);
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
    for (const char* id : { "Band_Low", "Band_LoMid", "Band_HiMid", "Band_HP" })
        setPlain (working, id, 1.0f);

    setPlain (working, "Freq_Low", 120.0f);
    setPlain (working, "Gain_Low", 4.5f);
    setPlain (working, "Freq_LoMid", 420.0f);
    setPlain (working, "Q_LoMid", 2.4f);
    setPlain (working, "Gain_LoMid", -6.0f);
    setPlain (working, "Freq_HiMid", 3200.0f);
    setPlain (working, "Q_HiMid", 1.2f);
    setPlain (working, "Gain_HiMid", 5.0f);
    setPlain (working, "Freq_High", 12000.0f);
    setPlain (working, "Gain_High", -3.0f);
    setPlain (working, "Freq_HP", 40.0f);
    setPlain (working, "Order_HP", 3.0f);

    for (auto* processor : { &defaults, &working })
        processor->updateParameters();

    for (float scale : { 1.0f, 1.5f })
    {
        const auto suffix = juce::String (scale > 1.0f ? "large" : "normal");

        if (! render (defaults, scale, -1, withWindow, dir.getChildFile ("editor-defaults-" + suffix + ".png")) ||
            ! render (working, scale, 2, withWindow, dir.getChildFile ("editor-working-" + suffix + ".png")))
            return 1;
    }

    std::cout << "wrote editor snapshots to " << dir.getFullPathName() << "\n";
    return 0;
}
