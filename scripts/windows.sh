#!/usr/bin/env bash
# Cross-builds the VST3 bundle for 64-bit Windows with Debian's MinGW-w64 and runs, under Wine, the
# DSP library's tests (each x86 kernel against the plain step, bit for bit) and the tests that
# load the bundle through the VST3 SDK's interfaces: identity, parameters, damaged states, the
# factory presets, the same saved bytes and samples as the Linux build, and the editor in a window
# on Xvfb, drawn as the Linux build draws it. Needs the Linux release tree with its tests first
# (its factory presets and editor snapshots). Usage: bash scripts/windows.sh [--prepare]
source "$(dirname "$0")/common.sh"

win_dir=${build_dir}-windows
deps_dir=${build_dir}-windows-deps
presets_dir=$build_dir/vst3-presets
[ -d "$presets_dir" ] || [ "${1:-}" = --prepare ] ||
  { echo "windows: no factory presets in $presets_dir: build the Linux tree first" >&2; exit 1; }

# Wine makes a prefix on first use; the tree's two (tests/host/CMakeLists.txt says why two) are
# made here side by side while the libraries build (Wine mostly waits), and left when their Wine
# has stopped, before the build lists the tests through the first (the toolchain file runs the
# tests in them, set up the same way). A prefix made before is kept.
mkdir -p "$win_dir"
wine64=$(command -v /usr/lib/wine/wine64 wine64 | head -n 1)
booting=()
for prefix in wine wine-display; do
  [ -f "$win_dir/$prefix/system.reg" ] && continue
  (export WINEPREFIX=$win_dir/$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
   "$wine64" wineboot --init && "$(dirname "$wine64")/wineserver" -w) &
  booting+=($!)
done
bash "$root/scripts/windows-deps.sh" "$deps_dir"
configure_windows

for pid in "${booting[@]}"; do
  wait "$pid"
done
cmake --build "$win_dir" -j"$jobs" --target Vorla_VST3 dsp_tests vst3_factory_tests vst3_editor_windows_tests

# --prepare: only the prefixes, the libraries and the build (the test command runs this early, in
# the background).
[ "${1:-}" != --prepare ] || exit 0

# The Linux build's editor, drawn without a display, for the Windows editor to be compared with.
[ -x "$build_dir/tools/vorla-snapshot" ] || cmake --build "$build_dir" -j"$jobs" --target vorla-snapshot
rm -rf "$win_dir/linux-snapshots"
DISPLAY= "$build_dir/tools/vorla-snapshot" "$win_dir/linux-snapshots" >/dev/null

ctest --test-dir "$win_dir/tests/dsp" --output-on-failure -j"$jobs"
ctest --test-dir "$win_dir/tests/host" --output-on-failure -j"$jobs"
