/*
 * Tests the saved state, a blob made of four magic bytes, a four-byte little-endian text length,
 * one line of XML, and a zero byte. The helpers build such blobs by hand with any text and any
 * length field, so the reader can be fed lying, truncated or hostile input. normalisedValues
 * snapshots the parameters before and after a restore to show that a refused blob changes nothing.
 * ChangeCounter records which parameter indices told listeners of a change. Beside the parameters,
 * the blob's root attributes carry the editor size and the analyser choice, and the result must
 * also pass the check a VST3 wrapper runs before restoring.
 */
#include "../support/MessageLoop.h"
#include "ProcessorTestHelpers.h"
#include "SavedState.h"
#include "editor/PluginEditor.h"

#include <optional>
#include <set>
#include <thread>

using namespace vorla::test;

namespace
{
/** A blob around `text`, taken as bytes whatever their encoding. */
juce::MemoryBlock blobWithBytes (const std::string& text, std::optional<juce::uint32> lengthField = {})
{
    // Writes the header, the bytes of `text` unconverted, then a zero byte, so the blob is 8 +
    // text + 1 bytes. `lengthField` replaces the true length when a test needs it to lie.
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    // writeInt writes little-endian, so the bytes land in the order the format test checks.
    out.writeInt (0x21324356);
    // Passed as an int, so a value with the top bit set keeps all its bits.
    out.writeInt (static_cast<int> (lengthField.value_or (static_cast<juce::uint32> (text.size()))));
    out.write (text.data(), text.size());
    out.writeByte (0);
    // flush trims the external block to the bytes written. Without it, the copy returned could be
    // larger than the blob.
    out.flush();
    return block;
}

juce::MemoryBlock blobWithText (const juce::String& xml, std::optional<juce::uint32> lengthField = {})
{
    // toStdString gives UTF-8, so text blobs carry the XML encoded that way.
    return blobWithBytes (xml.toStdString(), lengthField);
}

// The normalised values in parameter order, compared whole to prove a restore changed nothing or
// changed everything back.
std::vector<float> normalisedValues (VorlaAudioProcessor& p)
{
    std::vector<float> values;

    for (auto* parameter : p.getParameters())
        values.push_back (parameter->getValue());

    return values;
}

// A set, so a parameter reported more than once still counts once. A full restore of 30 parameters
// must come to 30.
struct ChangeCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.insert (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    std::set<int> changed;
};
} // namespace

TEST (SavedState, IsMagicLengthOneLineXmlAndAZeroByte)
{
    VorlaAudioProcessor p;
    const auto blob = saveState (p);
    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());

    // More than 9 bytes means at least one byte of text beyond the header and the closing zero.
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The length field counts only the text: the blob's size less 8 header bytes and the trailing
    // zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    // xmlTextOf skips the 8-byte header and leaves out the final zero.
    const auto text = xmlTextOf (blob);
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_FALSE (text.contains ("<?xml"));
    // The editor size comes first on the root. A fresh instance writes a value starting with 1.
    EXPECT_TRUE (text.startsWith ("<VORLA guisize=\"1"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // Thirty PARAM children, one per parameter and in getParameters order, which the loop below
    // relies on by index.
    ASSERT_EQ (xml->getNumChildElements(), 30);

    for (int i = 0; i < 30; ++i)
    {
        auto* child = xml->getChildElement (i);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[i]);
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getStringAttribute ("id"), parameter->getParameterID());
        // Each value is written in plain units and compared as a float with the default converted
        // from 0–1.
        EXPECT_EQ (static_cast<float> (child->getDoubleAttribute ("value")),
                   parameter->convertFrom0to1 (parameter->getDefaultValue()))
            << parameter->getParameterID();
    }

    // Plain, not normalised: 100 Hz and 20 000 Hz appear as written.
    EXPECT_EQ (xml->getChildByAttribute ("id", "Freq_Low")->getDoubleAttribute ("value"), 100.0);
    EXPECT_EQ (xml->getChildByAttribute ("id", "Freq_LP")->getDoubleAttribute ("value"), 20000.0);
}

TEST (SavedState, HoldsAChangeMadeJustBeforeSaving)
{
    VorlaAudioProcessor p;
    // Saved at once after the change, with no block processed in between.
    setPlain (p, "Gain_HiMid", 7.5f);

    const auto xml = juce::parseXML (xmlTextOf (saveState (p)));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByAttribute ("id", "Gain_HiMid")->getDoubleAttribute ("value"), 7.5);
}

TEST (SavedState, NeverHoldsABandHeardAlone)
{
    VorlaAudioProcessor listening, plain;

    for (auto* p : { &listening, &plain })
        setPlain (*p, "Band_HiMid", 1.0f);

    // Two stages past the Low band's stage, as the stage-index constants are counted in the tone
    // test.
    listening.auditionStage = FilterStage::Setting::firstBandStage + 2;
    const auto saved = saveState (listening);
    // The blob equals one from an instance hearing nothing alone, so the stage heard alone is
    // never written.
    EXPECT_EQ (saved, saveState (plain));

    VorlaAudioProcessor restored;
    restored.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    // -1 is the value for no stage heard alone.
    EXPECT_EQ (restored.auditionStage.load(), -1);
}

TEST (SavedState, RestoresEveryParameterExactlyAndTellsTheHost)
{
    VorlaAudioProcessor p;
    // Every normalised value is moved away from its default, so restoring into a fresh instance
    // changes each of the 30.
    moveEveryParameter (p);
    p.guiSize = 1.5f;
    const auto saved = normalisedValues (p);
    const auto blob = saveState (p);

    VorlaAudioProcessor restored;
    ChangeCounter counter;
    restored.addListener (&counter);
    restored.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    restored.removeListener (&counter);

    EXPECT_EQ (normalisedValues (restored), saved);
    EXPECT_EQ (restored.guiSize.load(), 1.5f);
    // Thirty distinct indices: the host hears of every parameter the restore set.
    EXPECT_EQ (counter.changed.size(), 30u);
}

TEST (SavedState, IgnoresMalformedBlobsAndChangesNothing)
{
    // The template most cases are built from or altered from. Each blob holds guisize 1.5, so any
    // blob that was wrongly read would move the size off 1.0.
    const auto valid = blobWithText ("<VORLA guisize=\"1.5\"/>");

    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
    };

    std::vector<Case> cases;
    // The header alone, with no text and no closing zero.
    cases.push_back ({ "eight bytes", juce::MemoryBlock (valid.getData(), 8) });
    cases.push_back ({ "empty", juce::MemoryBlock() });

    auto wrongMagic = valid;
    // Only the first magic byte differs. Length, text and zero are unchanged.
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    cases.push_back ({ "wrong magic", wrongMagic });
    cases.push_back ({ "zero length", blobWithText ("<VORLA guisize=\"1.5\"/>", 0) });
    // The low bits, 0x16, are 22, the true length of the text, so only the top bit is wrong. Read
    // as a signed int it is negative.
    cases.push_back ({ "length with top bit", blobWithText ("<VORLA guisize=\"1.5\"/>", 0x80000016u) });
    cases.push_back ({ "not xml", blobWithText ("guisize=1.5 and some words") });
    cases.push_back ({ "truncated xml", blobWithText ("<VORLA guisize=\"1.5\"><PARAM id=") });

    // Shapes JUCE's parser and tree code would take unbounded time or stack over: each is
    // refused before it gets there.
    const auto nested = [] (int depth, const juce::String& between = {})
    {
        // Builds `depth` opening tags, each after `between`, then the same number of closing tags
        // inside the root.
        return "<VORLA guisize=\"1.5\">" + juce::String::repeatedString (between + "<a>", depth) +
               juce::String::repeatedString ("</a>", depth) + "</VORLA>";
    };
    juce::String manyAttributes ("<VORLA guisize=\"1.5\"");

    for (int i = 0; i < 1024; ++i)
        manyAttributes << " a" << i << "=\"\"";

    // 32 levels is refused while 31 is read in the next test, so the bound falls between them.
    cases.push_back ({ "nested deeper than the bound", blobWithText (nested (32)) });
    cases.push_back ({ "nested a hundred thousand deep", blobWithText (nested (100000)) });
    // Each comment contains a closing tag that a count of raw tags would take as closing one
    // level. The real depth is still 40.
    cases.push_back ({ "nesting hidden behind comments", blobWithText (nested (40, "<!-- </a> -->")) });
    // The unquoted value leaves a stray quote, and 40 opening tags follow it inside what a
    // quote-aware reader would take as a value.
    cases.push_back ({ "nesting behind an unquoted attribute",
                       blobWithText ("<VORLA guisize=\"1.5\"><b x=y \"" + juce::String::repeatedString ("<a>", 40) +
                                     "\"/></VORLA>") });
    // 1024 extra attributes are refused while 1021 are read in the next test.
    cases.push_back ({ "more attributes than the bound", blobWithText (manyAttributes + "/>") });
    // 512 empty children are refused while 511 are read in the next test.
    cases.push_back (
        { "more elements than the bound",
          blobWithText ("<VORLA guisize=\"1.5\">" + juce::String::repeatedString ("<a/>", 512) + "</VORLA>") });
    cases.push_back ({ "an entity that names itself",
                       blobWithText ("<!DOCTYPE VORLA [<!ENTITY e \"&e;\">]><VORLA guisize=\"1.5\">&e;</VORLA>") });
    cases.push_back ({ "an entity that expands to elements",
                       blobWithText ("<!DOCTYPE VORLA [<!ENTITY e \"<a/>\">]><VORLA guisize=\"1.5\">&e;</VORLA>") });
    cases.push_back ({ "an unterminated comment", blobWithText ("<VORLA guisize=\"1.5\"><!-- <a></VORLA>") });
    cases.push_back ({ "a name JUCE cuts short and then writes back unreadable",
                       blobWithBytes ("<VORLA guisize=\"1.5\"><PAR\xc1\xb2 id=\"Band_Low\"/></VORLA>") });
    cases.push_back ({ "text after a processing instruction, which JUCE reads for ever",
                       blobWithText ("<VORLA guisize=\"1.5\"><?pi?>text</VORLA>") });
    cases.push_back ({ "an entity that swallows the root's end, which JUCE reads on past",
                       blobWithText ("<VORLA guisize=\"1.5\">&x</VORLA><a>;</VORLA>") });
    cases.push_back (
        { "an entity that swallows a value's closing quote", blobWithText ("<VORLA guisize=\"1.5&x\"><a>;\"/>") });
    cases.push_back ({ "an unterminated value", blobWithText ("<VORLA guisize=\"1.5><a></a></VORLA>") });

    // For every case, a moved instance must keep its values and keep editor size 1.0, so the 1.5
    // in each blob was not taken.
    for (const auto& c : cases)
    {
        VorlaAudioProcessor p;
        moveEveryParameter (p);
        const auto before = normalisedValues (p);

        p.setStateInformation (c.blob.getData(), static_cast<int> (c.blob.getSize()));

        EXPECT_EQ (normalisedValues (p), before) << c.what;
        EXPECT_EQ (p.guiSize.load(), 1.0f) << c.what;
    }

    VorlaAudioProcessor p;
    // Null data with a non-zero size must also leave the size at 1.0.
    p.setStateInformation (nullptr, 100);
    EXPECT_EQ (p.guiSize.load(), 1.0f);
}

TEST (SavedState, ReadsTextOfEveryShapeWithinTheBounds)
{
    juce::String attributes;

    // Spaces around each equals sign and single-quoted values, 1021 times.
    for (int i = 0; i < 1021; ++i)
        attributes << " a" << i << " = '" << i << "'";

    // Depth 31, prolog, comments, processing instructions and CDATA that holds tags, quotes of the
    // other kind inside values, 511 children, a DOCTYPE after the root, and entity and character
    // references. Each must still yield guisize 1.5.
    const juce::String cases[] = {
        "<VORLA guisize=\"1.5\">" + juce::String::repeatedString ("<a>", 31) +
            juce::String::repeatedString ("</a>", 31) + "</VORLA>",
        "<?xml version=\"1.0\"?><!-- saved --><?pi?><VORLA guisize=\"1.5\"><![CDATA[<a><a>]]><!-- <a> --></VORLA>",
        "<VORLA guisize=\"1.5\"" + attributes + "><b x=\"<>'\" y='\"/>'/></VORLA>",
        "<VORLA guisize=\"1.5\">" + juce::String::repeatedString ("<a/>", 511) + "</VORLA>",
        "<VORLA guisize=\"1.5\"/><!DOCTYPE after the root is never read>",
        "<VORLA guisize=\"1.5\" note=\"&lt;&amp;&#60;&#x3c;\">&quot;&apos;&gt;&#1234567890123;</VORLA>",
    };

    for (const auto& text : cases)
    {
        VorlaAudioProcessor p;
        const auto blob = blobWithText (text);
        p.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        EXPECT_EQ (p.guiSize.load(), 1.5f) << text.substring (0, 120);
    }
}

TEST (SavedState, ParsesOnlyTheBytesPresentWhenTheLengthFieldOverstates)
{
    VorlaAudioProcessor p;
    // The length field claims 100 000 bytes, far more than the blob holds. The reader must use the
    // bytes present and still take both the gain and the size.
    const auto blob = blobWithText ("<VORLA guisize=\"1.5\"><PARAM id=\"Gain_Low\" value=\"-6\"/></VORLA>", 100000);

    p.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

    EXPECT_EQ (plainValue (p, "Gain_Low"), -6.0f);
    EXPECT_EQ (p.guiSize.load(), 1.5f);
}

TEST (SavedState, AdoptsAnotherRootAndResetsParametersWithoutAValue)
{
    VorlaAudioProcessor p;
    moveEveryParameter (p);
    // A root of another name, one PARAM with a value and one without.
    const auto blob =
        blobWithText ("<SOMETHING><PARAM id=\"Freq_High\" value=\"5000\"/><PARAM id=\"Q_High\"/></SOMETHING>");

    p.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

    EXPECT_NEAR (plainValue (p, "Freq_High"), 5000.0f, 0.01f);

    for (auto* parameter : p.getParameters())
    {
        // Every parameter other than Freq_High is back at its default, including Q_High, whose
        // element has no value, and the 29 absent from the tree. This holds even though all were
        // moved first.
        if (dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID() != "Freq_High")
        {
            EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (100);
        }
    }

    EXPECT_EQ (p.guiSize.load(), 1.0f);
}

TEST (SavedState, TakesTheNearerEditorSizeForAnyStoredScale)
{
    struct Row
    {
        const char* stored;
        float expected;
    };

    // The size becomes whichever of 1 and 1.5 is nearer: 1.2 is 0.2 from 1 and gives 1, while 1.3
    // is 0.2 from 1.5 and gives 1.5. Zero, negatives, text and nan give 1, and any large number
    // gives 1.5.
    const Row rows[] = { { "1", 1.0f },   { "1.5", 1.5f }, { "1.0", 1.0f }, { "0", 1.0f },
                         { "-3", 1.0f },  { "abc", 1.0f }, { "nan", 1.0f }, { "1e300", 1.5f },
                         { "100", 1.5f }, { "1.2", 1.0f }, { "1.3", 1.5f } };

    for (const auto& row : rows)
    {
        VorlaAudioProcessor p;
        const auto blob = blobWithText (juce::String ("<VORLA guisize=\"") + row.stored + "\"/>");
        p.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        EXPECT_EQ (p.guiSize.load(), row.expected) << row.stored;
    }
}

TEST (SavedState, KeepsTheEditorSizeWhenTheBlobHasNone)
{
    VorlaAudioProcessor p;
    p.guiSize = 1.5f;
    // A root with no guisize attribute.
    const auto blob = blobWithText ("<VORLA/>");

    p.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

    EXPECT_EQ (p.guiSize.load(), 1.5f);
    // The kept size is also what the next save writes.
    EXPECT_TRUE (xmlTextOf (saveState (p)).startsWith ("<VORLA guisize=\"1.5\""));
}

TEST (SavedState, ResizesAnOpenEditorOnRestoreFromAnyThread)
{
    VorlaAudioProcessor source;
    source.guiSize = 1.5f;
    const auto large = saveState (source);
    source.guiSize = 1.0f;
    const auto normal = saveState (source);

    VorlaAudioProcessor p;
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    // 204 × 379 at size 1. At 1.5 it is 306 × 568, where 379 × 1.5 = 568.5 ends at 568.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 204, 379));

    p.setStateInformation (large.getData(), static_cast<int> (large.getSize()));
    EXPECT_EQ (editor->getWidth(), 306);
    EXPECT_EQ (editor->getHeight(), 568);

    // Restored from a thread other than the one holding the editor. The size value changes at
    // once, as the next check shows.
    std::thread hostThread ([&] { p.setStateInformation (normal.getData(), static_cast<int> (normal.getSize())); });
    hostThread.join();
    EXPECT_EQ (p.guiSize.load(), 1.0f);

    // The editor's new size is only checked after pending messages are dispatched.
    dispatchPendingMessages();

    EXPECT_EQ (editor->getWidth(), 204);
    EXPECT_EQ (editor->getHeight(), 379);
}

TEST (SavedState, HoldsWhatTheParametersHoldWhateverTheRestoredTextSaid)
{
    struct Row
    {
        const char* id;
        const char* text;
        const char* saved;
        const char* element = "PARAM";
    };

    // Each row's text is out of range, not a number, or malformed. The saved text must show the
    // plain value the parameter holds after the restore, such as 1e309 becoming 24.0 and -5 Hz
    // becoming 20.0.
    const Row rows[] = {
        { "Gain_Low", "1e309", "24.0" },
        { "Freq_HP", "-5", "20.0" },
        { "Q_High", "nan", "0.300000011920929" },
        { "Band_HP", "2", "1.0" },
        { "Order_LP", "-1", "0.0" },
        { "Freq_LP", "abc", "20.0" },
        { "Gain_HiMid", "3\" value=\"7", "3.0" }, // a repeated attribute: the parameter takes the first
        { "Gain_Low", "nan", "0.0" },             // no number on a linear range reads as 0
        { "Order_HP", "NaN", "0.0" },
        { "LoShelf", "nan", "0.0", "MRPAA" }, // found by id under any name (a fuzzer's find)
    };

    for (const auto& row : rows)
    {
        VorlaAudioProcessor p;
        const auto xml =
            juce::String ("<VORLA><") + row.element + " id=\"" + row.id + "\" value=\"" + row.text + "\"/></VORLA>";

        // Twice: the second restore finds the parameter already where the text clamps to.
        for (int pass = 0; pass < 2; ++pass)
        {
            const auto blob = blobWithText (xml);
            p.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        }

        // Only the parameter's own attribute pair is checked, with the exact text written for the
        // clamped value.
        EXPECT_TRUE (
            xmlTextOf (saveState (p)).contains (juce::String ("id=\"") + row.id + "\" value=\"" + row.saved + "\""))
            << row.id << "=" << row.text << ": " << xmlTextOf (saveState (p));
    }
}

TEST (SavedState, KeepsTheAnalysersChoiceBesideTheEditorSizeAndShowsTheOutputWhenItIsMissingOrBad)
{
    struct Row
    {
        const char* attribute; // nullptr: a state from before the analyser
        int mode;
    };

    const Row rows[] = { { "0", VorlaAudioProcessor::analyserOff },
                         { "1", VorlaAudioProcessor::analyserOutput },
                         { "2", VorlaAudioProcessor::analyserInputAndOutput },
                         { nullptr, VorlaAudioProcessor::analyserOutput },
                         { "3", VorlaAudioProcessor::analyserOutput },
                         { "-1", VorlaAudioProcessor::analyserOutput },
                         { "2.5", VorlaAudioProcessor::analyserOutput },
                         { "off", VorlaAudioProcessor::analyserOutput },
                         { "", VorlaAudioProcessor::analyserOutput } };

    for (const auto& row : rows)
    {
        VorlaAudioProcessor p;
        // The instance starts in a different mode from the expected one, so the check below proves
        // the restore set it.
        p.analyserMode = VorlaAudioProcessor::analyserOff == row.mode ? VorlaAudioProcessor::analyserInputAndOutput
                                                                      : VorlaAudioProcessor::analyserOff;
        // A null row leaves the attribute out, as in a state saved before the analyser existed.
        const juce::String attribute =
            row.attribute != nullptr ? " analyser=\"" + juce::String (row.attribute) + "\"" : "";
        const auto blob = blobWithText ("<VORLA guisize=\"1.5\"" + attribute + "/>");
        p.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        EXPECT_EQ (p.analyserMode.load(), row.mode) << (row.attribute != nullptr ? row.attribute : "missing");
        EXPECT_EQ (p.guiSize.load(), 1.5f);

        // And it is saved again, beside the size.
        VorlaAudioProcessor again;
        const auto saved = saveState (p);
        again.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        EXPECT_EQ (again.analyserMode.load(), row.mode);
        // The analyser attribute is written directly after the size, as the mode's number.
        EXPECT_TRUE (
            xmlTextOf (saved).startsWith ("<VORLA guisize=\"1.5\" analyser=\"" + juce::String (row.mode) + "\""))
            << xmlTextOf (saved);
    }
}

TEST (SavedState, WhatTheProcessorWritesIsExactlyWhatTheVst3WrappersCheckAccepts)
{
    // The patched VST3 wrapper asks vorlaIsReadableProcessorState before it restores anything; a
    // blob the processor writes that the check refused would be a project that never reloads.
    juce::Random random (2612);
    VorlaAudioProcessor p;

    // Takes the blob's exact size, so any byte more or less reaches the check.
    const auto accepted = [] (const juce::MemoryBlock& blob)
    {
        return vorlaIsReadableProcessorState (blob.getData(), blob.getSize());
    };

    for (int round = 0; round < 200; ++round)
    {
        for (auto* parameter : p.getParameters())
            parameter->setValue (round == 0 ? parameter->getDefaultValue() : random.nextFloat());

        p.guiSize = round % 2 == 0 ? 1.0f : 1.5f;
        // Cycles through the three analyser modes.
        p.analyserMode = round % 3;
        const auto blob = saveState (p);
        ASSERT_TRUE (accepted (blob)) << "round " << round << ": " << xmlTextOf (blob);
    }

    // Also after restoring text the parameters had to clamp, and a tree with a foreign root.
    for (const char* xml : { "<VORLA><PARAM id=\"Gain_Low\" value=\"1e309\"/></VORLA>",
                             "<OTHER guisize=\"7\"><PARAM id=\"Q_High\" value=\"nan\"/></OTHER>" })
    {
        const auto restored = blobWithText (xml);
        p.setStateInformation (restored.getData(), static_cast<int> (restored.getSize()));
        EXPECT_TRUE (accepted (saveState (p))) << xml;
    }

    // It accepts exactly that: a byte more or less is refused.
    auto blob = saveState (p);
    // One byte short, which drops the closing zero, is refused.
    EXPECT_FALSE (vorlaIsReadableProcessorState (blob.getData(), blob.getSize() - 1));
    // One zero byte past the end is refused too.
    blob.append ("\0", 1);
    EXPECT_FALSE (accepted (blob)) << "a byte more";
}
