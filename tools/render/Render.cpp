// vorla-render: runs the built Vorla.vst3 on an audio file, as a host would, from the command line.
// Usage: see usageText below.

#include "PanelLayout.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/common/memorystream.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <locale>
#include <optional>
#include <sstream>

#include <unistd.h>

namespace
{
const char* const usageText =
    R"(usage: vorla-render IN OUT [options]     filter an audio file through Vorla.vst3
       vorla-render --list [--plugin PATH]  list the parameters with their text, range and default

  --set ID=VALUE     set a parameter the way a host does: Freq_LoMid=2.5k, Gain_Low=-3,
                     Q_High=1.4, Order_HP=24 (dB/oct), Band_High=on; may be repeated
  --state FILE       start from a saved state (as written by --save-state, or a DAW's)
  --save-state FILE  write the plug-in's state after the settings are applied
  --plot FILE.png    draw the setting's response, measured through the plug-in
  --plugin PATH      the Vorla.vst3 bundle to use (default: the one installed with this
                     program, else the build tree's, else ~/.vst3's, else the system's)
  --block N          samples per processing block (default 512)
  --version          print the version and stop

IN is a WAV, AIFF or FLAC file, mono or stereo; OUT gets the same format and bit depth.
)";

/** A failure the user can act on: one line on stderr and a non-zero exit. */
struct Failure
{
    juce::String message;
};

[[noreturn]] void fail (const juce::String& message)
{
    throw Failure { message };
}

struct Options
{
    juce::File input, output, plugin, stateIn, stateOut, plot;
    juce::StringArray settings;
    int block = 512;
    bool list = false;
};

juce::File fileArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

Options parse (const juce::StringArray& args)
{
    Options o;
    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        const auto value = [&]
        {
            if (i + 1 >= args.size())
                fail (a + " needs a value");

            return args[++i];
        };

        if (a == "--list")
            o.list = true;
        else if (a == "--set")
            o.settings.add (value());
        else if (a == "--state")
            o.stateIn = fileArgument (value());
        else if (a == "--save-state")
            o.stateOut = fileArgument (value());
        else if (a == "--plot")
            o.plot = fileArgument (value());
        else if (a == "--plugin")
            o.plugin = fileArgument (value());
        else if (a == "--block")
        {
            const auto text = value();
            o.block = text.getIntValue();

            if (! text.containsOnly ("0123456789") || o.block < 1 || o.block > 65536)
                fail ("--block needs a whole number of samples from 1 to 65536, not '" + text + "'");
        }
        else if (a == "--help" || a == "-h")
        {
            std::cout << usageText;
            std::exit (0);
        }
        else if (a == "--version")
        {
            std::cout << "vorla-render " << VORLA_VERSION << "\n";
            std::exit (0);
        }
        else if (a.startsWith ("--"))
            fail ("unknown option " + a);
        else
            positional.add (a);
    }

    if (o.list)
        return o;

    if (positional.size() != 2)
        fail ("needs an input and an output file (see --help)");

    o.input = fileArgument (positional[0]);
    o.output = fileArgument (positional[1]);
    return o;
}

//==============================================================================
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

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, double rate, int block, int channels)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
        fail ("no VST3 plug-in in " + bundle.getFullPathName());

    juce::String error;
    auto plugin = format.createInstanceFromDescription (*types[0], rate, block, error);

    if (plugin == nullptr)
        fail ("cannot load " + bundle.getFullPathName() + ": " + error);

    const auto layout = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (layout);
    buses.outputBuses.add (layout);

    if (! plugin->setBusesLayout (buses))
        fail ("the plug-in refuses " + layout.getDescription());

    plugin->prepareToPlay (rate, block);
    return plugin;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (100) == id && ! id.startsWith ("MIDI CC"))
            return p;

    return nullptr;
}

/** The plug-in's own parameters: the 24 before the host's bypass and MIDI controllers. */
juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin)
{
    juce::Array<juce::AudioProcessorParameter*> own;

    for (auto* p : plugin.getParameters())
    {
        if (p == plugin.getBypassParameter() || p->getName (100).startsWith ("MIDI CC"))
            break;

        own.add (p);
    }

    return own;
}

bool isSwitch (const juce::String& id)
{
    return id.startsWith ("Band_") || id.endsWith ("Shelf");
}

/** A number as typed, with "k" for thousands ("2.5k"); empty when the text is anything else. */
std::optional<double> number (juce::String text)
{
    text = text.trim();
    double scale = 1.0;

    if (text.endsWithIgnoreCase ("k"))
    {
        scale = 1000.0;
        text = text.dropLastCharacters (1);
    }

    // The classic locale, whatever locale the system has: a decimal point is always a point.
    std::istringstream in (text.toStdString());
    in.imbue (std::locale::classic());
    double value = 0.0;

    if (! (in >> value) || in.peek() != std::char_traits<char>::eof() || ! std::isfinite (value))
        return {};

    return value * scale;
}

/** Sets `ID=VALUE` through the plug-in's own text conversion, refusing what it cannot mean. */
void applySetting (juce::AudioPluginInstance& plugin, const juce::String& setting)
{
    const auto id = setting.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto text = setting.fromFirstOccurrenceOf ("=", false, false).trim();

    if (! setting.contains ("="))
        fail ("--set needs ID=VALUE, not '" + setting + "'");

    auto* parameter = findParameter (plugin, id);

    if (parameter == nullptr)
        fail ("unknown parameter '" + id + "' (--list shows them)");

    float normalised = 0.0f;

    if (isSwitch (id))
    {
        const auto word = text.toLowerCase();

        if (word == "on" || word == "1" || word == "true")
            normalised = 1.0f;
        else if (word == "off" || word == "0" || word == "false")
            normalised = 0.0f;
        else
            fail (id + "=" + text + ": a switch takes on or off");
    }
    else
    {
        const auto value = number (text);

        if (! value)
            fail (id + "=" + text + ": not a number");

        const auto plain = juce::String (*value, 6);
        normalised = parameter->getValueForText (plain);

        // The plug-in clamps into its range; a value it had to move is not what was asked for.
        const auto back = parameter->getText (normalised, 100).getDoubleValue();

        if (std::abs (back - *value) > 1.0e-3 * std::max (1.0, std::abs (*value)))
            fail (id + "=" + text + ": outside " + parameter->getText (0.0f, 100) + " .. " +
                  parameter->getText (1.0f, 100) + " " + parameter->getLabel() +
                  (id.startsWith ("Order_") ? " in steps of 6" : ""));
    }

    parameter->setValueNotifyingHost (normalised);
}

//==============================================================================
Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& plugin)
{
    Steinberg::Vst::IComponent* component = nullptr;

    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            *out = static_cast<Steinberg::Vst::IComponent*> (client.getIComponentPtr());
        }
        Steinberg::Vst::IComponent** out;
    } visitor;

    visitor.out = &component;
    plugin.getExtensions (visitor);

    if (component == nullptr)
        fail ("the plug-in is not a VST3 component");

    return component;
}

/** The state as the plug-in writes it into a DAW's project. */
juce::MemoryBlock componentState (juce::AudioPluginInstance& plugin)
{
    Steinberg::MemoryStream stream;

    if (componentOf (plugin)->getState (&stream) != Steinberg::kResultOk)
        fail ("the plug-in could not save its state");

    return { stream.getData(), static_cast<size_t> (stream.getSize()) };
}

/** Restores `bytes`, a state as a DAW keeps it; false, with nothing changed, when Vorla refuses it. */
bool restoreState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& bytes)
{
    // The plug-in refuses a damaged state whole; ask it first, so nothing half applies.
    Steinberg::MemoryStream probe (const_cast<void*> (bytes.getData()),
                                   static_cast<Steinberg::TSize> (bytes.getSize()));

    if (bytes.isEmpty() || componentOf (plugin)->setState (&probe) != Steinberg::kResultOk)
        return false;

    // Again through the host's own path, which also brings the controller and parameters along.
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (bytes.toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (state, wrapped);
    plugin.setStateInformation (wrapped.getData(), static_cast<int> (wrapped.getSize()));
    return true;
}

/** Writes `file` through a temporary file beside it, renamed when complete: an error never
    leaves a half-written file, and a reader never sees one. */
void writeAtomically (const juce::File& file, const std::function<bool (const juce::File&)>& write)
{
    const auto temp = file.getSiblingFile ("." + file.getFileName() + ".part");
    temp.deleteFile();
    bool written = false;

    try
    {
        written = write (temp);
    }
    catch (...)
    {
        temp.deleteFile();
        throw;
    }

    if (! written || ! temp.moveFileTo (file))
    {
        temp.deleteFile();
        fail ("cannot write " + file.getFullPathName());
    }
}

void writeBytes (const juce::File& file, const void* data, size_t size)
{
    writeAtomically (file,
                     [&] (const juce::File& temp)
                     {
                         juce::FileOutputStream out (temp);
                         return out.openedOk() && out.write (data, size) && (out.flush(), out.getStatus().wasOk());
                     });
}

//==============================================================================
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

using PluginFactory = std::function<std::unique_ptr<juce::AudioPluginInstance>()>;

/** Measures the total and each stage that is on, alone, each on a fresh instance of the setting
    that `fresh` makes, and draws them. */
void drawPlot (const PluginFactory& fresh, double rate, int block, const juce::File& file)
{
    constexpr int width = 800, height = 420, points = 400;
    const juce::Rectangle<float> area (50.0f, 20.0f, 730.0f, 360.0f);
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
    const char* const switches[] = { "Band_Low", "Band_LoMid", "Band_HiMid", "Band_High", "Band_HP", "Band_LP" };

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
        g.drawText (juce::String (db), juce::Rectangle<float> (0.0f, yOf (float (db)) - 8.0f, 44.0f, 16.0f),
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

//==============================================================================
struct Levels
{
    float peak = 0.0f;
    double sumSquares = 0.0;
    juce::int64 count = 0;

    void add (const juce::AudioBuffer<float>& buffer, int n)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < n; ++i)
            {
                const float v = buffer.getSample (c, i);
                peak = std::max (peak, std::abs (v));
                sumSquares += double (v) * v;
            }

        count += juce::int64 (n) * buffer.getNumChannels();
    }

    static juce::String dbfs (double level)
    {
        return level > 0.0 ? juce::String (20.0 * std::log10 (level), 1) : "-inf";
    }

    juce::String describe() const
    {
        return "peak " + dbfs (peak) + " dBFS, RMS " +
               dbfs (count > 0 ? std::sqrt (sumSquares / double (count)) : 0.0) + " dBFS";
    }
};

void showProgress (juce::int64 done, juce::int64 total)
{
    const int filled = int (40 * done / std::max<juce::int64> (1, total));
    std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                  std::string ((size_t) (40 - filled), ' ').c_str(),
                  int (100 * done / std::max<juce::int64> (1, total)));

    if (done >= total)
        std::fprintf (stderr, "\n");
}

int run (const Options& o)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    if (o.list)
    {
        auto plugin = loadPlugin (findPlugin (o.plugin), 48000.0, o.block, 2);

        for (auto* p : ownParameters (*plugin))
            std::cout << p->getName (100).paddedRight (' ', 12)
                      << (p->getCurrentValueAsText() + " " + p->getLabel()).trim().paddedRight (' ', 14) << "range "
                      << (p->getText (0.0f, 100) + " .. " + p->getText (1.0f, 100)).paddedRight (' ', 20) << "default "
                      << p->getText (p->getDefaultValue(), 100) << "\n";

        return 0;
    }

    if (! o.input.existsAsFile())
        fail ("no input file " + o.input.getFullPathName());

    if (o.output == o.input || (o.output.exists() && o.output.getLinkedTarget() == o.input.getLinkedTarget()))
        fail ("the output would overwrite the input " + o.input.getFullPathName());

    if (o.output.isDirectory())
        fail ("the output " + o.output.getFullPathName() + " is a folder");

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (o.input));

    if (reader == nullptr)
        fail ("cannot read " + o.input.getFullPathName() + " as WAV, AIFF or FLAC audio");

    const auto channels = static_cast<int> (reader->numChannels);
    const double rate = reader->sampleRate;

    if (channels < 1 || channels > 2)
        fail (o.input.getFileName() + " has " + juce::String (channels) + " channels; Vorla takes mono or stereo");

    if (rate < 8000.0 || rate > 384000.0)
        fail (o.input.getFileName() + " is at " + juce::String (rate) + " Hz; Vorla takes 8 kHz to 384 kHz");

    // The output keeps the input's format; a name that says otherwise would mislead.
    juce::AudioFormat* format = nullptr;

    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
        if (formats.getKnownFormat (i)->getFormatName() == reader->getFormatName())
            format = formats.getKnownFormat (i);

    auto* named = formats.findFormatForFileExtension (o.output.getFileExtension());

    if (format == nullptr)
        fail ("cannot write " + reader->getFormatName());

    if (named != nullptr && named != format)
        fail ("the output must be a " + format->getFormatName() + " like the input, not " + o.output.getFileName());

    auto plugin = loadPlugin (findPlugin (o.plugin), rate, o.block, channels);

    if (o.stateIn != juce::File())
    {
        // Read no more than any state could be: a device or a huge file must not stall the run.
        constexpr size_t maxStateBytes = 16 << 20;
        juce::FileInputStream in (o.stateIn);
        juce::MemoryBlock bytes;

        if (o.stateIn.isDirectory() || ! in.openedOk())
            fail ("cannot read the state file " + o.stateIn.getFullPathName());

        if (in.readIntoMemoryBlock (bytes, maxStateBytes + 1) > maxStateBytes)
            fail (o.stateIn.getFullPathName() + " is larger than any state Vorla writes");

        if (! restoreState (*plugin, bytes))
            fail (o.stateIn.getFullPathName() + " is not a state Vorla can read");
    }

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
    const auto total = reader->lengthInSamples;
    const bool progress = total > juce::int64 (5.0 * rate) && isatty (STDERR_FILENO);
    const auto bits = static_cast<int> (reader->bitsPerSample);

    writeAtomically (o.output,
                     [&] (const juce::File& temp)
                     {
                         auto stream = std::make_unique<juce::FileOutputStream> (temp);

                         if (! stream->openedOk())
                             return false;

                         std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
                             stream.get(), rate, (unsigned) channels, bits, reader->metadataValues, 0));

                         if (writer == nullptr)
                             fail ("cannot write " + juce::String (bits) + "-bit " + format->getFormatName());

                         stream.release(); // the writer owns it now
                         juce::AudioBuffer<float> buffer (channels, o.block);
                         juce::MidiBuffer midi;

                         for (juce::int64 pos = 0; pos < total; pos += o.block)
                         {
                             const int n = (int) std::min<juce::int64> (o.block, total - pos);
                             buffer.setSize (channels, n, false, false, true);

                             if (! reader->read (&buffer, 0, n, pos, true, channels > 1))
                                 fail ("cannot read " + o.input.getFullPathName());

                             in.add (buffer, n);
                             plugin->processBlock (buffer, midi);
                             out.add (buffer, n);

                             if (! writer->writeFromAudioSampleBuffer (buffer, 0, n))
                                 return false;

                             if (progress && (pos / o.block) % 64 == 0)
                                 showProgress (pos, total);
                         }

                         if (progress)
                             showProgress (total, total);

                         writer.reset(); // completes the file's header
                         return true;
                     });

    if (o.plot != juce::File())
        drawPlot (
            [&]
            {
                auto instance = loadPlugin (findPlugin (o.plugin), rate, o.block, channels);
                restoreState (*instance, setting);
                return instance;
            },
            rate, o.block, o.plot);

    std::cout << o.input.getFileName() << " (" << rate << " Hz, " << channels << " ch, " << bits << "-bit, "
              << juce::String (double (total) / rate, 2) << " s): in " << in.describe() << "; out " << out.describe()
              << (out.peak > 1.0f && ! reader->usesFloatingPointData ? " (clipped)" : "") << " -> "
              << o.output.getFullPathName() << "\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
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
