/*
 * Checks the fixed answers the processor gives a host: its name, no MIDI, no tail, an editor and
 * no bypass parameter. It also checks that the single program cannot be switched or renamed, and
 * that one input and one output bus accept only matching mono or stereo layouts.
 */
#include "ProcessorTestHelpers.h"

TEST (HostAnswers, AreFixed)
{
    VorlaAudioProcessor p;

    EXPECT_EQ (p.getName(), "Vorla");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getBypassParameter(), nullptr);
    EXPECT_EQ (p.getNumPrograms(), 1);

    // Program 3 does not exist, so the current program stays 0.
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    // Program names past the single one are empty, for indices beyond the end and negative ones
    // alike.
    EXPECT_EQ (p.getProgramName (1), "");
    EXPECT_EQ (p.getProgramName (-1), "");
    p.changeProgramName (0, "Renamed");
    EXPECT_EQ (p.getProgramName (0), "Default");
}

TEST (HostAnswers, DeclareAStereoInputAndOutputBus)
{
    VorlaAudioProcessor p;

    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (p.getBus (true, 0)->isEnabledByDefault());
    // The bus count is fixed: no input bus can be added and no output bus removed.
    EXPECT_FALSE (p.canAddBus (true));
    EXPECT_FALSE (p.canRemoveBus (false));
}

TEST (HostAnswers, AcceptOnlyMatchingMonoOrStereoLayouts)
{
    using Set = juce::AudioChannelSet;
    VorlaAudioProcessor p;

    struct Row
    {
        const char* what;
        Set in, out;
        bool accepted;
    };

    // Only mono/mono and stereo/stereo pass. A disabled bus, unequal sets and more than two
    // channels are all rejected.
    const Row rows[] = {
        { "mono/mono", Set::mono(), Set::mono(), true },
        { "stereo/stereo", Set::stereo(), Set::stereo(), true },
        { "mono/stereo", Set::mono(), Set::stereo(), false },
        { "stereo/mono", Set::stereo(), Set::mono(), false },
        { "no input/stereo", Set::disabled(), Set::stereo(), false },
        { "no input/no output", Set::disabled(), Set::disabled(), false },
        { "LCR/LCR", Set::createLCR(), Set::createLCR(), false },
        { "5.1/5.1", Set::create5point1(), Set::create5point1(), false },
    };

    for (const auto& row : rows)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (row.in);
        layout.outputBuses.add (row.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), row.accepted) << row.what;
    }

    // A layout with no buses at all is rejected too.
    juce::AudioProcessor::BusesLayout noBuses;
    EXPECT_FALSE (p.checkBusesLayoutSupported (noBuses));
}
