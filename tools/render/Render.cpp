// vorla-render: runs the built Vorla.vst3 on an audio file, as a host would, from the command line.
// Usage: see Options.cpp. The command line is read in Options, the bundle hosted in Hosting, the
// audio filtered in Filtering, presets applied and written in Presets, responses drawn in Plot.

#include "Filtering.h"
#include "Hosting.h"
#include "Options.h"
#include "ParameterIds.h"
#include "Plot.h"
#include "Presets.h"

#include <iostream>

namespace
{
using namespace VorlaRender;

juce::File findPlugin (const juce::File& requested)
{
    if (requested != juce::File())
    {
        if (! requested.exists())
            fail ("no plug-in at " + requested.getFullPathName());

        return requested;
    }

    // Installed, the program sits in PREFIX/bin and its bundle in PREFIX/lib/vst3. (JUCE's
    // executable path is argv[0] as typed, so a program found through PATH asks the kernel.)
    const auto installed =
        juce::File ("/proc/self/exe").getLinkedTarget().getParentDirectory().getSiblingFile ("lib/vst3/Vorla.vst3");

    for (const auto& candidate :
         { installed, juce::File (VORLA_BUILD_BUNDLE),
           juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/Vorla.vst3"),
           juce::File ("/usr/local/lib/vst3/Vorla.vst3"), juce::File ("/usr/lib/vst3/Vorla.vst3") })
        if (candidate.isDirectory())
            return candidate;

    fail ("no Vorla.vst3 beside this program, in the build tree, in ~/.vst3 or in the system's folders; "
          "say where with --plugin");
}

/** Restores a saved state from `file` into `plugin`. */
void restoreStateFile (juce::AudioPluginInstance& plugin, const juce::File& file)
{
    // Read no more than any state could be: a device or a huge file must not stall the run.
    constexpr size_t maxStateBytes = 16 << 20;
    juce::FileInputStream in (file);
    juce::MemoryBlock bytes;

    if (file.isDirectory() || ! in.openedOk())
        fail ("cannot read the state file " + file.getFullPathName());

    if (in.readIntoMemoryBlock (bytes, maxStateBytes + 1) > maxStateBytes)
        fail (file.getFullPathName() + " is larger than any state Vorla writes");

    if (! restoreState (plugin, bytes))
        fail (file.getFullPathName() + " is not a state Vorla can read");
}

void listParameters (const Options& o)
{
    auto plugin = loadPlugin (findPlugin (o.plugin), 48000.0, o.block, 2);

    for (auto* p : ownParameters (*plugin))
    {
        // A choice lists its names; a range, its ends.
        const bool isChoice = ParameterIds::isPlacement (ParameterIds::indexOf (p->getName (100).toStdString()));
        const auto range =
            isChoice
                ? "choices " +
                      juce::StringArray (ParameterIds::placementNames, ParameterIds::numPlacements).joinIntoString ("|")
                : "range " + p->getText (0.0f, 100) + " .. " + p->getText (1.0f, 100);

        std::cout << p->getName (100).paddedRight (' ', 12)
                  << (p->getCurrentValueAsText() + " " + p->getLabel()).trim().paddedRight (' ', 14)
                  << range.paddedRight (' ', 34) << "default " << p->getText (p->getDefaultValue(), 100) << "\n";
    }
}

/** What a plot shows: the file, and the preset or the settings it was made with. */
juce::String plotTitle (const Options& o)
{
    juce::StringArray what;

    if (o.preset != nullptr)
        what.add ("preset \"" + juce::String (o.preset->name) + "\"");

    if (o.stateIn != juce::File())
        what.add ("state " + o.stateIn.getFileName());

    what.addArray (o.settings);
    return o.input.getFileName() + ": " + (what.isEmpty() ? juce::String ("defaults") : what.joinIntoString (", "));
}

int run (const Options& o)
{
    if (o.list)
    {
        listParameters (o);
        return 0;
    }

    if (o.listPresets)
    {
        for (const auto& preset : FactoryPresets::all())
            std::cout << preset.name << "\n";

        return 0;
    }

    if (o.presetFolder != juce::File())
    {
        writeVst3Presets (findPlugin (o.plugin), o.presetFolder);
        return 0;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto input = openInput (formats, o);
    const auto channels = input.channels;
    const double rate = input.rate;
    auto plugin = loadPlugin (findPlugin (o.plugin), rate, o.block, channels);

    if (o.stateIn != juce::File())
        restoreStateFile (*plugin, o.stateIn);

    if (o.preset != nullptr)
        applyPreset (*plugin, *o.preset);

    for (const auto& setting : o.settings)
        applySetting (*plugin, setting);

    // Settings reach the plug-in with the next block; a block of silence delivers them before a
    // save, and leaves the filters' memory at rest.
    {
        juce::AudioBuffer<float> silence (channels, o.block);
        silence.clear();
        juce::MidiBuffer midi;
        plugin->processBlock (silence, midi);
    }

    const auto setting = componentState (*plugin);

    if (o.stateOut != juce::File())
        writeBytes (o.stateOut, setting.getData(), setting.getSize());

    Levels in, out;
    filterFile (input, *plugin, o, in, out);

    if (o.plot != juce::File())
        drawPlot (
            [&]
            {
                auto instance = loadPlugin (findPlugin (o.plugin), rate, o.block, channels);
                restoreState (*instance, setting);
                return instance;
            },
            rate, o.block, o.plot, plotTitle (o));

    if (const auto shortfall = input.shortfall(); shortfall.isNotEmpty())
        std::cerr << "vorla-render: " << o.input.getFileName() << ": " << shortfall << "\n";

    const auto& reader = *input.reader;
    std::cout << o.input.getFileName() << " (" << rate << " Hz, " << channels << " ch, " << (int) reader.bitsPerSample
              << "-bit, " << seconds (input.extent.held, rate) << "): in " << in.describe() << "; out "
              << out.describe() << (out.peak > 1.0f && ! reader.usesFloatingPointData ? " (clipped)" : "") << " -> "
              << o.output.getFullPathName() << "\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    VorlaRender::removePartFilesOnSignals();
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        return run (parse (args));
    }
    catch (const Failure& failure)
    {
        std::cerr << "vorla-render: " << failure.message << "\n";
        return 1;
    }
}
