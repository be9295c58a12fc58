// Any bytes handed to the built bundle's IComponent::setState, as a host loading a damaged
// project would: no crash, and what the component saves afterwards restores again.

#include "../host/Vst3TestHost.h"

#include <cstdint>
#include <cstdlib>

using namespace VorlaHostTest;

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    static Instance instance;

    if (instance.component == nullptr)
        std::abort();

    MemoryStream damaged (std::vector<char> (data, data + size), size % 2 == 0);
    instance.component->setState (&damaged);

    MemoryStream saved;

    if (instance.component->getState (&saved) != kResultOk)
        std::abort();

    MemoryStream again (saved.data);

    if (instance.component->setState (&again) != kResultOk)
        std::abort();

    return 0;
}
