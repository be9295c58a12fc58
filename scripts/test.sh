#!/usr/bin/env bash
# Installs what the build needs, builds everything and runs every test: the processor's and the
# editor's tests under ThreadSanitizer (audio, display and host threads meet there, for 30 s in
# the stress test), every test under AddressSanitizer and UBSan, the fuzz targets for 30 s each,
# then the whole suite; last, it builds the Debian package and checks it unpacked.
source "$(dirname "$0")/common.sh"

bash "$root/scripts/install-deps.sh"

tsan_dir=${build_dir}-tsan
cmake -S "$root" -B "$tsan_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLA_TSAN=ON -DVORLA_BUILD_BENCHMARKS=OFF
cmake --build "$tsan_dir" -j"$jobs" --target processor_tests editor_tests
TSAN_OPTIONS="halt_on_error=1" VORLA_STRESS_SECONDS=30 ctest --test-dir "$tsan_dir" --output-on-failure -j"$jobs" \
  -R '^(Parameters|SavedState|HostAnswers|BlockProcessing|EditorThreads)'

# Every test again under AddressSanitizer and UndefinedBehaviorSanitizer: a damaged state or a
# typed text that reads a byte past its buffer fails here even where it happens not to crash.
# Ardour's tools and lilv's are Debian's own builds, which cannot load a library built with the
# sanitizer.
asan_dir=${build_dir}-asan
cmake -S "$root" -B "$asan_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLA_SANITIZE=ON -DVORLA_BUILD_BENCHMARKS=OFF
cmake --build "$asan_dir" -j"$jobs"
ctest --test-dir "$asan_dir" --output-on-failure -j"$jobs" -E '^(ArdourScanner|ArdourSession|LilvTools)[.]'

# Fuzzing: each target for a bounded time (scripts/fuzz.sh runs them as long as asked).
bash "$root/scripts/fuzz.sh" "${VORLA_FUZZ_SECONDS:-30}"

configure -DVORLA_BUILD_TESTS=ON -DVORLA_BUILD_BENCHMARKS=ON
cmake --build "$build_dir" -j"$jobs"
ctest --test-dir "$build_dir" --output-on-failure -j"$jobs"

# The package, from the build just tested, as a user receives it.
bash "$root/scripts/package.sh"
bash "$root/tests/package/check-package.sh" "$build_dir"/vorla_*.deb
