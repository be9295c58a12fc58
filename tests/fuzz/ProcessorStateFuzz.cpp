// Any bytes as a saved state: the restore never crashes, and a save afterwards parses again and
// holds only values inside the parameters' ranges and one of the two editor sizes.

#include "PluginProcessor.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    // Never destroyed: the framework's own shutdown runs after the statics it needs are gone.
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    static auto& processor = *new VorlaAudioProcessor();
    juce::ignoreUnused (juce);

    processor.setStateInformation (data, static_cast<int> (size));

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));

    if (xml == nullptr)
        std::abort();

    const auto guiSize = xml->getDoubleAttribute ("guisize");

    if (guiSize != 1.0 && guiSize != 1.5)
        std::abort();

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = static_cast<juce::RangedAudioParameter*> (parameter);
        const float value = ranged->getValue();

        if (! (value >= 0.0f && value <= 1.0f))
            std::abort();

        const auto* child = xml->getChildByAttribute ("id", ranged->getParameterID());
        const auto range = ranged->getNormalisableRange();

        // A child without a value stands for the default, which a restore of it gives back.
        if (child != nullptr && child->hasAttribute ("value"))
        {
            const auto plain = child->getDoubleAttribute ("value");

            if (! (plain >= range.start && plain <= range.end))
            {
                std::fprintf (stderr, "saved %s = %g\n%s\n", ranged->getParameterID().toRawUTF8(), plain,
                              xml->toString().toRawUTF8());
                std::abort();
            }
        }
    }

    return 0;
}
