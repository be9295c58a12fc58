// A minimal VST3 host built from nothing but the SDK's interface headers: the built bundle is
// loaded and driven as any host drives it.
#pragma once

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstunits.h>

#include "LoadedModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace VorlaHostTest
{
using namespace Steinberg;

/** The module under test: the build's, or an installed copy that VORLA_TEST_PLUGIN_BINARY names
    (the packages' checks load what a user's install put in place). */
inline const char* pluginBinary()
{
    // An unset or empty variable both fall back to the build's own binary.
    const char* installed = std::getenv ("VORLA_TEST_PLUGIN_BINARY");
    return installed != nullptr && *installed != 0 ? installed : VORLA_PLUGIN_BINARY;
}

inline std::string toAscii (const Vst::TChar* text)
{
    // Each character is narrowed to char by a plain cast, so only ASCII text survives unchanged.
    // The input must be zero-terminated.
    std::string s;

    for (; *text != 0; ++text)
        s += static_cast<char> (*text);

    return s;
}

inline bool sameId (const TUID a, const TUID b)
{
    // Compares all 16 bytes of the two IDs.
    return std::memcmp (a, b, sizeof (TUID)) == 0;
}

// Reads four bytes at `offset`, most significant first; e.g. 0, 0, 0, 8 gives 8. The caller must
// ensure offset + 4 ≤ size.
inline std::uint32_t bigEndian (const std::vector<char>& bytes, size_t offset)
{
    std::uint32_t v = 0;

    for (size_t i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<std::uint8_t> (bytes[offset + i]);

    return v;
}

/** Writes `value` big-endian into four bytes at `offset`, as the VST2 bank fields are kept. */
inline void putBigEndian (std::vector<char>& bytes, size_t offset, std::uint32_t value)
{
    // E.g. 0x01020304 is written as 01 02 03 04. The vector must already hold offset + 4 bytes.
    for (size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char> (value >> (8 * (3 - i)));
}

/** Writes the low `width` bytes of `value` little-endian at `offset`. */
inline void putLittleEndian (std::vector<char>& bytes, size_t offset, std::uint64_t value, size_t width)
{
    // E.g. value 0x1234 with width 2 is written as 34 12. Bytes above `width` are dropped.
    for (size_t i = 0; i < width; ++i)
        bytes[offset + i] = static_cast<char> (value >> (8 * i));
}

// Hashes the bytes with multiplier 31 and masks to 31 bits so the ID is never negative as an
// int32; e.g. "a" gives 97 and "ab" gives 31 × 97 + 98 = 3105.
inline std::uint32_t parameterIdOf (const std::string& id)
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

/** A growable in-memory stream for getState / setState. Hosts differ in whether their streams
    tell their size, and the plug-in reads the two kinds differently, so that is a choice here. */
class MemoryStream final : public IBStream, public ISizeableStream
{
public:
    // A default stream is empty, does not tell its size, and starts at position 0.
    MemoryStream() = default;
    // `tellsSize` decides whether the plug-in can query ISizeableStream from this stream.
    explicit MemoryStream (std::vector<char> initial, bool tellsSize = false)
        : data (std::move (initial)), sized (tellsSize)
    {
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        // FUnknown and IBStream are always answered. ISizeableStream is answered only when `sized`
        // is set, so with `sized` unset getStreamSize is unreachable through queryInterface.
        if (sameId (iid, FUnknown_iid) || sameId (iid, IBStream_iid))
            *obj = static_cast<IBStream*> (this);
        else if (sized && sameId (iid, ISizeableStream_iid))
            *obj = static_cast<ISizeableStream*> (this);
        else
            *obj = nullptr;

        // The result follows from whether a pointer was set above.
        return *obj != nullptr ? kResultOk : kNoInterface;
    }

    // Reference counts are constant and nothing is ever deleted, because streams live on the
    // test's stack.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API getStreamSize (int64& size) override
    {
        size = static_cast<int64> (data.size());
        return kResultOk;
    }

    // Resizing is refused; the stream grows only by writing.
    tresult PLUGIN_API setStreamSize (int64) override { return kResultFalse; }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        // `available` turns negative if position is past the end, and the clamp on the next line
        // turns that into 0.
        const auto available = static_cast<int32> (data.size()) - static_cast<int32> (position);
        // E.g. 10 bytes at position 8 with 5 requested gives n = 2. The call still returns
        // kResultOk, so readers must check numBytesRead.
        const auto n = std::max (0, std::min (numBytes, available));

        if (n > 0)
            std::memcpy (buffer, data.data() + position, static_cast<size_t> (n));
        // Position advances only by the bytes actually copied.
        position += static_cast<size_t> (n);

        if (numBytesRead != nullptr)
            *numBytesRead = n;

        return kResultOk;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        // A failing write leaves the data, the position and numBytesWritten untouched.
        if (failWrites)
            return kResultFalse;

        // The stream grows only when the write passes its end; overwriting inside it keeps the
        // size.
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
        // Any mode other than set or current is measured from the end.
        const auto base = mode == kIBSeekSet   ? 0
                          : mode == kIBSeekCur ? static_cast<int64> (position)
                                               : static_cast<int64> (data.size());
        // The target is clamped to [0, size]; e.g. seeking to -5 gives 0, and seeking beyond the
        // end stops at the size.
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

    // The whole written or restorable content, returned as is by Instance::state.
    std::vector<char> data;
    bool sized = false;
    // A single position is shared by read, write and seek. Instance::restore resets it to 0 before
    // handing the stream on.
    size_t position = 0;
    // When set, every write fails, to test how getState handles a stream it cannot write to.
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
        // An out-of-range index returns kResultFalse and leaves offset and value unset.
        if (index < 0 || index >= getPointCount())
            return kResultFalse;

        offset = points[static_cast<size_t> (index)].first;
        value = points[static_cast<size_t> (index)].second;
        return kResultOk;
    }

    tresult PLUGIN_API addPoint (int32 offset, Vst::ParamValue value, int32& index) override
    {
        // New points are appended without sorting, so the caller must add them in offset order.
        index = getPointCount();
        points.emplace_back (offset, value);
        return kResultOk;
    }

    Vst::ParamID id;
    // Each entry is a pair of sample offset and normalized value.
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
        // An out-of-range index gives null.
        return index >= 0 && index < getParameterCount() ? &queues[static_cast<size_t> (index)] : nullptr;
    }

    // A new queue is always appended, even if `id` already has one. The returned pointer becomes
    // invalid once a later call makes the vector reallocate.
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        index = getParameterCount();
        queues.emplace_back (id);
        return &queues.back();
    }

    void set (Vst::ParamID id, Vst::ParamValue value)
    {
        int32 index = 0;
        // Adds a queue holding a single point at offset 0; `index` is reused as the out parameter
        // of both calls.
        addParameterData (id, index)->addPoint (0, value, index);
    }

    std::vector<ValueQueue> queues;
};

/** The loaded module, shared by every test of this file, entered and left through the entry
    points its system's hosts call. */
struct Module
{
    // Loads the binary, calls the platform's entry point if it exists, then fetches the factory; a
    // missing GetPluginFactory leaves factory null.
    Module() : library (pluginBinary())
    {
#if defined(_WIN32)
        // Windows hosts call InitDll without arguments; elsewhere ModuleEntry receives the
        // library's native handle.
        if (auto entry = library.function<bool()> ("InitDll"))
            entry();
#else
        if (auto entry = library.function<bool (void*)> ("ModuleEntry"))
            entry (library.nativeHandle());
#endif

        if (auto getFactory = library.function<IPluginFactory*()> ("GetPluginFactory"))
            factory = getFactory();
    }

    ~Module()
    {
        // The factory is released before the exit entry point runs, which keeps this order the
        // reverse of the constructor's.
        if (factory != nullptr)
            factory->release();

#if defined(_WIN32)
        if (auto exit = library.function<bool()> ("ExitDll"))
            exit();
#else
        if (auto exit = library.function<bool()> ("ModuleExit"))
            exit();
#endif
    }

    // Declared before `factory`, so the library is already loaded when the constructor body
    // fetches the factory.
    LoadedModule library;
    IPluginFactory* factory = nullptr;
};

inline Module& module()
{
    // A function-local static is created on the first call and destroyed at program exit, so every
    // test shares one load of the module.
    static Module m;
    return m;
}

/** A connected component and edit controller, as a host sets them up. */
struct Instance
{
    Instance()
    {
        // The factory is used without a null check, so this relies on the module having loaded.
        // Class 0 is taken as the component and class 1 as the controller.
        auto* factory = module().factory;
        PClassInfo info;
        factory->getClassInfo (0, &info);
        std::memcpy (componentId, info.cid, sizeof (TUID));
        factory->getClassInfo (1, &info);
        std::memcpy (controllerId, info.cid, sizeof (TUID));

        factory->createInstance (componentId, Vst::IComponent_iid, reinterpret_cast<void**> (&component));
        factory->createInstance (controllerId, Vst::IEditController_iid, reinterpret_cast<void**> (&controller));

        // If either object is missing, the instance stays half-built, and the destructor skips
        // whatever is null.
        if (component == nullptr || controller == nullptr)
            return;

        // Both are initialized with no host context.
        component->initialize (nullptr);
        controller->initialize (nullptr);
        component->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&componentPoint));
        controller->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&controllerPoint));

        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            // Each side is connected to the other, so messages can flow in both directions.
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }
    }

    ~Instance()
    {
        // Disconnection happens before any release, undoing both directions.
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }

        // queryInterface handed out a reference for each connection point, so each non-null one is
        // released here.
        for (FUnknown* f : { static_cast<FUnknown*> (componentPoint), static_cast<FUnknown*> (controllerPoint) })
            if (f != nullptr)
                f->release();

        // The controller is terminated and released before the component.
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
        // Failure is recorded but not fatal, so the bytes written so far are still returned.
        EXPECT_EQ (component->getState (&stream), kResultOk);
        return stream.data;
    }

    /** Restores a state the way a host loads a project: component first, then the controller. */
    tresult restore (std::vector<char> bytes, bool streamTellsSize = false)
    {
        MemoryStream stream (std::move (bytes), streamTellsSize);
        const auto result = component->setState (&stream);

        // The controller receives the state only after the component accepts it; otherwise it
        // keeps its values.
        if (result == kResultOk)
        {
            // Rewinds the stream so the controller reads the same bytes from the start.
            stream.position = 0;
            controller->setComponentState (&stream);
        }

        // Only the component's result is returned; the controller's is ignored.
        return result;
    }

    // Looks up the controller's normalized value through the title hash.
    Vst::ParamValue valueOf (const std::string& id) { return controller->getParamNormalized (parameterIdOf (id)); }

    // The IDs are copied from the factory's class info at construction.
    TUID componentId {}, controllerId {};
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
};

// The IDs the tests expect the controller to report for Bypass and for the first MIDI controller
// parameter.
inline constexpr Vst::ParamID bypassId = 1652125811;
inline constexpr Vst::ParamID firstMidiCcId = 1835232512;

// The titles, in the order of controller indices 0 to 29: 24 continuous parameters, then the six
// Place_ choices.
inline const char* const parameterTitles[] = { "Band_Low",    "Freq_Low",    "Q_Low",      "Gain_Low",   "Band_LoMid",
                                               "Freq_LoMid",  "Q_LoMid",     "Gain_LoMid", "Band_HiMid", "Freq_HiMid",
                                               "Q_HiMid",     "Gain_HiMid",  "Band_High",  "Freq_High",  "Q_High",
                                               "Gain_High",   "LoShelf",     "HiShelf",    "Band_HP",    "Freq_HP",
                                               "Order_HP",    "Band_LP",     "Freq_LP",    "Order_LP",   "Place_Low",
                                               "Place_LoMid", "Place_HiMid", "Place_High", "Place_HP",   "Place_LP" };
} // namespace VorlaHostTest
