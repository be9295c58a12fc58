// vorla-render on real files through the built bundle: what it writes, what it refuses, and
// that a saved state renders the same again.

#include "../dsp/DspTestHelpers.h"
#include "FactoryPresets.h"
#include "RenderTestHelpers.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

using namespace vorla::test;
using namespace vorla::render_test;

// Each row renders a half-scale impulse through one 2 kHz peak at Q 2 and +9 dB, then compares the
// output's spectrum with the same filter designed in the test.
TEST (Render, FiltersAnImpulseFileAsTheDesignSaysInEveryFormatAndRate)
{
    struct Row
    {
        int channels;
        double rate;
        // Written as 32-bit float when 32, otherwise as integer PCM.
        int bits; // 32 is float
        // Allowed error in dB: wider for 16-bit, whose rounding of the output adds error that
        // float does not.
        double marginDb;
    };

    const Row rows[] = {
        { 1, 44100.0, 16, 0.1 },  { 2, 44100.0, 32, 0.01 }, { 2, 48000.0, 16, 0.1 },
        { 1, 48000.0, 32, 0.01 }, { 1, 96000.0, 16, 0.1 },  { 2, 96000.0, 32, 0.01 },
    };

    for (const auto& row : rows)
    {
        Scratch scratch;
        const auto in = scratch / "impulse.wav", out = scratch / "filtered.wav";
        writeWav (in, impulse (row.channels, 16384), row.rate, row.bits);
        SCOPED_TRACE (juce::String (row.channels) + " ch, " + juce::String (row.rate) + " Hz, " +
                      juce::String (row.bits) + "-bit");

        // Values are given as text, so "2k" must read as 2000 Hz, matching the design below.
        const auto run = render ({ in.getFullPathName(), out.getFullPathName(), "--set", "Band_HiMid=on", "--set",
                                   "Freq_HiMid=2k", "--set", "Q_HiMid=2", "--set", "Gain_HiMid=9" });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        // A successful render reports its peak level.
        EXPECT_TRUE (run.output.contains ("peak")) << run.output;

        // The output must keep the input's channels, length, rate, bit depth and float-ness
        // exactly.
        const auto result = readWav (out);
        ASSERT_EQ (result.samples.getNumChannels(), row.channels);
        EXPECT_EQ (result.samples.getNumSamples(), 16384);
        EXPECT_EQ (result.rate, row.rate);
        EXPECT_EQ (result.bits, row.bits);
        EXPECT_EQ (result.floating, row.bits == 32);

        // The reference response at the file's own rate, since the filter's coefficients depend on
        // the rate.
        FilterStage::MZTiBiquadParams design;
        design.setFilter (2000.0f, 2.0f, 9.0f, FilterStage::peak, static_cast<float> (row.rate));

        for (int c = 0; c < row.channels; ++c)
        {
            const std::vector<float> response (result.samples.getReadPointer (c),
                                               result.samples.getReadPointer (c) + 16384);

            // Subtracting 20·log10(0.5), about -6.02 dB, removes the impulse's half scale, so the
            // measured level equals the filter's own gain at 300, 1500, 2000 and 5000 Hz, within
            // the row's margin.
            for (const double f : { 300.0, 1500.0, 2000.0, 5000.0 })
                EXPECT_NEAR (spectrumDb (response, f, row.rate) - 20.0 * std::log10 (0.5),
                             responseDb ({ &design }, f, row.rate), row.marginDb)
                    << "channel " << c << " at " << f << " Hz";
        }
    }
}

// A band placed Right must leave the left channel bit for bit as it was and change the right.
TEST (Render, PlacesABandByTheNameOfItsPlacement)
{
    Scratch scratch;
    const auto in = scratch / "impulse.wav", out = scratch / "filtered.wav";
    writeWav (in, impulse (2, 4800), 48000.0, 32);

    // The input is 32-bit float, so an untouched channel reads back exactly and std::equal can
    // compare it sample by sample.
    const auto run = render ({ in.getFullPathName(), out.getFullPathName(), "--set", "Band_HiMid=on", "--set",
                               "Gain_HiMid=9", "--set", "Place_HiMid=Right" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto original = readWav (in), result = readWav (out);
    const auto sameChannel = [&] (int c)
    {
        return std::equal (original.samples.getReadPointer (c), original.samples.getReadPointer (c) + 4800,
                           result.samples.getReadPointer (c));
    };

    EXPECT_TRUE (sameChannel (0)) << "the left is left alone";
    EXPECT_FALSE (sameChannel (1)) << "the right is filtered";
}

TEST (Render, RefusesBadInputWithOneLineAndLeavesNoFileBehind)
{
    Scratch scratch;
    const auto in = scratch / "in.wav";
    writeWav (in, impulse (2, 4800), 48000.0, 24);
    (scratch / "notes.txt").replaceWithText ("not audio");
    (scratch / "broken.state").replaceWithText ("VstW and nothing a state needs");
    juce::AudioBuffer<float> six (6, 100);
    six.clear();
    writeWav (scratch / "six.wav", six, 48000.0, 16);

    const auto path = [&] (const char* name)
    {
        return (scratch / name).getFullPathName();
    };
    // Counted once every fixture exists, so any file a refused run leaves behind, hidden ones
    // included, shows up as a difference.
    const int filesBefore = scratch.numFiles();

    struct Row
    {
        const char* what;
        juce::StringArray args;
        const char* message;
    };

    // Each row names a case, the arguments for it, and a phrase the one-line refusal must contain.
    // The cases cover missing, unreadable and six-channel input, parameter values that cannot be
    // used, broken, missing, endless (/dev/zero) or folder states, outputs that cannot be written,
    // that overwrite the input or change its format, and bad options.
    const Row rows[] = {
        { "missing input", { path ("none.wav"), path ("out.wav") }, "no input file" },
        { "not audio", { path ("notes.txt"), path ("out.wav") }, "cannot read" },
        { "six channels", { path ("six.wav"), path ("out.wav") }, "mono or stereo" },
        { "unknown parameter", { path ("in.wav"), path ("out.wav"), "--set", "Freq_Mid=1k" }, "unknown parameter" },
        { "unreadable value", { path ("in.wav"), path ("out.wav"), "--set", "Gain_Low=loud" }, "not a number" },
        { "value out of range", { path ("in.wav"), path ("out.wav"), "--set", "Q_Low=40" }, "outside" },
        { "not a slope", { path ("in.wav"), path ("out.wav"), "--set", "Order_LP=20" }, "steps of 6" },
        { "switch word", { path ("in.wav"), path ("out.wav"), "--set", "Band_LP=yes" }, "on or off" },
        { "placement word", { path ("in.wav"), path ("out.wav"), "--set", "Place_HP=middle" }, "stereo, mid, side" },
        { "corrupt state", { path ("in.wav"), path ("out.wav"), "--state", path ("broken.state") }, "not a state" },
        { "missing state", { path ("in.wav"), path ("out.wav"), "--state", path ("none.state") }, "cannot read" },
        { "endless state", { path ("in.wav"), path ("out.wav"), "--state", "/dev/zero" }, "larger than any state" },
        { "folder as state",
          { path ("in.wav"), path ("out.wav"), "--state", scratch.dir.getFullPathName() },
          "cannot read" },
        { "unwritable output", { path ("in.wav"), path ("no/such/folder/out.wav") }, "cannot write" },
        { "output is the input", { path ("in.wav"), path ("in.wav") }, "overwrite the input" },
        { "output in another format", { path ("in.wav"), path ("out.aiff") }, "like the input" },
        { "no output", { path ("in.wav") }, "needs an input and an output" },
        { "bad block size", { path ("in.wav"), path ("out.wav"), "--block", "-3" }, "--block" },
        { "missing plug-in", { path ("in.wav"), path ("out.wav"), "--plugin", path ("Nothing.vst3") }, "no plug-in" },
    };

    // Every refusal must exit nonzero, start with the program's name, fit on one line once
    // trimmed, and write no file at all.
    for (const auto& row : rows)
    {
        const auto run = render (row.args);
        EXPECT_NE (run.exitCode, 0) << row.what;
        EXPECT_TRUE (run.output.startsWith ("vorla-render: ") && run.output.contains (row.message))
            << row.what << ": " << run.output;
        EXPECT_EQ (run.output.trim().indexOfChar ('\n'), -1) << row.what << ": " << run.output;
        EXPECT_EQ (scratch.numFiles(), filesBefore) << row.what;
    }

    // After all the refusals, including the one naming the input as its output, the input still
    // holds its 4800 frames.
    EXPECT_EQ (readWav (in).samples.getNumSamples(), 4800) << "the input is untouched";
}

// A state saved after a render, when loaded with a different block size, must reproduce the first
// output byte for byte.
TEST (Render, ASavedStateRendersTheSameAgainBitForBit)
{
    Scratch scratch;
    const auto noise = whiteNoise (48000, 7);
    const auto in = scratch / "noise.wav";
    writeWav (in, noise, 48000.0, 32);

    // Sets four bands, a 36 dB/oct high pass at 45 Hz and the high shelf, and saves both the state
    // and a plot of the response.
    const auto first = render ({ in.getFullPathName(),
                                 (scratch / "a.wav").getFullPathName(),
                                 "--set",
                                 "Band_Low=on",
                                 "--set",
                                 "Gain_Low=-4.5",
                                 "--set",
                                 "Band_HP=on",
                                 "--set",
                                 "Order_HP=36",
                                 "--set",
                                 "Freq_HP=45",
                                 "--set",
                                 "Band_High=on",
                                 "--set",
                                 "HiShelf=on",
                                 "--save-state",
                                 (scratch / "setting.vstate").getFullPathName(),
                                 "--plot",
                                 (scratch / "setting.png").getFullPathName() });
    ASSERT_EQ (first.exitCode, 0) << first.output;

    // Block size 333 divides neither 48000 nor a power of two, so the identical output below shows
    // the result does not depend on how the audio is split into blocks.
    const auto again = render ({ in.getFullPathName(), (scratch / "b.wav").getFullPathName(), "--state",
                                 (scratch / "setting.vstate").getFullPathName(), "--block", "333" });
    ASSERT_EQ (again.exitCode, 0) << again.output;

    juce::MemoryBlock a, b;
    (scratch / "a.wav").loadFileAsData (a);
    (scratch / "b.wav").loadFileAsData (b);
    // 48000 stereo frames of 4-byte floats make 384000 bytes, so the file must hold the whole
    // length and not just a header.
    EXPECT_GT (a.getSize(), 48000u * 8u);
    EXPECT_TRUE (a == b);
    // A changed peak level proves the settings actually filtered the noise, so the equal files
    // cannot come from two unfiltered copies.
    EXPECT_FALSE (readWav (scratch / "a.wav").samples.getMagnitude (0, 48000) == noise.getMagnitude (0, 48000));
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (scratch / "setting.png").isValid());
}

// The listing must have exactly 30 lines, with a parameter's range, default and text, such as
// "100.00 Hz", in fixed places.
TEST (Render, ListsEveryParameterWithItsTextRangeAndDefault)
{
    const auto run = render ({ "--list" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto lines = juce::StringArray::fromLines (run.output.trim());
    ASSERT_EQ (lines.size(), 30) << run.output;
    EXPECT_TRUE (lines[1].startsWith ("Freq_Low") && lines[1].contains ("100.00 Hz") &&
                 lines[1].contains ("20.00 .. 20000.00"))
        << lines[1];
    EXPECT_TRUE (lines[23].startsWith ("Order_LP") && lines[23].contains ("6 .. 48")) << lines[23];
    // The last line is the low pass's placement, whose choices are listed by name with the default
    // among them.
    EXPECT_TRUE (lines[29].startsWith ("Place_LP") && lines[29].contains ("Stereo|Mid|Side|Left|Right") &&
                 lines[29].contains ("default Stereo"))
        << lines[29];
}

// A factory preset must render the same bytes as its values given one by one with --set, and later
// --set options must override its values.
TEST (Render, APresetRendersAsItsValuesSetOneByOneAndSetOverridesIt)
{
    Scratch scratch;
    const auto noise = whiteNoise (24000, 11);
    const auto in = scratch / "noise.wav";
    writeWav (in, noise, 48000.0, 32);

    const auto listed = render ({ "--list-presets" });
    ASSERT_EQ (listed.exitCode, 0) << listed.output;
    juce::StringArray names;

    for (const auto& preset : FactoryPresets::all())
        names.add (preset.name);

    // The listed names must match the built-in presets in the same order.
    EXPECT_EQ (juce::StringArray::fromLines (listed.output.trim()), names);

    const auto bytesOf = [] (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    };

    for (const auto* name : { "Telephone", "Kick Weight and Click", "Mix Bus Smile" })
    {
        const auto* preset = FactoryPresets::find (name);
        ASSERT_NE (preset, nullptr) << name;

        juce::StringArray oneByOne { in.getFullPathName(), (scratch / "set.wav").getFullPathName() };

        // Each value goes in as its setting text, the same form a user types after --set.
        for (const auto& value : preset->values)
            oneByOne.addArray ({ "--set", juce::String (value.id) + "=" + FactoryPresets::settingText (value) });

        const auto set = render (oneByOne);
        ASSERT_EQ (set.exitCode, 0) << set.output;
        // Lowercase names show the preset is found regardless of case; the plot must also be a
        // readable image.
        const auto chosen =
            render ({ in.getFullPathName(), (scratch / "preset.wav").getFullPathName(), "--preset",
                      juce::String (name).toLowerCase(), "--plot", (scratch / "preset.png").getFullPathName() });
        ASSERT_EQ (chosen.exitCode, 0) << chosen.output;
        EXPECT_TRUE (bytesOf (scratch / "set.wav") == bytesOf (scratch / "preset.wav")) << name;
        EXPECT_TRUE (juce::ImageFileFormat::loadFrom (scratch / "preset.png").isValid()) << name;
    }

    // A preset starts from the defaults, whatever a state said; --set after it changes one value.
    const auto flat = render ({ in.getFullPathName(), (scratch / "flat.wav").getFullPathName(), "--preset", "Flat" });
    ASSERT_EQ (flat.exitCode, 0) << flat.output;
    // Flat must leave the noise at its original peak level.
    EXPECT_EQ (readWav (scratch / "flat.wav").samples.getMagnitude (0, 24000), noise.getMagnitude (0, 24000));

    // The test holds that with these three bands turned off, Telephone leaves the noise's peak
    // unchanged, so each --set after --preset must take effect.
    const auto overridden =
        render ({ in.getFullPathName(), (scratch / "over.wav").getFullPathName(), "--preset", "Telephone", "--set",
                  "Band_LP=off", "--set", "Band_HP=off", "--set", "Band_HiMid=off" });
    ASSERT_EQ (overridden.exitCode, 0) << overridden.output;
    EXPECT_EQ (readWav (scratch / "over.wav").samples.getMagnitude (0, 24000), noise.getMagnitude (0, 24000));

    // An unknown preset is refused by name and with a nonzero exit code.
    const auto unknown = render ({ in.getFullPathName(), (scratch / "x.wav").getFullPathName(), "--preset", "Loud" });
    EXPECT_NE (unknown.exitCode, 0);
    EXPECT_TRUE (unknown.output.contains ("no factory preset 'Loud'")) << unknown.output;
}
