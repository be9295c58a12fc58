// The chain's kernel for AVX2, compiled with -mavx2 only (no FMA, whose fused rounding would
// change the result) and run only where the processor has it.
#include "ChainKernelImpl.h"

template void FilterStage::detail::ChainKernel::operator()<xsimd::avx2> (xsimd::avx2, ChainLanes&, float*, float*,
                                                                         int) const noexcept;
