#!/usr/bin/env bash
# Cross-builds for arm64 with Debian's cross compiler and runs what it built under qemu-user: the
# DSP library's tests (the NEON kernel's bit-for-bit checks among them), the processor's tests,
# the tests that load the built VST3 module through the SDK's interfaces, and a render, which must
# equal the x86-64 build's sample for sample when that build is there. Last, the arm64 package,
# checked unpacked, and the arm64 tarball, its libraries checked. --no-tests builds and packages
# only (scripts/release.sh); --prepare only builds (the test command runs it early, in the
# background). Usage: bash scripts/arm64.sh [--no-tests | --prepare]
source "$(dirname "$0")/common.sh"

arm_dir=${build_dir}-arm64
# Without link-time optimisation, which would generate JUCE again in every program that links the
# shared code (the bundles and the package too, so they are larger: 9 MB a module against 7);
# the install takes what was built, not everything.
cmake -S "$root" -B "$arm_dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/aarch64-linux-gnu.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVORLA_BUILD_BENCHMARKS=OFF -DVORLA_LTO=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$arm_dir" -j"$jobs" --target dsp_tests processor_tests vst3_factory_tests \
  Vorla_VST3 Vorla_LV2 vorla-render vorla-hostinfo vorla-vst3-presets vorla-man-pages
[ "${1:-}" != --prepare ] || exit 0

run_tests=true
[ "${1:-}" != --no-tests ] || run_tests=false

if $run_tests; then
  ctest --test-dir "$arm_dir/tests/dsp" --output-on-failure -j"$jobs"
  ctest --test-dir "$arm_dir/tests/processor" --output-on-failure -j"$jobs"
  ctest --test-dir "$arm_dir/tests/host" --output-on-failure -j"$jobs" \
    -R '^(Vst3Factory|DamagedState|FactoryPresets|Vst3ProjectOpen|Vst3AcrossSystems)[.]'

  # A render with every stage on: the same single-precision operations in the same order on both
  # processors, so the same samples.
  emulator=(qemu-aarch64 -L /)
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  sox -V1 -n -r 48000 -c 2 -e floating-point -b 32 "$scratch/in.wav" synth 2 whitenoise vol 0.5
  setting=(--set Band_Low=on --set Band_LoMid=on --set Gain_LoMid=-6 --set Band_HiMid=on --set Gain_HiMid=4
           --set Band_High=on --set Gain_High=-9 --set Band_HP=on --set Freq_HP=80 --set Band_LP=on --set Freq_LP=12k)
  "${emulator[@]}" "$arm_dir/tools/vorla-render" "$scratch/in.wav" "$scratch/arm64.wav" "${setting[@]}" \
    --plugin "$arm_dir/Vorla_artefacts/Release/VST3/Vorla.vst3"
  if [ -x "$build_dir/tools/vorla-render" ] && [ -d "$build_dir/Vorla_artefacts/Release/VST3/Vorla.vst3" ]; then
    "$build_dir/tools/vorla-render" "$scratch/in.wav" "$scratch/x86-64.wav" "${setting[@]}" \
      --plugin "$build_dir/Vorla_artefacts/Release/VST3/Vorla.vst3"
    cmp "$scratch/arm64.wav" "$scratch/x86-64.wav"
    echo "arm64: the render equals the x86-64 build's, sample for sample"
  else
    echo "arm64: no x86-64 build in $build_dir to compare the render with"
  fi
fi

# The package, as the x86-64 one: its dependencies computed from the arm64 libraries.
rm -f "$arm_dir"/vorla_*.deb
(cd "$arm_dir" && cpack -G DEB)
bash "$root/scripts/package-tarball.sh" "$arm_dir"
if $run_tests; then
  bash "$root/tests/package/check-package.sh" "$arm_dir"/vorla_*_arm64.deb
  bash "$root/tests/package/check-tarball.sh" "$arm_dir"/vorla-*-linux-aarch64.tar.xz
fi
