#include "InputCheck.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace VorlaRender
{
namespace
{
using juce::int64;
using juce::uint64;

/** Sums that a hostile header cannot wrap around. */
uint64 add (uint64 a, uint64 b) noexcept
{
    return b > ~uint64 {} - a ? ~uint64 {} : a + b;
}

bool isTag (const juce::uint8* bytes, const char* tag) noexcept
{
    return std::equal (bytes, bytes + 4, reinterpret_cast<const juce::uint8*> (tag));
}

/** Where a WAV's or AIFF's audio data starts and where its chunk says it ends (perhaps past the
    end of the file). */
struct AudioChunk
{
    uint64 start = 0;
    uint64 end = 0;
};

/** Walks the chunks of a RIFF, RF64 or AIFF file as JUCE's readers do, and finds the audio
    chunk. Every other chunk must lie within the file: JUCE's readers allocate what a metadata
    chunk claims before reading it, so a header that claims gigabytes would be believed. The audio
    chunk may run past the file (cut short), but not past its own container by more than a chunk
    header as well: such a size cannot be true. */
std::optional<AudioChunk> findAudioChunk (juce::InputStream& in, const juce::String& name)
{
    const auto fileSize = static_cast<uint64> (std::max<int64> (0, in.getTotalLength()));
    juce::uint8 head[12];

    if (! in.setPosition (0) || in.read (head, 12) != 12)
        return {};

    const bool riff = isTag (head, "RIFF"), rf64 = isTag (head, "RF64"), aiff = isTag (head, "FORM");

    if (! ((riff || rf64) && isTag (head + 8, "WAVE")) && ! (aiff && (isTag (head + 8, "AIFF") || isTag (head + 8, "AIFC"))))
        return {};

    const auto size32 = [&] (const juce::uint8* bytes)
    {
        return static_cast<uint64> (aiff ? juce::ByteOrder::bigEndianInt (bytes) : juce::ByteOrder::littleEndianInt (bytes));
    };

    uint64 containerEnd = add (8, size32 (head + 4));
    uint64 pos = 12, rf64DataSize = 0;
    std::optional<AudioChunk> audio;

    const auto cannotBeTrue = [&] (const juce::String& what, uint64 claimed)
    {
        fail (name + ": its header cannot be true: " + what + " claims " + juce::String (claimed) +
              " bytes where the file has " + juce::String (fileSize > pos ? fileSize - pos : 0) + " left");
    };

    while (pos < containerEnd && add (pos, 8) <= fileSize)
    {
        juce::uint8 header[8] = {};

        if (! in.setPosition (static_cast<int64> (pos)) || in.read (header, 8) != 8)
            break;

        juce::String tag;

        for (int i = 0; i < 4; ++i)
            tag += header[i] >= 32 && header[i] < 127 ? static_cast<char> (header[i]) : '?';

        uint64 size = size32 (header + 4);

        if (rf64 && pos == 12)
        {
            // RF64 keeps the 64-bit sizes in a ds64 chunk that must come first.
            juce::uint8 sizes[16];

            if (! isTag (header, "ds64") || size < 28 || in.read (sizes, 16) != 16)
                return {};

            containerEnd = add (8, juce::ByteOrder::littleEndianInt64 (sizes));
            rf64DataSize = juce::ByteOrder::littleEndianInt64 (sizes + 8);
        }

        const bool isAudio = aiff ? isTag (header, "SSND") : isTag (header, "data");

        if (isAudio && ! aiff && rf64)
            size = rf64DataSize;

        // Both readers step over the pad byte after an odd chunk (positions stay even), which a
        // file may leave out after its last one.
        const uint64 end = add (add (pos, 8), size), next = add (end, size & 1);

        if (isAudio)
        {
            AudioChunk chunk { add (pos, 8), add (add (pos, 8), size) };

            if (aiff)
            {
                // The SSND chunk starts with an offset to the first frame and a block size.
                juce::uint8 offset[4];

                if (in.read (offset, 4) != 4)
                    return {};

                chunk.start = add (add (pos, 16), static_cast<juce::uint32> (juce::ByteOrder::bigEndianInt (offset)));
            }

            if (chunk.end > fileSize && chunk.end > add (containerEnd, 8))
                cannotBeTrue ("the audio data", size);

            audio = chunk;
        }
        else if (end > fileSize)
        {
            cannotBeTrue ("a '" + tag + "' chunk", size);
        }
        else if (isTag (header, aiff ? "COMM" : "fmt "))
        {
            // Vorla takes mono or stereo. Asked before JUCE's reader lays out channels: it numbers
            // a WAV's channels beyond the range of its channel type.
            juce::uint8 format[4];

            if (in.read (format, 4) == 4)
            {
                const auto channels = aiff ? juce::ByteOrder::bigEndianShort (format)
                                           : juce::ByteOrder::littleEndianShort (format + 2);

                if (channels > 2)
                    fail (name + " has " + juce::String (channels) + " channels; Vorla takes mono or stereo");
            }
        }
        else if (aiff && (isTag (header, "COMT") || isTag (header, "MARK")))
        {
            // Each comment or marker takes at least eight bytes; JUCE's reader reads as many as
            // the count says, bytes or not, each into its metadata.
            juce::uint8 count[2];

            if (in.read (count, 2) == 2 && 2 + 8 * static_cast<uint64> (juce::ByteOrder::bigEndianShort (count)) > size)
                fail (name + ": its header cannot be true: a '" + tag + "' chunk of " + juce::String (size) +
                      " bytes claims " + juce::String (juce::ByteOrder::bigEndianShort (count)) + " entries");
        }

        if (next > fileSize)
            break;

        pos = next;
    }

    return audio;
}

/** Decodes a whole FLAC file with libFLAC, which reports what JUCE's reader hides (it returns
    silence where a frame fails): lost sync, a damaged frame, a checksum that does not match. */
struct FlacScan
{
    explicit FlacScan (juce::InputStream& s) : stream (s) {}

    juce::InputStream& stream;
    int64 decoded = 0;
    int frames = 0;
    double rate = 0.0;
    /** The first error libFLAC reported, and how far the decoding had come then. */
    const char* firstError = nullptr;
    int64 errorAt = 0;
    int errorFrame = 0;
    /** A frame decoded after the first error (the decoder found its way back). */
    bool decodedAfterError = false;

    static FLAC__StreamDecoderReadStatus read (const FLAC__StreamDecoder*, FLAC__byte* buffer, size_t* bytes,
                                               void* client)
    {
        auto& self = *static_cast<FlacScan*> (client);
        const auto want = static_cast<int> (std::min<size_t> (*bytes, 1 << 16));
        const auto got = want > 0 ? self.stream.read (buffer, want) : 0;
        *bytes = static_cast<size_t> (std::max (0, got));
        return got > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }

    static FLAC__StreamDecoderWriteStatus write (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                 const FLAC__int32* const*, void* client)
    {
        auto& self = *static_cast<FlacScan*> (client);
        self.decoded += frame->header.blocksize;
        ++self.frames;
        self.decodedAfterError = self.decodedAfterError || self.firstError != nullptr;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void metadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* client)
    {
        auto& self = *static_cast<FlacScan*> (client);

        if (block->type == FLAC__METADATA_TYPE_STREAMINFO)
            self.rate = block->data.stream_info.sample_rate;
    }

    static void error (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* client)
    {
        auto& self = *static_cast<FlacScan*> (client);

        if (self.firstError != nullptr)
            return;

        self.firstError = status == FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC            ? "lost sync"
                     : status == FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER         ? "a damaged frame header"
                     : status == FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH ? "a frame whose checksum fails"
                                                                                      : "a frame that cannot be decoded";
        self.errorAt = self.decoded;
        self.errorFrame = self.frames;
    }
};

Extent checkFlac (juce::InputStream& in, const juce::AudioFormatReader& reader, const juce::String& name)
{
    FlacScan scan (in);

    if (! in.setPosition (0))
        fail ("cannot read " + name);

    std::unique_ptr<FLAC__StreamDecoder, decltype (&FLAC__stream_decoder_delete)> decoder (FLAC__stream_decoder_new(),
                                                                                         &FLAC__stream_decoder_delete);

    if (decoder == nullptr)
        fail ("cannot decode " + name);

    FLAC__stream_decoder_set_md5_checking (decoder.get(), true);

    if (FLAC__stream_decoder_init_stream (decoder.get(), FlacScan::read, nullptr, nullptr, nullptr, nullptr,
                                          FlacScan::write, FlacScan::metadata, FlacScan::error,
                                          &scan) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        fail ("cannot decode " + name);

    const bool decodedToTheEnd = FLAC__stream_decoder_process_until_end_of_stream (decoder.get());
    // Compares the checksum of everything decoded with the one the file carries.
    const bool checksumMatches = FLAC__stream_decoder_finish (decoder.get());

    const double rate = scan.rate > 0.0 ? scan.rate : reader.sampleRate;
    // JUCE's reader serves what the header announces (zeros past what decodes), never more.
    const int64 claimed = reader.lengthInSamples;
    const int64 whole = std::min (claimed, scan.decoded);

    // An error after the last sample the header announces is trailing data (a tag), not audio. One
    // from which no frame follows is where the file ends: cut short, told as such by the caller.
    const bool damaged = scan.firstError != nullptr && scan.errorAt < claimed && scan.decodedAfterError;

    if (damaged || ! decodedToTheEnd)
        fail (name + ": " + juce::String (scan.firstError != nullptr ? scan.firstError : "a stream that cannot be decoded") +
              " in frame " + juce::String (scan.errorFrame + 1) + ", at " + seconds (scan.errorAt, rate));

    if (scan.decoded >= claimed && scan.firstError == nullptr && ! checksumMatches)
        fail (name + ": the decoded audio does not match the checksum the file carries (MD5)");

    return { claimed, whole };
}
} // namespace

void checkHeader (juce::InputStream& stream, const juce::String& name)
{
    findAudioChunk (stream, name);
}

juce::String seconds (juce::int64 frames, double rate)
{
    return juce::String (rate > 0.0 ? double (frames) / rate : 0.0, 2) + " s";
}

Extent checkExtent (juce::InputStream& stream, const juce::AudioFormatReader& reader, const juce::String& name)
{
    const int64 claimed = reader.lengthInSamples;

    // JUCE's AIFF reader takes the frame count as a signed number.
    if (claimed < 0)
        fail (name + ": its header cannot be true: it claims " + juce::String (claimed) + " frames");

    if (reader.getFormatName().containsIgnoreCase ("FLAC"))
        return checkFlac (stream, reader, name);

    const auto chunk = findAudioChunk (stream, name);
    const auto bytesPerFrame = static_cast<uint64> (reader.numChannels) * reader.bitsPerSample / 8;
    const auto fileSize = static_cast<uint64> (std::max<int64> (0, stream.getTotalLength()));

    // No audio chunk (a header alone) holds no audio, whatever a COMM chunk counts.
    if (! chunk || bytesPerFrame == 0)
        return { claimed, 0 };

    const uint64 frames = chunk->start < fileSize ? (fileSize - chunk->start) / bytesPerFrame : 0;
    return { claimed, static_cast<int64> (std::min (frames, static_cast<uint64> (claimed))) };
}

void NonFiniteSamples::add (const juce::AudioBuffer<float>& buffer, int n, juce::int64 position) noexcept
{
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            if (! std::isfinite (buffer.getSample (c, i)))
            {
                if (count++ == 0)
                {
                    firstFrame = position + i;
                    firstChannel = c;
                }
            }
}
} // namespace VorlaRender
