#include "SavedState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace SavedState
{
namespace
{
/** Walks XML text as JUCE's XmlDocument reads it, far enough to bound what that parser and the
    tree code after it will do: it passes only text within `maxDepth`, `maxElements` and
    `maxAttributes`, with no DTD (whose entities JUCE expands recursively, without limit).
    Wherever this walk and JUCE's parser could part ways the text is refused; past the root
    element's end JUCE reads nothing more, and neither does this. */
class XmlShape
{
public:
    XmlShape (const char* text, std::size_t length) : position (text), end (text + length) {}

    bool isBounded()
    {
        int depth = 0;

        while (position < end)
        {
            if (*position == '&')
            {
                if (! entity())
                    return false;

                continue;
            }

            if (*position != '<')
            {
                ++position;
                continue;
            }

            // Inside the root, JUCE loops for ever on a processing instruction that text follows
            // (it skips the instruction as white space, finds text, and steps back before it);
            // only the prolog may hold one.
            if (depth > 0 && startsWith ("<?"))
                return false;

            if (skipPast ("<!--", "-->") || skipPast ("<?", "?>") || skipPast ("<![CDATA[", "]]>"))
            {
                if (failed)
                    return false;

                continue;
            }

            if (startsWith ("<!"))
                return false;

            if (startsWith ("</"))
            {
                const auto* close = std::find (position, end, '>');

                if (close == end || depth == 0)
                    return false;

                position = close + 1;

                if (--depth <= 0)
                    return true;

                continue;
            }

            bool selfClosing = false;

            if (++elements > maxElements || ! startTag (selfClosing))
                return false;

            if (selfClosing && depth == 0)
                return true;

            if (! selfClosing && ++depth > maxDepth)
                return false;
        }

        return false;
    }

private:
    const char* position;
    const char* end;
    bool failed = false;
    int elements = 0, attributes = 0;

    bool startsWith (const char* prefix) const noexcept
    {
        const auto length = std::strlen (prefix);
        return static_cast<std::size_t> (end - position) >= length && std::memcmp (position, prefix, length) == 0;
    }

    /** At `open`, moves past the next `close` and answers true; sets `failed` when there is none. */
    bool skipPast (const char* open, const char* close)
    {
        if (! startsWith (open))
            return false;

        const auto closeLength = std::strlen (close);
        const auto* found = std::search (position + std::strlen (open), end, close, close + closeLength);
        failed = found == end;
        position = failed ? end : found + closeLength;
        return true;
    }

    static bool isSpace (char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

    // JUCE skips comments wherever it skips white space (a processing instruction in a tag is
    // refused, as anywhere inside the root).
    bool skipSpace()
    {
        for (;;)
        {
            while (position < end && isSpace (*position))
                ++position;

            if (startsWith ("<?"))
                return false;

            if (! skipPast ("<!--", "-->"))
                return ! failed;

            if (failed)
                return false;
        }
    }

    // Names are plain ASCII: JUCE decodes others leniently, cuts them short and writes back a
    // name it cannot read again.
    static bool isNameCharacter (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == ':' || c == '.';
    }

    bool name()
    {
        const auto* start = position;

        while (position < end && isNameCharacter (*position))
            ++position;

        return position != start;
    }

    /** At a '<' that opens an element: moves past its start tag. */
    bool startTag (bool& selfClosing)
    {
        ++position;

        if (! skipSpace() || ! name())
            return false;

        for (;;)
        {
            if (! skipSpace() || position == end)
                return false;

            if (startsWith ("/>") || *position == '>')
            {
                selfClosing = *position == '/';
                position += selfClosing ? 2 : 1;
                return true;
            }

            // An attribute: name, '=', a quoted value; JUCE ends the element early at anything else.
            if (++attributes > maxAttributes || ! name() || ! skipSpace() || position == end || *position++ != '=' ||
                ! skipSpace() || position == end || (*position != '"' && *position != '\''))
                return false;

            const char quote = *position++;

            while (position < end && *position != quote)
                if (*position != '&')
                    ++position;
                else if (! entity())
                    return false;

            if (position == end)
                return false;

            ++position;
        }
    }

    // JUCE reads an entity it does not know up to the next ';' wherever that is, markup and
    // closing quotes included; only a plain one, a name or number and its ';', is taken.
    bool entity()
    {
        const auto* start = ++position;

        while (position < end && (isNameCharacter (*position) || *position == '#'))
            ++position;

        if (position == start || position == end || *position != ';')
            return false;

        ++position;
        return true;
    }
};

std::size_t littleEndianLength (const char* bytes) noexcept
{
    return static_cast<std::size_t> (juce::ByteOrder::littleEndianInt (bytes));
}
} // namespace

void write (const juce::ValueTree& tree, juce::MemoryBlock& destData)
{
    const auto xml = tree.createXml();
    const auto text =
        xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : juce::String();
    const auto length = text.getNumBytesAsUTF8();

    destData.reset();
    juce::MemoryOutputStream out (destData, false);
    out.writeInt (magic);
    out.writeInt (static_cast<int> (length));
    out.write (text.toRawUTF8(), length);
    out.writeByte (0);
}

std::unique_ptr<juce::XmlElement> readXml (const void* data, std::size_t size)
{
    if (data == nullptr || size < 9)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (static_cast<int> (juce::ByteOrder::littleEndianInt (bytes)) != magic)
        return {};

    const auto length = littleEndianLength (bytes + 4);

    if (length == 0 || length > 0x7fffffff)
        return {};

    const auto* text = bytes + 8;
    const auto available = std::min (size - 8, length);
    const auto textLength = static_cast<std::size_t> (std::find (text, text + available, '\0') - text);

    // JUCE's parser reads past the end of text that is not valid UTF-8.
    if (textLength > 0x7fffffff || ! juce::CharPointer_UTF8::isValidString (text, static_cast<int> (textLength)) ||
        ! XmlShape (text, textLength).isBounded())
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, static_cast<int> (textLength)));
}

bool isExactBlob (const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    return data != nullptr && size >= 9 && littleEndianLength (bytes + 4) == size - 9 && bytes[size - 1] == 0 &&
           readXml (data, size) != nullptr;
}

void sanitise (juce::ValueTree tree)
{
    // JUCE keeps every copy of an attribute an element repeats; the parameter reads the first
    // while a later save writes the last.
    juce::NamedValueSet unique;

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);

        if (! unique.contains (name))
            unique.set (name, tree.getProperty (name));
    }

    if (unique.size() != tree.getNumProperties())
    {
        tree.removeAllProperties (nullptr);

        for (const auto& property : unique)
            tree.setProperty (property.name, property.value, nullptr);
    }

    // A value that is no number would become a parameter that is no number on a linear range:
    // it reads as 0, like any unreadable text. The parameters find their elements by id, whatever
    // an element is called.
    if (tree.hasProperty ("id") && tree.hasProperty ("value") &&
        std::isnan (static_cast<double> (tree.getProperty ("value"))))
        tree.setProperty ("value", 0.0, nullptr);

    for (auto child : tree)
        sanitise (child);
}
} // namespace SavedState

bool vorlaIsReadableProcessorState (const void* data, std::size_t size)
{
    return SavedState::isExactBlob (data, size);
}
