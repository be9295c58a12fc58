#!/usr/bin/env bash
# Installs what the build needs, builds everything and runs every test: first the processor's
# tests under ThreadSanitizer (audio, display and host threads meet there), then the bundle's
# SDK-level tests under AddressSanitizer, then the whole suite.
source "$(dirname "$0")/common.sh"

bash "$root/scripts/install-deps.sh"

tsan_dir=${build_dir}-tsan
cmake -S "$root" -B "$tsan_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLA_TSAN=ON -DVORLA_BUILD_BENCHMARKS=OFF
cmake --build "$tsan_dir" -j"$jobs" --target processor_tests editor_tests
TSAN_OPTIONS="halt_on_error=1" ctest --test-dir "$tsan_dir" --output-on-failure -j"$jobs" \
  -R '^(Parameters|SavedState|HostAnswers|BlockProcessing|EditorThreads)'

# The bundle under AddressSanitizer and UndefinedBehaviorSanitizer: a damaged saved state that
# reads a byte past its buffer fails here even where it happens not to crash.
asan_dir=${build_dir}-asan
cmake -S "$root" -B "$asan_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLA_SANITIZE=ON -DVORLA_BUILD_BENCHMARKS=OFF
cmake --build "$asan_dir" -j"$jobs" --target vst3_factory_tests
ctest --test-dir "$asan_dir" --output-on-failure -j"$jobs" -R '^(Vst3Factory|DamagedState)[.]'

configure -DVORLA_BUILD_TESTS=ON -DVORLA_BUILD_BENCHMARKS=ON
cmake --build "$build_dir" -j"$jobs"
ctest --test-dir "$build_dir" --output-on-failure -j"$jobs"
