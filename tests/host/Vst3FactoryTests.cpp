// Loads the built bundle through nothing but the VST3 SDK's interfaces, as a host does.

#include "Vst3TestHost.h"

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace VorlaHostTest;

// Each module is what its bundle says it is: a host that scans one format's folders must not find
// the other format's entry points in it, nor carry the other wrapper's code; nor another system's
// entry points.
TEST (Vst3Factory, ExportsOnlyItsOwnFormatsEntryPointsAsTheLv2ModuleOnlyLv2s)
{
    // Each row pairs a binary with the symbols it must export (`own`) and the symbols it must not
    // (`foreign`).
    struct Expectation
    {
        const char* binary;
        std::vector<const char*> own, foreign;
    };

    // On Windows only the VST3 binary is checked, and InitDll/ExitDll are its own entry points.
    // Elsewhere its own entry points are ModuleEntry/ModuleExit, and the LV2 binary is checked as
    // well, with the VST3 entry points as its foreign list.
    const Expectation modules[] = {
#if defined(_WIN32)
        { pluginBinary(),
          { "GetPluginFactory", "InitDll", "ExitDll" },
          { "ModuleEntry", "ModuleExit", "lv2_descriptor", "lv2ui_descriptor" } },
#else
        { pluginBinary(),
          { "GetPluginFactory", "ModuleEntry", "ModuleExit" },
          { "InitDll", "ExitDll", "lv2_descriptor", "lv2ui_descriptor" } },
        { VORLA_LV2_BINARY,
          { "lv2_descriptor", "lv2ui_descriptor" },
          { "GetPluginFactory", "ModuleEntry", "ModuleExit" } },
#endif
    };

    for (const auto& m : modules)
    {
        SCOPED_TRACE (m.binary);
        // The binary is opened by its path. An ASSERT inside the loop returns from the whole test,
        // so a binary that fails to open also skips every row after it.
        const LoadedModule library (m.binary);
        ASSERT_TRUE (library.isOpen()) << library.error;

        // Each symbol is looked up with a placeholder signature and never called; only whether the
        // lookup gives null matters.
        for (const auto* symbol : m.own)
            EXPECT_NE (library.function<void()> (symbol), nullptr) << symbol;

        // Every foreign symbol must resolve to null. Finding any one of them makes the other
        // format's host see an entry point it could call.
        for (const auto* symbol : m.foreign)
            EXPECT_EQ (library.function<void()> (symbol), nullptr) << symbol;
    }
}

TEST (Vst3Factory, DescribesTheVendorAndTwoClasses)
{
    // module() builds the shared Module on first use. Its factory is null when GetPluginFactory
    // could not be resolved, and the loader's error text is printed in that case.
    auto* factory = module().factory;
    ASSERT_NE (factory, nullptr) << module().library.error;

    PFactoryInfo info;
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "drex");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    // The flags must equal kUnicode exactly, so no other factory flag may be set.
    EXPECT_EQ (info.flags, PFactoryInfo::kUnicode);
    // Instance depends on these two classes: index 0 as the component and index 1 as the
    // controller.
    ASSERT_EQ (factory->countClasses(), 2);

    IPluginFactory2* factory2 = nullptr;
    // The category, vendor, version and SDK fields checked below are reachable only through
    // PClassInfo2, so the test needs the IPluginFactory2 interface.
    ASSERT_EQ (factory->queryInterface (IPluginFactory2_iid, reinterpret_cast<void**> (&factory2)), kResultOk);

    const std::array<const char*, 2> categories = { "Audio Module Class", "Component Controller Class" };
    // The same two IDs on every system; Windows lays out their first three fields as COM does,
    // as little-endian integers.
    std::array<std::array<unsigned char, 16>, 2> ids = { {
        { 'V', 'S', 'T', 'V', 'o', 'r', 'l', 'v', 'o', 'r', 'l', 'a', 0, 0, 0, 0 },
        { 'V', 'S', 'E', 'V', 'o', 'r', 'l', 'v', 'o', 'r', 'l', 'a', 0, 0, 0, 0 },
    } };
#if defined(_WIN32)
    // Windows expects the same bytes laid out as a COM GUID.
    for (auto& id : ids)
    {
        // This reverses the first four bytes, and the next two reversals do the same for bytes 4–5
        // and 6–7. For example, 'V','S','T','V' becomes 'V','T','S','V'.
        std::reverse (id.begin(), id.begin() + 4);
        std::reverse (id.begin() + 4, id.begin() + 6);
        std::reverse (id.begin() + 6, id.begin() + 8);
    }
#endif

    // Index i is checked against categories[i] and ids[i], so class 0 must be the audio module and
    // class 1 the controller.
    for (int32 i = 0; i < 2; ++i)
    {
        PClassInfo2 c;
        ASSERT_EQ (factory2->getClassInfo2 (i, &c), kResultOk);
        SCOPED_TRACE (categories[static_cast<size_t> (i)]);
        EXPECT_STREQ (c.category, categories[static_cast<size_t> (i)]);
        // All 16 bytes of the class ID are compared, after the Windows reordering above.
        EXPECT_EQ (std::memcmp (c.cid, ids[static_cast<size_t> (i)].data(), 16), 0);
        EXPECT_EQ (c.cardinality, PClassInfo::kManyInstances);
        EXPECT_STREQ (c.name, "Vorla");
        EXPECT_EQ (c.classFlags, 0u);
        EXPECT_STREQ (c.subCategories, "EQ");
        EXPECT_STREQ (c.vendor, "drex");
        EXPECT_STREQ (c.version, "1.0.0");
        EXPECT_STREQ (c.sdkVersion, "VST 3.7.2");
    }

    factory2->release();
}

TEST (Vst3Factory, ListsTheParametersBypassAndMidiControllers)
{
    // 2111 = 30 plug-in parameters + 1 bypass + 2080 MIDI controllers (16 × 130). This count
    // matches the last index, 2110, checked below.
    Instance instance;
    ASSERT_NE (instance.controller, nullptr);
    ASSERT_EQ (instance.controller->getParameterCount(), 2111);

    Vst::ParameterInfo info;

    // The 24 continuous ones, then the six placements, each a choice of five.
    for (int32 i = 0; i < 30; ++i)
    {
        // Titles are compared in the order of parameterTitles, so reordering that array changes
        // which index each title is expected at.
        ASSERT_EQ (instance.controller->getParameterInfo (i, info), kResultOk);
        EXPECT_EQ (toAscii (info.title), parameterTitles[i]);
        // The short title is the first eight characters of the title, e.g. "Freq_LoMid" becomes
        // "Freq_LoM".
        EXPECT_EQ (toAscii (info.shortTitle), std::string (parameterTitles[i]).substr (0, 8));
        // Each ID is the hash parameterIdOf of its title, not its index.
        EXPECT_EQ (info.id, parameterIdOf (parameterTitles[i]));
        // A step count is the number of choices minus one: 0 for the continuous parameters and 4
        // for the five-way placements.
        EXPECT_EQ (info.stepCount, i < 24 ? 0 : 4);
        EXPECT_EQ (info.flags, Vst::ParameterInfo::kCanAutomate);
    }

    Vst::String128 text {};
    // A normalized value of 0.5 lies midway across Place_HP's five choices, and its text must read
    // "Side".
    ASSERT_EQ (instance.controller->getParamStringByValue (parameterIdOf ("Place_HP"), 0.5, text), kResultOk);
    EXPECT_EQ (toAscii (text), "Side");

    ASSERT_EQ (instance.controller->getParameterInfo (1, info), kResultOk);
    EXPECT_EQ (toAscii (info.units), "Hz");
    // Index 1 is Freq_Low. Its default is compared only to four decimal places.
    EXPECT_NEAR (info.defaultNormalizedValue, 0.2330, 1e-4);

    // Bypass comes directly after the 30 parameters, at index 30.
    ASSERT_EQ (instance.controller->getParameterInfo (30, info), kResultOk);
    EXPECT_EQ (toAscii (info.title), "Bypass");
    EXPECT_EQ (info.id, bypassId);
    EXPECT_EQ (info.flags, Vst::ParameterInfo::kCanAutomate | Vst::ParameterInfo::kIsBypass);

    ASSERT_EQ (instance.controller->getParameterInfo (31, info), kResultOk);
    // The MIDI controller parameters start at index 31 and carry no flags, so they are neither
    // automatable nor the bypass parameter.
    EXPECT_EQ (toAscii (info.title), "MIDI CC 0|0");
    EXPECT_EQ (info.id, firstMidiCcId);
    EXPECT_EQ (info.flags, 0);

    ASSERT_EQ (instance.controller->getParameterInfo (2110, info), kResultOk);
    EXPECT_EQ (toAscii (info.title), "MIDI CC 15|129");
    // The last one's ID is firstMidiCcId + 130 × 15 + 129, i.e. the IDs advance by 130 for each
    // step of the first number in the title and by one for each step of the second.
    EXPECT_EQ (info.id, firstMidiCcId + 130 * 15 + 129);
}

TEST (Vst3Factory, ReportsOneUnitOneNamedProgramAndNoEventBuses)
{
    Instance instance;
    ASSERT_NE (instance.component, nullptr);

    Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (instance.controller->queryInterface (Vst::IUnitInfo_iid, reinterpret_cast<void**> (&units)), kResultOk);
    // The controller must report exactly one unit, the root unit.
    ASSERT_EQ (units->getUnitCount(), 1);

    Vst::UnitInfo unit;
    ASSERT_EQ (units->getUnitInfo (0, unit), kResultOk);
    EXPECT_EQ (toAscii (unit.name), "Root Unit");
    EXPECT_EQ (unit.id, Vst::kRootUnitId);
    EXPECT_EQ (unit.parentUnitId, Vst::kNoParentUnitId);
    // JUCE 7 attaches the program list to the root unit whenever the processor has programs.
    EXPECT_EQ (unit.programListId, 1886548852);

    // There is one program list, and its ID must match the root unit's programListId checked
    // above.
    ASSERT_EQ (units->getProgramListCount(), 1);
    Vst::ProgramListInfo list;
    ASSERT_EQ (units->getProgramListInfo (0, list), kResultOk);
    EXPECT_EQ (toAscii (list.name), "Factory Presets");
    EXPECT_EQ (list.id, 1886548852);
    EXPECT_EQ (list.programCount, 1);

    Vst::String128 name {};
    // Program names are looked up by list ID and program index.
    ASSERT_EQ (units->getProgramName (list.id, 0, name), kResultOk);
    EXPECT_EQ (toAscii (name), "Default");
    // queryInterface handed out a reference, so it is released here; `instance` releases the
    // controller itself.
    units->release();

    EXPECT_EQ (instance.component->getBusCount (Vst::kEvent, Vst::kInput), 0);
    EXPECT_EQ (instance.component->getBusCount (Vst::kEvent, Vst::kOutput), 0);
    Vst::BusInfo bus;
    // With no event input bus, asking for bus 0 must fail.
    EXPECT_NE (instance.component->getBusInfo (Vst::kEvent, Vst::kInput, 0, bus), kResultOk);
    EXPECT_EQ (instance.component->getBusCount (Vst::kAudio, Vst::kInput), 1);
    EXPECT_EQ (instance.component->getBusCount (Vst::kAudio, Vst::kOutput), 1);
}

TEST (Vst3Factory, SavesTheProcessorStateInsideAVst2CompatibleEnvelope)
{
    // The two passes differ only in the bypass word at offset 12; every other header field is
    // checked the same way in both.
    for (const bool bypassed : { false, true })
    {
        Instance instance;
        ASSERT_NE (instance.controller, nullptr);
        instance.controller->setParamNormalized (bypassId, bypassed ? 1.0 : 0.0);

        const auto bytes = instance.state();
        // More than 200 bytes guarantees that every fixed offset read below, up to 201, exists.
        ASSERT_GT (bytes.size(), 200u);
        SCOPED_TRACE (bypassed ? "bypassed" : "active");

        // n counts the bytes after the 176-byte header. For example, a 1000-byte state gives n =
        // 824, and the field at offset 20 must then be 976, the byte count from offset 24 to the
        // end.
        const auto n = bytes.size() - 176;
        EXPECT_EQ (std::string (bytes.data(), 4), "VstW");
        // Every header integer is read most significant byte first.
        EXPECT_EQ (bigEndian (bytes, 4), 8u);
        EXPECT_EQ (bigEndian (bytes, 8), 1u);
        EXPECT_EQ (bigEndian (bytes, 12), bypassed ? 1u : 0u);
        EXPECT_EQ (std::string (bytes.data() + 16, 4), "CcnK");
        EXPECT_EQ (bigEndian (bytes, 20), 152u + n);
        EXPECT_EQ (std::string (bytes.data() + 24, 4), "FBCh");
        EXPECT_EQ (bigEndian (bytes, 28), 2u);
        EXPECT_EQ (std::string (bytes.data() + 32, 4), "Vorl");
        EXPECT_EQ (bigEndian (bytes, 36), 65536u);
        EXPECT_EQ (bigEndian (bytes, 40), 0u);
        EXPECT_EQ (bigEndian (bytes, 44), 0u);
        // Bytes 48 to 171 (124 bytes) must all be zero.
        EXPECT_TRUE (std::all_of (bytes.begin() + 48, bytes.begin() + 172, [] (char c) { return c == 0; }));
        EXPECT_EQ (bigEndian (bytes, 172), n);

        // The processor's own blob, then the framework's private data with the bypass state.
        EXPECT_EQ (std::string (bytes.data() + 176, 4), "VC2!");
        // The processor blob's length is read little-endian from bytes 180–181 only; bytes 182–183
        // are not checked.
        const auto processorLength = static_cast<size_t> (static_cast<std::uint8_t> (bytes[180])) |
                                     static_cast<size_t> (static_cast<std::uint8_t> (bytes[181])) << 8;
        EXPECT_EQ (std::string (bytes.data() + 184, 17), "<VORLA guisize=\"1");
        // The blob's text runs from 184 for processorLength bytes, and a zero byte must follow it.
        EXPECT_EQ (bytes[184 + processorLength], 0);
        // The whole state must end with these 15 characters.
        EXPECT_EQ (std::string (bytes.data() + bytes.size() - 15, 15), "JUCEPrivateData");

        // The private data starts 9 bytes past 176 + processorLength: the 8 bytes from 176 to 183
        // plus the zero terminator. It runs to the end of the state.
        const std::string privateData (bytes.data() + 176 + processorLength + 9,
                                       bytes.size() - 176 - processorLength - 9);
        EXPECT_NE (privateData.find ("Bypass"), std::string::npos);
    }
}

TEST (Vst3Factory, RestoresParametersAndBypassAndIgnoresStreamsThatAreNoState)
{
    // `saved` outlives `source`, so the restore below goes into a separately created instance.
    std::vector<char> saved;
    {
        Instance source;
        ASSERT_NE (source.controller, nullptr);
        source.controller->setParamNormalized (parameterIdOf ("Gain_LoMid"), 0.75);
        source.controller->setParamNormalized (parameterIdOf ("Band_HP"), 1.0);
        source.controller->setParamNormalized (bypassId, 1.0);
        saved = source.state();
    }

    Instance restored;
    // restore() feeds the component first and, only if that succeeds, rewinds the stream for the
    // controller.
    ASSERT_EQ (restored.restore (saved), kResultOk);
    EXPECT_NEAR (restored.valueOf ("Gain_LoMid"), 0.75, 1e-6);
    EXPECT_EQ (restored.valueOf ("Band_HP"), 1.0);
    EXPECT_EQ (restored.controller->getParamNormalized (bypassId), 1.0);
    // A save after the restore must carry the bypass word again, which shows the component itself
    // took it.
    EXPECT_EQ (bigEndian (restored.state(), 12), 1u);

    // No stream, or one that cannot be written, is an error the host hears about.
    EXPECT_EQ (restored.component->getState (nullptr), kInvalidArgument);
    EXPECT_EQ (restored.component->setState (nullptr), kInvalidArgument);
    // With failWrites set, every write returns kResultFalse, so getState must not report success.
    MemoryStream full;
    full.failWrites = true;
    EXPECT_NE (restored.component->getState (&full), kResultOk);

    // Bytes that are neither an envelope nor a processor state leave everything as it was.
    Instance garbage;
    // Q_High is changed first so the test can see whether the noise overwrote anything.
    garbage.controller->setParamNormalized (parameterIdOf ("Q_High"), 0.9);
    std::vector<char> noise (300, 'x');
    // The result of restoring the noise is not checked; the test only requires that the values
    // below stay as they were.
    garbage.restore (noise);
    EXPECT_NEAR (garbage.valueOf ("Q_High"), 0.9, 1e-6);
    // Gain_LoMid keeps its default of 0.5 because nothing was restored into it.
    EXPECT_NEAR (garbage.valueOf ("Gain_LoMid"), 0.5, 1e-6);

    // JUCE 7 hands a stream without the envelope straight to the processor, so a bare
    // processor state (as some hosts kept it) restores too.
    Instance bare;
    // These are the bytes from offset 176 on, i.e. the same state without its 176-byte envelope
    // header.
    const std::vector<char> processorBlob (saved.begin() + 176, saved.end());
    bare.restore (processorBlob);
    EXPECT_NEAR (bare.valueOf ("Gain_LoMid"), 0.75, 1e-6);
}

TEST (Vst3Factory, ProcessesEveryBlockSizeAndHearsAutomation)
{
    Instance instance;
    ASSERT_NE (instance.component, nullptr);

    // The processor is released at the end of the test, after processing stops.
    Vst::IAudioProcessor* processor = nullptr;
    ASSERT_EQ (instance.component->queryInterface (Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&processor)),
               kResultOk);
    EXPECT_EQ (processor->canProcessSampleSize (Vst::kSample32), kResultTrue);
    EXPECT_EQ (processor->getTailSamples(), 0u);

    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
    // Only a stereo input paired with a stereo output is offered, and it must be accepted.
    EXPECT_EQ (processor->setBusArrangements (&stereo, 1, &stereo, 1), kResultTrue);
    instance.component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    instance.component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);

    // The maximum block is 4096 samples at 48 kHz, so no block below may exceed 4096.
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 4096, 48000.0 };
    ASSERT_EQ (processor->setupProcessing (setup), kResultOk);
    ASSERT_EQ (instance.component->setActive (true), kResultOk);
    processor->setProcessing (true);

    std::vector<float> left (4096), right (4096);
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    // Input and output share the same channel pointers, so the plug-in must process in place.
    float* channels[2] = { left.data(), right.data() };
    Vst::AudioBusBuffers input, output;
    input.numChannels = output.numChannels = 2;
    input.channelBuffers32 = output.channelBuffers32 = channels;

    // Builds one block's ProcessData with one bus in each direction around the shared buffers.
    auto run = [&] (int32 samples, ParameterChanges* changes)
    {
        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = samples;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &input;
        data.outputs = &output;
        data.inputParameterChanges = changes;
        return processor->process (data);
    };

    // Every switch off: any block size passes through untouched, in place.
    for (int32 samples : { 1, 7, 64, 511, 4096 })
    {
        // Only the first `samples` of each channel are refilled with fresh noise.
        for (auto* channel : channels)
            for (int32 i = 0; i < samples; ++i)
                channel[i] = dist (rng);

        // Comparing the whole of `left` also catches writes beyond `samples`.
        const auto before = left;
        ASSERT_EQ (run (samples, nullptr), kResultOk) << samples;
        EXPECT_EQ (left, before) << samples;
    }

    // A flush: no samples, no buffers, only parameter changes.
    ParameterChanges flush;
    flush.set (parameterIdOf ("Gain_Low"), 1.0);
    Vst::ProcessData empty;
    empty.inputParameterChanges = &flush;
    EXPECT_EQ (processor->process (empty), kResultOk);

    // Automation switches the low shelf on at +24 dB: a DC block comes out louder.
    ParameterChanges automation;
    // Band_Low switches on at offset 0 of this block, with Gain_Low already at its maximum from
    // the flush above.
    automation.set (parameterIdOf ("Band_Low"), 1.0);
    // Both channels get the same constant input, so any difference between them would come from
    // the plug-in.
    std::fill (left.begin(), left.end(), 0.25f);
    std::fill (right.begin(), right.end(), 0.25f);
    ASSERT_EQ (run (4096, &automation), kResultOk);
    // The last sample must exceed 1.0, i.e. more than four times the 0.25 input.
    EXPECT_GT (std::abs (left[4095]), 1.0f);
    EXPECT_EQ (left, right);
    EXPECT_TRUE (std::all_of (left.begin(), left.end(), [] (float v) { return std::isfinite (v); }));

    // The processor keeps the automated value: a save carries it.
    const auto saved = instance.state();
    // The saved text must hold the automated value, written in exactly this form.
    EXPECT_NE (std::string (saved.begin(), saved.end()).find (R"(id="Band_Low" value="1.0")"), std::string::npos);

    // Teardown runs in reverse of setup: stop processing, deactivate, then release.
    processor->setProcessing (false);
    instance.component->setActive (false);
    processor->release();
}

TEST (Vst3Factory, KeepsTheAnalysersChoiceThroughASaveAndARestore)
{
    // Each choice gets a fresh saving instance and a fresh restoring instance, so one choice
    // cannot leak into the next.
    for (const char choice : { '0', '2', '1' })
    {
        Instance saved;
        auto bytes = saved.state();
        const std::string text (bytes.begin(), bytes.end());
        const auto at = text.find ("analyser=\"1\"");
        ASSERT_NE (at, std::string::npos) << "a new instance shows the output";
        // `analyser="` is 10 characters long, so at + 10 is the digit itself.
        bytes[at + 10] = choice;

        Instance restored;
        ASSERT_EQ (restored.restore (bytes), kResultOk);
        const auto again = restored.state();
        // Saving again must carry the chosen digit, which shows the restore kept it.
        EXPECT_NE (std::string (again.begin(), again.end()).find (std::string ("analyser=\"") + choice + "\""),
                   std::string::npos)
            << choice;
    }
}
