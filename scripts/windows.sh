#!/usr/bin/env bash
# Cross-builds the VST3 bundle for 64-bit Windows with Debian's MinGW-w64 and runs, under Wine, the
# DSP library's tests (each x86 kernel against the plain step, bit for bit) and the tests that
# load the bundle through the VST3 SDK's interfaces: identity, parameters, damaged states, the
# factory presets, and the same saved bytes and samples as the Linux build. Needs the Linux
# release build first (its factory presets). Usage: bash scripts/windows.sh
source "$(dirname "$0")/common.sh"

win_dir=${build_dir}-windows
deps_dir=${build_dir}-windows-deps
presets_dir=$build_dir/vst3-presets
[ -d "$presets_dir" ] || { echo "windows: no factory presets in $presets_dir: build the Linux tree first" >&2; exit 1; }

bash "$root/scripts/windows-deps.sh" "$deps_dir"

# Without link-time optimisation, as the arm64 tree: the test programs would each generate JUCE
# again.
cmake -S "$root" -B "$win_dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/x86_64-w64-mingw32.cmake" \
  -DVORLA_WINDOWS_DEPS="$deps_dir" -DVORLA_VST3_PRESETS_DIR="$presets_dir" -DCMAKE_BUILD_TYPE=Release \
  -DVORLA_BUILD_BENCHMARKS=OFF -DVORLA_LTO=OFF >/dev/null

# Wine makes its prefix on first use; made here once, before the build lists the tests through it
# (the toolchain file runs them in the same prefix, set up the same way).
wine64=$(command -v /usr/lib/wine/wine64 wine64 | head -n 1)
WINEPREFIX=$win_dir/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" "$wine64" wineboot --init
cmake --build "$win_dir" -j"$jobs" --target Vorla_VST3 dsp_tests vst3_factory_tests

ctest --test-dir "$win_dir/tests/dsp" --output-on-failure -j"$jobs"
ctest --test-dir "$win_dir/tests/host" --output-on-failure -j"$jobs"
