// Loads the built bundle through nothing but the VST3 SDK's interfaces, as a host does.

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace Steinberg;

namespace
{
std::string toAscii (const Vst::TChar* text)
{
    std::string s;

    for (; *text != 0; ++text)
        s += static_cast<char> (*text);

    return s;
}

bool sameId (const TUID a, const TUID b)
{
    return std::memcmp (a, b, sizeof (TUID)) == 0;
}

std::uint32_t bigEndian (const std::vector<char>& bytes, size_t offset)
{
    std::uint32_t v = 0;

    for (size_t i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<std::uint8_t> (bytes[offset + i]);

    return v;
}

std::uint32_t parameterIdOf (const std::string& id)
{
    std::uint32_t h = 0;

    for (unsigned char c : id)
        h = 31 * h + c;

    return h & 0x7fffffffu;
}

/** Reference counting is left to the test's scopes: these live on its stack. */
#define VORLA_STACK_UNKNOWN(Interface)                                                                                 \
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override                                            \
    {                                                                                                                  \
        if (sameId (iid, FUnknown_iid) || sameId (iid, Interface##_iid))                                               \
        {                                                                                                              \
            *obj = this;                                                                                               \
            return kResultOk;                                                                                          \
        }                                                                                                              \
        *obj = nullptr;                                                                                                \
        return kNoInterface;                                                                                           \
    }                                                                                                                  \
    uint32 PLUGIN_API addRef() override                                                                                \
    {                                                                                                                  \
        return 1;                                                                                                      \
    }                                                                                                                  \
    uint32 PLUGIN_API release() override                                                                               \
    {                                                                                                                  \
        return 1;                                                                                                      \
    }

/** A growable in-memory stream for getState / setState. */
class MemoryStream final : public IBStream
{
public:
    MemoryStream() = default;
    explicit MemoryStream (std::vector<char> initial) : data (std::move (initial)) {}

    VORLA_STACK_UNKNOWN (IBStream)

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto available = static_cast<int32> (data.size()) - static_cast<int32> (position);
        const auto n = std::max (0, std::min (numBytes, available));
        std::memcpy (buffer, data.data() + position, static_cast<size_t> (n));
        position += static_cast<size_t> (n);

        if (numBytesRead != nullptr)
            *numBytesRead = n;

        return kResultOk;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (failWrites)
            return kResultFalse;

        if (position + static_cast<size_t> (numBytes) > data.size())
            data.resize (position + static_cast<size_t> (numBytes));

        std::memcpy (data.data() + position, buffer, static_cast<size_t> (numBytes));
        position += static_cast<size_t> (numBytes);

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        const auto base = mode == kIBSeekSet   ? 0
                          : mode == kIBSeekCur ? static_cast<int64> (position)
                                               : static_cast<int64> (data.size());
        position = static_cast<size_t> (std::clamp<int64> (base + pos, 0, static_cast<int64> (data.size())));

        if (result != nullptr)
            *result = static_cast<int64> (position);

        return kResultOk;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        *pos = static_cast<int64> (position);
        return kResultOk;
    }

    std::vector<char> data;
    size_t position = 0;
    bool failWrites = false;
};

/** One parameter's changes within a block. */
class ValueQueue final : public Vst::IParamValueQueue
{
public:
    explicit ValueQueue (Vst::ParamID paramId) : id (paramId) {}
    VORLA_STACK_UNKNOWN (Vst::IParamValueQueue)

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return static_cast<int32> (points.size()); }

    tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= getPointCount())
            return kResultFalse;

        offset = points[static_cast<size_t> (index)].first;
        value = points[static_cast<size_t> (index)].second;
        return kResultOk;
    }

    tresult PLUGIN_API addPoint (int32 offset, Vst::ParamValue value, int32& index) override
    {
        index = getPointCount();
        points.emplace_back (offset, value);
        return kResultOk;
    }

    Vst::ParamID id;
    std::vector<std::pair<int32, Vst::ParamValue>> points;
};

/** The parameter changes a host sends with one block. */
class ParameterChanges final : public Vst::IParameterChanges
{
public:
    VORLA_STACK_UNKNOWN (Vst::IParameterChanges)

    int32 PLUGIN_API getParameterCount() override { return static_cast<int32> (queues.size()); }

    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? &queues[static_cast<size_t> (index)] : nullptr;
    }

    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        index = getParameterCount();
        queues.emplace_back (id);
        return &queues.back();
    }

    void set (Vst::ParamID id, Vst::ParamValue value)
    {
        int32 index = 0;
        addParameterData (id, index)->addPoint (0, value, index);
    }

    std::vector<ValueQueue> queues;
};

/** The loaded module, shared by every test of this file. */
struct Module
{
    Module()
    {
        handle = dlopen (VORLA_PLUGIN_BINARY, RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
            return;

        if (auto entry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry")))
            entry (handle);

        if (auto getFactory = reinterpret_cast<IPluginFactory* (*) ()> (dlsym (handle, "GetPluginFactory")))
            factory = getFactory();
    }

    ~Module()
    {
        if (factory != nullptr)
            factory->release();

        if (auto exit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
            exit();
    }

    void* handle = nullptr;
    IPluginFactory* factory = nullptr;
};

Module& module()
{
    static Module m;
    return m;
}

/** A connected component and edit controller, as a host sets them up. */
struct Instance
{
    Instance()
    {
        auto* factory = module().factory;
        PClassInfo info;
        factory->getClassInfo (0, &info);
        std::memcpy (componentId, info.cid, sizeof (TUID));
        factory->getClassInfo (1, &info);
        std::memcpy (controllerId, info.cid, sizeof (TUID));

        factory->createInstance (componentId, Vst::IComponent_iid, reinterpret_cast<void**> (&component));
        factory->createInstance (controllerId, Vst::IEditController_iid, reinterpret_cast<void**> (&controller));

        if (component == nullptr || controller == nullptr)
            return;

        component->initialize (nullptr);
        controller->initialize (nullptr);
        component->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&componentPoint));
        controller->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&controllerPoint));

        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }
    }

    ~Instance()
    {
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }

        for (FUnknown* f : { static_cast<FUnknown*> (componentPoint), static_cast<FUnknown*> (controllerPoint) })
            if (f != nullptr)
                f->release();

        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }

        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }

    std::vector<char> state()
    {
        MemoryStream stream;
        EXPECT_EQ (component->getState (&stream), kResultOk);
        return stream.data;
    }

    /** Restores a state the way a host loads a project: component first, then the controller. */
    tresult restore (std::vector<char> bytes)
    {
        MemoryStream stream (std::move (bytes));
        const auto result = component->setState (&stream);

        if (result == kResultOk)
        {
            stream.position = 0;
            controller->setComponentState (&stream);
        }

        return result;
    }

    Vst::ParamValue valueOf (const std::string& id) { return controller->getParamNormalized (parameterIdOf (id)); }

    TUID componentId {}, controllerId {};
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
};

constexpr Vst::ParamID bypassId = 1652125811;
constexpr Vst::ParamID firstMidiCcId = 1835232512;

const char* const parameterTitles[] = { "Band_Low",   "Freq_Low",   "Q_Low",      "Gain_Low",   "Band_LoMid",
                                        "Freq_LoMid", "Q_LoMid",    "Gain_LoMid", "Band_HiMid", "Freq_HiMid",
                                        "Q_HiMid",    "Gain_HiMid", "Band_High",  "Freq_High",  "Q_High",
                                        "Gain_High",  "LoShelf",    "HiShelf",    "Band_HP",    "Freq_HP",
                                        "Order_HP",   "Band_LP",    "Freq_LP",    "Order_LP" };
} // namespace

TEST (Vst3Factory, DescribesTheVendorAndTwoClasses)
{
    auto* factory = module().factory;
    ASSERT_NE (factory, nullptr) << dlerror();

    PFactoryInfo info;
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "drex");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    EXPECT_EQ (info.flags, PFactoryInfo::kUnicode);
    ASSERT_EQ (factory->countClasses(), 2);

    IPluginFactory2* factory2 = nullptr;
    ASSERT_EQ (factory->queryInterface (IPluginFactory2_iid, reinterpret_cast<void**> (&factory2)), kResultOk);

    const std::array<const char*, 2> categories = { "Audio Module Class", "Component Controller Class" };
    const std::array<std::array<unsigned char, 16>, 2> ids = { {
        { 'V', 'S', 'T', 'V', 'o', 'r', 'l', 'v', 'o', 'r', 'l', 'a', 0, 0, 0, 0 },
        { 'V', 'S', 'E', 'V', 'o', 'r', 'l', 'v', 'o', 'r', 'l', 'a', 0, 0, 0, 0 },
    } };

    for (int32 i = 0; i < 2; ++i)
    {
        PClassInfo2 c;
        ASSERT_EQ (factory2->getClassInfo2 (i, &c), kResultOk);
        SCOPED_TRACE (categories[static_cast<size_t> (i)]);
        EXPECT_STREQ (c.category, categories[static_cast<size_t> (i)]);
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
    Instance instance;
    ASSERT_NE (instance.controller, nullptr);
    ASSERT_EQ (instance.controller->getParameterCount(), 2105);

    Vst::ParameterInfo info;

    for (int32 i = 0; i < 24; ++i)
    {
        ASSERT_EQ (instance.controller->getParameterInfo (i, info), kResultOk);
        EXPECT_EQ (toAscii (info.title), parameterTitles[i]);
        EXPECT_EQ (toAscii (info.shortTitle), std::string (parameterTitles[i]).substr (0, 8));
        EXPECT_EQ (info.id, parameterIdOf (parameterTitles[i]));
        EXPECT_EQ (info.stepCount, 0);
        EXPECT_EQ (info.flags, Vst::ParameterInfo::kCanAutomate);
    }

    ASSERT_EQ (instance.controller->getParameterInfo (1, info), kResultOk);
    EXPECT_EQ (toAscii (info.units), "Hz");
    EXPECT_NEAR (info.defaultNormalizedValue, 0.2330, 1e-4);

    ASSERT_EQ (instance.controller->getParameterInfo (24, info), kResultOk);
    EXPECT_EQ (toAscii (info.title), "Bypass");
    EXPECT_EQ (info.id, bypassId);
    EXPECT_EQ (info.flags, Vst::ParameterInfo::kCanAutomate | Vst::ParameterInfo::kIsBypass);

    ASSERT_EQ (instance.controller->getParameterInfo (25, info), kResultOk);
    EXPECT_EQ (toAscii (info.title), "MIDI CC 0|0");
    EXPECT_EQ (info.id, firstMidiCcId);
    EXPECT_EQ (info.flags, 0);

    ASSERT_EQ (instance.controller->getParameterInfo (2104, info), kResultOk);
    EXPECT_EQ (toAscii (info.title), "MIDI CC 15|129");
    EXPECT_EQ (info.id, firstMidiCcId + 130 * 15 + 129);
}

TEST (Vst3Factory, ReportsOneUnitOneNamedProgramAndNoEventBuses)
{
    Instance instance;
    ASSERT_NE (instance.component, nullptr);

    Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (instance.controller->queryInterface (Vst::IUnitInfo_iid, reinterpret_cast<void**> (&units)), kResultOk);
    ASSERT_EQ (units->getUnitCount(), 1);

    Vst::UnitInfo unit;
    ASSERT_EQ (units->getUnitInfo (0, unit), kResultOk);
    EXPECT_EQ (toAscii (unit.name), "Root Unit");
    EXPECT_EQ (unit.id, Vst::kRootUnitId);
    EXPECT_EQ (unit.parentUnitId, Vst::kNoParentUnitId);
    // JUCE 7 attaches the program list to the root unit whenever the processor has programs.
    EXPECT_EQ (unit.programListId, 1886548852);

    ASSERT_EQ (units->getProgramListCount(), 1);
    Vst::ProgramListInfo list;
    ASSERT_EQ (units->getProgramListInfo (0, list), kResultOk);
    EXPECT_EQ (toAscii (list.name), "Factory Presets");
    EXPECT_EQ (list.id, 1886548852);
    EXPECT_EQ (list.programCount, 1);

    Vst::String128 name {};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), kResultOk);
    EXPECT_EQ (toAscii (name), "Default");
    units->release();

    EXPECT_EQ (instance.component->getBusCount (Vst::kEvent, Vst::kInput), 0);
    EXPECT_EQ (instance.component->getBusCount (Vst::kEvent, Vst::kOutput), 0);
    Vst::BusInfo bus;
    EXPECT_NE (instance.component->getBusInfo (Vst::kEvent, Vst::kInput, 0, bus), kResultOk);
    EXPECT_EQ (instance.component->getBusCount (Vst::kAudio, Vst::kInput), 1);
    EXPECT_EQ (instance.component->getBusCount (Vst::kAudio, Vst::kOutput), 1);
}

TEST (Vst3Factory, SavesTheProcessorStateInsideAVst2CompatibleEnvelope)
{
    for (const bool bypassed : { false, true })
    {
        Instance instance;
        ASSERT_NE (instance.controller, nullptr);
        instance.controller->setParamNormalized (bypassId, bypassed ? 1.0 : 0.0);

        const auto bytes = instance.state();
        ASSERT_GT (bytes.size(), 200u);
        SCOPED_TRACE (bypassed ? "bypassed" : "active");

        const auto n = bytes.size() - 176;
        EXPECT_EQ (std::string (bytes.data(), 4), "VstW");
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
        EXPECT_TRUE (std::all_of (bytes.begin() + 48, bytes.begin() + 172, [] (char c) { return c == 0; }));
        EXPECT_EQ (bigEndian (bytes, 172), n);

        // The processor's own blob, then the framework's private data with the bypass state.
        EXPECT_EQ (std::string (bytes.data() + 176, 4), "VC2!");
        const auto processorLength = static_cast<size_t> (static_cast<std::uint8_t> (bytes[180])) |
                                     static_cast<size_t> (static_cast<std::uint8_t> (bytes[181])) << 8;
        EXPECT_EQ (std::string (bytes.data() + 184, 17), "<VORLA guisize=\"1");
        EXPECT_EQ (bytes[184 + processorLength], 0);
        EXPECT_EQ (std::string (bytes.data() + bytes.size() - 15, 15), "JUCEPrivateData");

        const std::string privateData (bytes.data() + 176 + processorLength + 9,
                                       bytes.size() - 176 - processorLength - 9);
        EXPECT_NE (privateData.find ("Bypass"), std::string::npos);
    }
}

TEST (Vst3Factory, RestoresParametersAndBypassAndIgnoresStreamsThatAreNoState)
{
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
    ASSERT_EQ (restored.restore (saved), kResultOk);
    EXPECT_NEAR (restored.valueOf ("Gain_LoMid"), 0.75, 1e-6);
    EXPECT_EQ (restored.valueOf ("Band_HP"), 1.0);
    EXPECT_EQ (restored.controller->getParamNormalized (bypassId), 1.0);
    EXPECT_EQ (bigEndian (restored.state(), 12), 1u);

    // No stream, or one that cannot be written, is an error the host hears about.
    EXPECT_EQ (restored.component->getState (nullptr), kInvalidArgument);
    EXPECT_EQ (restored.component->setState (nullptr), kInvalidArgument);
    MemoryStream full;
    full.failWrites = true;
    EXPECT_NE (restored.component->getState (&full), kResultOk);

    // Bytes that are neither an envelope nor a processor state leave everything as it was.
    Instance garbage;
    garbage.controller->setParamNormalized (parameterIdOf ("Q_High"), 0.9);
    std::vector<char> noise (300, 'x');
    garbage.restore (noise);
    EXPECT_NEAR (garbage.valueOf ("Q_High"), 0.9, 1e-6);
    EXPECT_NEAR (garbage.valueOf ("Gain_LoMid"), 0.5, 1e-6);

    // JUCE 7 hands a stream without the envelope straight to the processor, so a bare
    // processor state (as some hosts kept it) restores too.
    Instance bare;
    const std::vector<char> processorBlob (saved.begin() + 176, saved.end());
    bare.restore (processorBlob);
    EXPECT_NEAR (bare.valueOf ("Gain_LoMid"), 0.75, 1e-6);
}

TEST (Vst3Factory, ProcessesEveryBlockSizeAndHearsAutomation)
{
    Instance instance;
    ASSERT_NE (instance.component, nullptr);

    Vst::IAudioProcessor* processor = nullptr;
    ASSERT_EQ (instance.component->queryInterface (Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&processor)),
               kResultOk);
    EXPECT_EQ (processor->canProcessSampleSize (Vst::kSample32), kResultTrue);
    EXPECT_EQ (processor->getTailSamples(), 0u);

    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
    EXPECT_EQ (processor->setBusArrangements (&stereo, 1, &stereo, 1), kResultTrue);
    instance.component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    instance.component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);

    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 4096, 48000.0 };
    ASSERT_EQ (processor->setupProcessing (setup), kResultOk);
    ASSERT_EQ (instance.component->setActive (true), kResultOk);
    processor->setProcessing (true);

    std::vector<float> left (4096), right (4096);
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    float* channels[2] = { left.data(), right.data() };
    Vst::AudioBusBuffers input, output;
    input.numChannels = output.numChannels = 2;
    input.channelBuffers32 = output.channelBuffers32 = channels;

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
        for (auto* channel : channels)
            for (int32 i = 0; i < samples; ++i)
                channel[i] = dist (rng);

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
    automation.set (parameterIdOf ("Band_Low"), 1.0);
    std::fill (left.begin(), left.end(), 0.25f);
    std::fill (right.begin(), right.end(), 0.25f);
    ASSERT_EQ (run (4096, &automation), kResultOk);
    EXPECT_GT (std::abs (left[4095]), 1.0f);
    EXPECT_EQ (left, right);
    EXPECT_TRUE (std::all_of (left.begin(), left.end(), [] (float v) { return std::isfinite (v); }));

    // The processor keeps the automated value: a save carries it.
    const auto saved = instance.state();
    EXPECT_NE (std::string (saved.begin(), saved.end()).find (R"(id="Band_Low" value="1.0")"), std::string::npos);

    processor->setProcessing (false);
    instance.component->setActive (false);
    processor->release();
}
