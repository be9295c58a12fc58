/*
 * Opens an input audio file for filtering, then filters it block by block through a hosted plug-in
 * into an output in the same format. openInput refuses bad paths, headers, channel counts, rates
 * and output names, and returns an Input that owns the reader, the chosen format and the extent
 * the file really holds. filterFile needs that Input and writes through writeAtomically, so a
 * failure leaves no output. Levels collect the input and output levels, and Progress draws a bar
 * on stderr.
 */
#include "Filtering.h"

#include "Hosting.h"

#include <cmath>
#include <cstdio>

#include <unistd.h>

namespace VorlaRender
{
namespace
{
juce::String dbfs (double level)
{
    // Turns an amplitude into decibels, for example 0.5 gives 20·log10(0.5) = -6.02, shown as
    // "-6.0"; zero has no logarithm and shows as "-inf".
    return level > 0.0 ? juce::String (20.0 * std::log10 (level), 1) : "-inf";
}

/** A bar on a terminal, for renders long enough to wonder about: from a second on, ten times a
    second at most. */
class Progress
{
public:
    // Clamped to one frame so that draw never divides by zero on an empty input.
    explicit Progress (juce::int64 frames) : total (std::max<juce::int64> (1, frames)) {}

    void update (juce::int64 done)
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();

        // Draws nothing when stderr is not a terminal, during the first second after construction,
        // or within 100 ms of the last bar drawn.
        if (! terminal || now - started < 1000.0 || now - shown < 100.0)
            return;

        shown = now;
        draw (done);
    }

    /** Completes a bar that was shown. */
    void finish()
    {
        // shown stays zero unless update drew a bar, so a short render prints nothing at all.
        if (shown > 0.0)
            draw (total);
    }

private:
    void draw (juce::int64 done) const
    {
        // For example, 500 of 2000 frames gives 40·500/2000 = 10 '#' and 30 spaces, and
        // 100·500/2000 = 25%.
        const int filled = int (40 * done / total);
        std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                      std::string ((size_t) (40 - filled), ' ').c_str(), int (100 * done / total));

        // The bar rewrites one line with '\r'; a newline only at completion keeps the next stderr
        // line off the bar.
        if (done >= total)
            std::fprintf (stderr, "\n");
    }

    const juce::int64 total;
    const bool terminal = isatty (STDERR_FILENO) != 0;
    const double started = juce::Time::getMillisecondCounterHiRes();
    double shown = 0.0;
};
} // namespace

// Counts only the first n samples of each channel, and all channels share one sum, so the RMS is
// taken over every channel together.
void Levels::add (const juce::AudioBuffer<float>& buffer, int n)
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

juce::String Levels::describe() const
{
    // With nothing added, count is zero and the RMS shows as "-inf" rather than a division by
    // zero.
    return "peak " + dbfs (peak) + " dBFS, RMS " + dbfs (count > 0 ? std::sqrt (sumSquares / double (count)) : 0.0) +
           " dBFS";
}

Input openInput (juce::AudioFormatManager& formats, const Options& o)
{
    if (! o.input.existsAsFile())
        fail ("no input file " + o.input.getFullPathName());

    // Comparing the link targets also refuses an existing output that is a link to the input.
    if (o.output == o.input || (o.output.exists() && o.output.getLinkedTarget() == o.input.getLinkedTarget()))
        fail ("the output would overwrite the input " + o.input.getFullPathName());

    if (o.output.isDirectory())
        fail ("the output " + o.output.getFullPathName() + " is a folder");

    // The header's sizes are claims: checked before a reader believes them.
    juce::FileInputStream unread (o.input);

    if (! unread.openedOk())
        fail ("cannot read " + o.input.getFullPathName());

    // The same open stream is used again for checkExtent below.
    checkHeader (unread, o.input.getFileName());

    Input input;
    input.reader.reset (formats.createReaderFor (o.input));

    if (input.reader == nullptr)
        fail ("cannot read " + o.input.getFullPathName() + " as WAV, AIFF or FLAC audio");

    input.channels = static_cast<int> (input.reader->numChannels);
    input.rate = input.reader->sampleRate;

    if (input.channels < 1 || input.channels > 2)
        fail (o.input.getFileName() + " has " + juce::String (input.channels) +
              " channels; Vorla takes mono or stereo");

    if (input.rate < 8000.0 || input.rate > 384000.0)
        fail (o.input.getFileName() + " is at " + juce::String (input.rate) + " Hz; Vorla takes 8 kHz to 384 kHz");

    // The output keeps the input's format; a name that says otherwise would mislead.
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
        if (formats.getKnownFormat (i)->getFormatName() == input.reader->getFormatName())
            input.format = formats.getKnownFormat (i);

    auto* named = formats.findFormatForFileExtension (o.output.getFileExtension());

    if (input.format == nullptr)
        fail ("cannot write " + input.reader->getFormatName());

    // An extension that names no known format is accepted, and the output is still written in the
    // input's format: input.wav to out.flac is refused.
    if (named != nullptr && named != input.format)
        fail ("the output must be a " + input.format->getFormatName() + " like the input, not " +
              o.output.getFileName());

    // What is rendered is what the file holds.
    input.extent = checkExtent (unread, *input.reader, o.input.getFileName());

    // A header that claims no frames and a file that holds none pass together as an empty render.
    if (input.extent.held == 0 && input.extent.claimed > 0)
        fail (o.input.getFileName() + ": header says " + seconds (input.extent.claimed, input.rate) +
              ", but the file holds no audio");

    return input;
}

juce::String Input::shortfall() const
{
    if (extent.held >= extent.claimed)
        return {};

    const auto held = seconds (extent.held, rate);
    // For example, 96000 frames claimed and 48000 held at 48 kHz give "header says 2.00 s, the
    // file holds 1.00 s: rendered 1.00 s".
    return "header says " + seconds (extent.claimed, rate) + ", the file holds " + held + ": rendered " + held;
}

void filterFile (Input& input, juce::AudioPluginInstance& plugin, const Options& o, Levels& in, Levels& out)
{
    auto& reader = *input.reader;
    const int channels = input.channels;
    // Only the frames the file holds are read, never the header's claim.
    const auto total = input.extent.held;
    const auto bits = static_cast<int> (reader.bitsPerSample);
    NonFiniteSamples nonFinite;
    Progress progress (total);

    writeAtomically (o.output,
                     [&] (const juce::File& temp)
                     {
                         auto stream = std::make_unique<juce::FileOutputStream> (temp);

                         // Returning false makes writeAtomically delete the temporary file and
                         // fail with "cannot write".
                         if (! stream->openedOk())
                             return false;

                         std::unique_ptr<juce::AudioFormatWriter> writer (input.format->createWriterFor (
                             stream.get(), input.rate, (unsigned) channels, bits, reader.metadataValues, 0));

                         if (writer == nullptr)
                             fail ("cannot write " + juce::String (bits) + "-bit " + input.format->getFormatName());

                         // Until this point a null writer leaves the stream with the unique_ptr,
                         // which frees it when fail throws.
                         stream.release(); // the writer owns it now
                         juce::AudioBuffer<float> buffer (channels, o.block);
                         juce::MidiBuffer midi;

                         // For example, 10000 frames in blocks of 4096 give blocks of 4096, 4096
                         // and 1808.
                         for (juce::int64 pos = 0; pos < total; pos += o.block)
                         {
                             const int n = (int) std::min<juce::int64> (o.block, total - pos);
                             // The last block shrinks to n, so the plug-in and the writer see
                             // exactly the frames read.
                             buffer.setSize (channels, n, false, false, true);

                             if (! reader.read (&buffer, 0, n, pos, true, channels > 1))
                                 fail ("cannot read " + o.input.getFullPathName());

                             // Once one sample is not a number the output is lost; only count the rest.
                             nonFinite.add (buffer, n, pos);

                             // After the first bad sample, the plug-in, the levels and the writer
                             // are skipped, but the loop still counts bad samples and moves the
                             // bar.
                             if (nonFinite.count == 0)
                             {
                                 in.add (buffer, n);
                                 plugin.processBlock (buffer, midi);
                                 out.add (buffer, n);

                                 if (! writer->writeFromAudioSampleBuffer (buffer, 0, n))
                                     return false;
                             }

                             progress.update (pos + n);
                         }

                         progress.finish();

                         // The throw passes out of the lambda, and writeAtomically deletes the
                         // temporary file before rethrowing.
                         if (nonFinite.count > 0)
                             fail (o.input.getFileName() + ": " + juce::String (nonFinite.count) +
                                   (nonFinite.count == 1 ? " sample is" : " samples are") +
                                   " not a number (NaN or Inf), the first at " +
                                   seconds (nonFinite.firstFrame, input.rate) + " in channel " +
                                   juce::String (nonFinite.firstChannel + 1) + ": nothing rendered");

                         // This must happen before returning true, because writeAtomically renames
                         // the file as soon as it gets true.
                         writer.reset(); // completes the file's header
                         return true;
                     });
}
} // namespace VorlaRender
