// The chain's kernel for SSE2, which every x86-64 processor has.
#include "ChainKernelImpl.h"

template void FilterStage::detail::ChainKernel::operator()<xsimd::sse2> (xsimd::sse2, ChainLanes&, float*, float*,
                                                                         int) const noexcept;
