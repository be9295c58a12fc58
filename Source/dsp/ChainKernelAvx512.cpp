// The chain's kernel for AVX-512F, compiled with -mavx512f only (no fused multiply-adds, whose
// single rounding would change the result) and run only where the processor has it.
#include "ChainKernelImpl.h"

template void FilterStage::detail::ChainKernel::operator()<xsimd::avx512f> (xsimd::avx512f, ChainLanes&, float*, float*,
                                                                            int) const noexcept;
