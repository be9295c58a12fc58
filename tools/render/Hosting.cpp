#include "Hosting.h"

#include "ParameterIds.h"

#include <public.sdk/source/common/memorystream.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <csignal>
#include <locale>
#include <sstream>

#include <signal.h>
#include <unistd.h>

namespace VorlaRender
{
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
    return ParameterIds::isSwitch (ParameterIds::indexOf (id.toStdString()));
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
    const int index = ParameterIds::indexOf (id.toStdString());

    if (ParameterIds::isPlacement (index))
    {
        const juce::StringArray choices (ParameterIds::placementNames, ParameterIds::numPlacements);
        const int choice = choices.indexOf (text, true);

        if (choice < 0)
            fail (id + "=" + text + ": a placement takes " + choices.joinIntoString (", ").toLowerCase());

        normalised = static_cast<float> (choice) / static_cast<float> (ParameterIds::numPlacements - 1);
    }
    else if (isSwitch (id))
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

        // The plug-in clamps into its range, and a slope into its steps; a value it had to move is
        // not what was asked for. (Only a slope's text is exact: the others show two decimals, so
        // Q=0.707 reads back as 0.71 and is still what was asked for.)
        const auto lo = parameter->getText (0.0f, 100).getDoubleValue();
        const auto hi = parameter->getText (1.0f, 100).getDoubleValue();
        const auto tolerance = 1.0e-3 * std::max (1.0, std::abs (*value));
        const bool slope = ParameterIds::isSlope (ParameterIds::indexOf (id.toStdString()));
        const bool moved = slope ? std::abs (parameter->getText (normalised, 100).getDoubleValue() - *value) > tolerance
                                 : *value < lo - tolerance || *value > hi + tolerance;

        if (moved)
            fail (id + "=" + text + ": outside " + parameter->getText (0.0f, 100) + " .. " +
                  parameter->getText (1.0f, 100) + " " + parameter->getLabel() + (slope ? " in steps of 6" : ""));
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

namespace
{
// The temporary file being written, for the signal handler: a fixed buffer and a lock-free flag,
// which is all a handler may touch.
char partPath[PATH_MAX];
std::atomic<bool> partPending { false };

extern "C" void removePartAndStop (int signal)
{
    if (partPending.load())
        ::unlink (partPath);

    // The handler was reset on entry: the signal now ends the program as it would have.
    ::raise (signal);
}

/** Marks `temp` as the file to remove on a signal while it is written. */
struct PendingPart
{
    explicit PendingPart (const juce::File& temp)
    {
        const auto path = temp.getFullPathName().toStdString();

        if (path.size() < sizeof (partPath))
        {
            std::copy (path.begin(), path.end(), partPath);
            partPath[path.size()] = '\0';
            partPending = true;
        }
    }

    ~PendingPart() { partPending = false; }
};
} // namespace

void removePartFilesOnSignals()
{
    static_assert (std::atomic<bool>::is_always_lock_free);

    for (const int signal : { SIGINT, SIGTERM, SIGHUP })
    {
        struct sigaction current = {};

        // A signal the caller ignores (a background job's interrupt) stays ignored.
        if (::sigaction (signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;

        struct sigaction handler = {};
        handler.sa_handler = removePartAndStop;
        handler.sa_flags = static_cast<int> (SA_RESETHAND);
        sigemptyset (&handler.sa_mask);
        ::sigaction (signal, &handler, nullptr);
    }
}

/** Writes `file` through a temporary file beside it, renamed when complete: an error or a signal
    never leaves a half-written file, and a reader never sees one. */
void writeAtomically (const juce::File& file, const std::function<bool (const juce::File&)>& write)
{
    const auto temp = file.getSiblingFile ("." + file.getFileName() + ".part");
    temp.deleteFile();
    const PendingPart pending (temp);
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

} // namespace VorlaRender
