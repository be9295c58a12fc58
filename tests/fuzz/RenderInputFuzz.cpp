// Any bytes as vorla-render's input file: its check and JUCE's readers refuse them or give what
// the bytes hold, never more frames than the bytes could encode, and never crash or hang.

#include "InputCheck.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    static auto& formats = []() -> juce::AudioFormatManager&
    {
        auto* manager = new juce::AudioFormatManager();
        manager->registerBasicFormats();
        return *manager;
    }();

    // As vorla-render opens a file: the header checked first, then a reader, then what it holds.
    juce::MemoryInputStream stream (data, size, false);

    try
    {
        VorlaRender::checkHeader (stream, "input");
        std::unique_ptr<juce::AudioFormatReader> reader (
            formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, size, false)));

        if (reader == nullptr || reader->numChannels < 1 || reader->numChannels > 2 || reader->sampleRate < 8000.0 ||
            reader->sampleRate > 384000.0)
            return 0;

        const auto extent = VorlaRender::checkExtent (stream, *reader, "input");

        // An 8-bit mono frame is a byte; a FLAC frame of about ten bytes can say 65535 frames.
        const auto perByte = reader->getFormatName().containsIgnoreCase ("FLAC") ? 8192 : 1;

        if (extent.held < 0 || extent.held > extent.claimed || extent.held > perByte * juce::int64 (size))
            std::abort();

        // Read as the render does, block by block (a bounded share of it, for the time limit).
        const auto frames = std::min<juce::int64> (extent.held, 1 << 18);
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, 4096);
        VorlaRender::NonFiniteSamples nonFinite;

        for (juce::int64 pos = 0; pos < frames; pos += 4096)
        {
            const int n = (int) std::min<juce::int64> (4096, frames - pos);
            reader->read (&buffer, 0, n, pos, true, true);
            nonFinite.add (buffer, n, pos);
        }
    }
    catch (const VorlaRender::Failure&)
    {
    }

    return 0;
}
