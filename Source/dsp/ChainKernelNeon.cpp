// The chain's kernel for arm64's NEON, which every arm64 processor has. Compiled, as every
// kernel, without fused multiply-adds, which GCC would otherwise make here by default.
#include "ChainKernelImpl.h"

template void FilterStage::detail::ChainKernel::operator()<xsimd::neon64> (xsimd::neon64, ChainLanes&, float*, float*,
                                                                           int) const noexcept;
