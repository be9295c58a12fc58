#!/usr/bin/env bash
# Cross-builds for arm64 with Debian's cross compiler and runs what it built under qemu-user: the
# DSP library's tests, the NEON kernel's bit-for-bit checks among them.
# Usage: bash scripts/arm64.sh
source "$(dirname "$0")/common.sh"

arm_dir=${build_dir}-arm64
cmake -S "$root" -B "$arm_dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/aarch64-linux-gnu.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVORLA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$arm_dir" -j"$jobs" --target dsp_tests
ctest --test-dir "$arm_dir/tests/dsp" --output-on-failure -j"$jobs"
