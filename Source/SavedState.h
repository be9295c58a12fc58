#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <memory>

/** The processor's saved-state blob: magic, text length, the state tree as one line of XML and a
    closing zero, the layout of AudioProcessor::copyXmlToBinary without its XML declaration. Every
    reader of outside bytes goes through here, so a damaged or hostile blob is refused in time
    proportional to its size. */
namespace SavedState
{
/** The blob's first four bytes, little-endian. */
constexpr int magic = 0x21324356;

/** The deepest element nesting a readable state may have (the processor's own has two levels).
    Deeper text would recurse through JUCE's parser and tree code without bound. */
constexpr int maxDepth = 32;

/** The most elements and attributes a readable state may hold in all (the processor writes 25
    and 49). JUCE keeps every distinct name in a sorted pool, and finds each attribute among its
    element's others, so the cost of more grows faster than their bytes. */
constexpr int maxElements = 512;
constexpr int maxAttributes = 1024;

/** Writes `tree` as a blob into `destData`, replacing what it held. The VST3 wrapper restores
    only a blob that `isExactBlob` accepts (vorlaIsReadableProcessorState below): whatever this
    writes must pass it, or projects saved with it never reload. A test holds the two together. */
void write (const juce::ValueTree& tree, juce::MemoryBlock& destData);

/** The blob's XML, or null when it is not one: too short, wrong magic, a length of zero or with
    its top bit set, text that is not UTF-8, not XML or not within the bounds above. A length
    past the bytes present reads what is there; the text ends at its first zero byte. */
std::unique_ptr<juce::XmlElement> readXml (const void* data, std::size_t size);

/** True when the bytes are exactly one blob as `write` makes it, whose XML `readXml` reads. */
bool isExactBlob (const void* data, std::size_t size);

/** Makes a restored tree hold only what the parameters will take from it: one copy of each
    attribute (the first, which the parameters read) and no value that is not a number. */
void sanitise (juce::ValueTree tree);
} // namespace SavedState

/** The VST3 wrapper's check of a processor state before it restores anything (the build names
    it in JUCE_VST3_PROCESSOR_STATE_CHECK): true when the bytes are exactly one readable blob. */
bool vorlaIsReadableProcessorState (const void* data, std::size_t size);
