#include "Presets.h"

#include "Hosting.h"

namespace VorlaRender
{
void applyPreset (juce::AudioPluginInstance& plugin, const FactoryPresets::Preset& preset)
{
    for (auto* p : ownParameters (plugin))
        p->setValueNotifyingHost (p->getDefaultValue());

    for (const auto& value : preset.values)
        applySetting (plugin, juce::String (value.id) + "=" + juce::String (FactoryPresets::settingText (value)));
}

void writeVst3Presets (const juce::File& bundle, const juce::File& folder)
{
    auto plugin = loadPlugin (bundle, 48000.0, 512, 2);

    if (! folder.isDirectory() && ! folder.createDirectory())
        fail ("cannot create " + folder.getFullPathName());

    for (const auto& preset : FactoryPresets::all())
    {
        applyPreset (*plugin, preset);

        // The settings reach the processor with a block.
        juce::AudioBuffer<float> silence (2, 512);
        silence.clear();
        juce::MidiBuffer midi;
        plugin->processBlock (silence, midi);

        struct Visitor : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { file = client.getPreset(); }
            juce::MemoryBlock file;
        } visitor;

        plugin->getExtensions (visitor);

        if (visitor.file.isEmpty())
            fail ("the plug-in wrote no preset for " + juce::String (preset.name));

        writeBytes (folder.getChildFile (juce::String (preset.name) + ".vstpreset"), visitor.file.getData(),
                    visitor.file.getSize());
    }
}
} // namespace VorlaRender
