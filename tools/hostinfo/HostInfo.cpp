// Loads a Vorla.vst3 bundle the way a host does and prints what the host sees of it.
// Usage: vorla-hostinfo [path/to/Vorla.vst3]   (default: ~/.vst3/Vorla.vst3)
//        vorla-hostinfo --version

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

int main (int argc, char** argv)
{
    // Only the first argument is checked for flags; any other first argument is taken as the
    // bundle path.
    if (argc > 1 && juce::String (argv[1]) == "--version")
    {
        std::cout << "vorla-hostinfo " << VORLA_VERSION << "\n";
        return 0;
    }

    if (argc > 1 && (juce::String (argv[1]) == "--help" || juce::String (argv[1]) == "-h"))
    {
        std::cout << "usage: vorla-hostinfo [BUNDLE]   load a Vorla.vst3 bundle as a host does and show what it sees\n"
                     "\n"
                     "BUNDLE defaults to ~/.vst3/Vorla.vst3. Prints the name, vendor, version, category,\n"
                     "identifier, channels, parameter count, editor and tail; exits non-zero when the\n"
                     "bundle holds no plug-in or the plug-in cannot be created.\n"
                     "\n"
                     "  --version   print the version and stop\n";
        return 0;
    }

    // JUCE's GUI-side setup stays in place until main returns, so it covers loading, creating and
    // destroying the plug-in below.
    const juce::ScopedJuceInitialiser_GUI juce;

    // A relative argument is resolved against the working directory.
    const auto bundle =
        argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                 : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/Vorla.vst3");

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    // Fills types with one description for each plug-in class the bundle declares; when nothing is
    // found it stays empty and the tool exits with 1.
    format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
    {
        std::cerr << "No VST3 plug-in found in " << bundle.getFullPathName() << "\n";
        return 1;
    }

    for (auto* type : types)
    {
        juce::String error;
        // Each type is instantiated at 48 kHz with 512-sample blocks; on failure the result is
        // null and error holds the reason.
        auto instance = format.createInstanceFromDescription (*type, 48000.0, 512, error);

        std::cout << "Bundle:      " << bundle.getFullPathName() << "\n"
                  << "Name:        " << type->name << "\n"
                  << "Vendor:      " << type->manufacturerName << "\n"
                  << "Version:     " << type->version << "\n"
                  << "Category:    " << type->category << "\n"
                  << "Identifier:  " << type->createIdentifierString() << "\n"
                  << "Channels:    " << type->numInputChannels << " in, " << type->numOutputChannels << " out\n";

        // The description lines are already printed, so a failure still shows what the bundle
        // declares; the first failure ends the run with status 1 and skips any later types.
        if (instance == nullptr)
        {
            std::cerr << "Could not create an instance: " << error << "\n";
            return 1;
        }

        // These values come from the live instance rather than the description, and the instance
        // is freed at the end of each pass.
        std::cout << "Parameters:  " << instance->getParameters().size() << "\n"
                  << "Has editor:  " << (instance->hasEditor() ? "yes" : "no") << "\n"
                  << "Tail:        " << instance->getTailLengthSeconds() << " s\n";
    }

    return 0;
}
