#!/usr/bin/env bash
# Installs what the build needs, builds everything and runs every test: the processor's and the
# editor's tests under ThreadSanitizer (audio, display and host threads meet there, for 30 s in
# the stress test), every test under AddressSanitizer and UBSan, the fuzz targets for 30 s each,
# then the whole suite; it builds the Debian package and the tarball and checks them; it cross-builds
# for arm64 and runs the tests there under qemu, and builds and checks the arm64 package and
# tarball; it cross-builds for Windows, runs the tests there under Wine and builds and checks the
# Windows zip and setup program; last, it gathers every download into dist/.
source "$(dirname "$0")/common.sh"

# Each step's wall time, printed at the end of every run, a failed one included.
step_names=()
step_seconds=()
current_step=""
step_started=0

step() {
  current_step=$1
  step_started=$SECONDS
  shift
  "$@"
  step_names+=("$current_step")
  step_seconds+=($((SECONDS - step_started)))
  current_step=""
}

print_step_times() {
  local status=$? i
  echo
  echo "Wall time of each step:"
  for i in "${!step_names[@]}"; do
    printf '  %-34s %4d:%02d\n' "${step_names[i]}" $((step_seconds[i] / 60)) $((step_seconds[i] % 60))
  done
  if [ -n "$current_step" ]; then
    local failed=$((SECONDS - step_started))
    printf '  %-34s %4d:%02d  (failed)\n' "$current_step" $((failed / 60)) $((failed % 60))
  fi
  printf '  %-34s %4d:%02d\n' "all" $((SECONDS / 60)) $((SECONDS % 60))
  return $status
}
trap print_step_times EXIT

# Everything the run takes from the network, fetched here: Debian's packages, and the source
# packages the Windows libraries are built from, downloaded anew into an empty folder on every run
# (as a new machine would), whatever a machine built before.
packages() {
  bash "$root/scripts/install-deps.sh" --tests
  bash "$root/scripts/windows-deps.sh" --fetch
}
step "packages" packages

# The arm64 and Windows builds (with the Windows libraries and Wine's first start) start now, at
# the lowest priority: they take the processors only where the steps before leave them idle (test
# runs, links, configures, packaging). Each step waits for its preparation, then does again
# whatever that did not finish.
# Waiting for one is a step of its own in the table of times.
prepared() { # the preparation's process, its name, its log
  wait "$1" || echo "$2: preparing early failed ($3); the step tries again"
}
mkdir -p "${build_dir}-arm64" "${build_dir}-windows"
nice -n 19 bash "$root/scripts/arm64.sh" --prepare >"${build_dir}-arm64/prepare.log" 2>&1 &
arm64_prepare=$!
nice -n 19 bash "$root/scripts/windows.sh" --prepare >"${build_dir}-windows/prepare.log" 2>&1 &
windows_prepare=$!

tsan_dir=${build_dir}-tsan
step "ThreadSanitizer: configure" \
  cmake -S "$root" -B "$tsan_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLA_TSAN=ON -DVORLA_BUILD_BENCHMARKS=OFF
step "ThreadSanitizer: build" cmake --build "$tsan_dir" -j"$jobs" --target processor_tests editor_tests
TSAN_OPTIONS="halt_on_error=1" VORLA_STRESS_SECONDS=30 step "ThreadSanitizer: tests" ctest --test-dir "$tsan_dir" --output-on-failure -j"$jobs" \
  -R '^(Parameters|SavedState|HostAnswers|BlockProcessing|EditorThreads)'

# Every test again under AddressSanitizer and UndefinedBehaviorSanitizer: a damaged state or a
# typed text that reads a byte past its buffer fails here even where it happens not to crash.
# Ardour's tools and lilv's are Debian's own builds, which cannot load a library built with the
# sanitizer.
asan_dir=${build_dir}-asan
step "AddressSanitizer: configure" \
  cmake -S "$root" -B "$asan_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLA_SANITIZE=ON -DVORLA_BUILD_BENCHMARKS=OFF
step "AddressSanitizer: build" cmake --build "$asan_dir" -j"$jobs"
step "AddressSanitizer: tests" ctest --test-dir "$asan_dir" --output-on-failure -j"$jobs" -E '^(ArdourScanner|ArdourSession|LilvTools)[.]'

# Fuzzing: each target for a bounded time (scripts/fuzz.sh runs them as long as asked).
step "fuzzers: build and run" bash "$root/scripts/fuzz.sh" "${VORLA_FUZZ_SECONDS:-30}"

step "release: configure" configure -DVORLA_BUILD_TESTS=ON -DVORLA_BUILD_BENCHMARKS=ON
step "release: build" cmake --build "$build_dir" -j"$jobs"
step "release: tests" ctest --test-dir "$build_dir" --output-on-failure -j"$jobs"

# The package, from the build just tested, as a user receives it; the tarball for other Linux
# distributions, installed into an empty home folder and under a prefix, and removed again.
step "package: build" bash "$root/scripts/package.sh"
step "package: check" bash "$root/tests/package/check-package.sh" "$build_dir"/vorla_*.deb
step "tarball: build" bash "$root/scripts/package-tarball.sh" "$build_dir"
step "tarball: check" bash "$root/tests/package/check-tarball.sh" "$build_dir"/vorla-*-linux-x86_64.tar.xz "$build_dir"

# arm64, cross-built and run under qemu-user; its render is compared with the release build's.
step "arm64: waiting for early build" prepared "$arm64_prepare" arm64 "${build_dir}-arm64/prepare.log"
step "arm64: build, tests and packages" bash "$root/scripts/arm64.sh"

# Windows, cross-built with MinGW-w64 and run under Wine; its saves and samples are compared with
# the ones the Linux build wrote. The setup program is installed, run over itself and removed in a
# Wine prefix of its own.
step "windows: waiting for early build" prepared "$windows_prepare" windows "${build_dir}-windows/prepare.log"
step "windows: build and tests" bash "$root/scripts/windows.sh"
step "windows: zip and setup program" bash "$root/scripts/package-windows.sh"
step "windows: zip check" bash "$root/tests/package/check-windows-zip.sh" "$build_dir"/Vorla-*-windows-x64.zip "$build_dir/combined/Vorla.vst3"
step "windows: setup check" bash "$root/tests/package/check-windows-setup.sh" "$build_dir"/Vorla-*-windows-x64-setup.exe \
  "$build_dir"/Vorla-*-windows-x64.zip "${build_dir}-windows"

# Every download in dist/, with its checksum.
step "release: collect" bash "$root/scripts/release.sh" --collect
