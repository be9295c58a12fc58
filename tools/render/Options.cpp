#include "Options.h"

#include "Hosting.h"

#include <cstdlib>
#include <iostream>

namespace VorlaRender
{
namespace
{
const char* const usageText =
    R"(usage: vorla-render IN OUT [options]     filter an audio file through Vorla.vst3
       vorla-render --list [--plugin PATH]  list the parameters with their text, range and default
       vorla-render --list-presets          list the factory presets
       vorla-render --write-vst3-presets DIR [--plugin PATH]
                                            write each factory preset as DIR/NAME.vstpreset

  --set ID=VALUE     set a parameter the way a host does: Freq_LoMid=2.5k, Gain_Low=-3,
                     Q_High=1.4, Order_HP=24 (dB/oct), Band_High=on, Place_HP=side
                     (stereo, mid, side, left or right); may be repeated
  --preset NAME      start from a factory preset (--list-presets shows them); --set
                     options change single values of it
  --state FILE       start from a saved state (as written by --save-state, or a DAW's)
  --save-state FILE  write the plug-in's state after the settings are applied
  --plot FILE.png    draw the setting's response, measured through the plug-in
  --plugin PATH      the Vorla.vst3 bundle to use (default: the one installed with this
                     program, else the build tree's, else ~/.vst3's, else the system's)
  --block N          samples per processing block (default 512)
  --version          print the version and stop

IN is a WAV, AIFF or FLAC file, mono or stereo; OUT gets the same format and bit depth.
)";

juce::File fileArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

} // namespace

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
        else if (a == "--list-presets")
            o.listPresets = true;
        else if (a == "--write-vst3-presets")
            o.presetFolder = fileArgument (value());
        else if (a == "--preset")
        {
            const auto name = value();
            o.preset = FactoryPresets::find (name.toStdString());

            if (o.preset == nullptr)
                fail ("no factory preset '" + name + "' (--list-presets shows them)");
        }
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

    if (o.list || o.listPresets || o.presetFolder != juce::File())
        return o;

    if (positional.size() != 2)
        fail ("needs an input and an output file (see --help)");

    o.input = fileArgument (positional[0]);
    o.output = fileArgument (positional[1]);
    return o;
}

} // namespace VorlaRender
