#!/usr/bin/env bash
# Installs what the build needs, builds everything and runs every test.
source "$(dirname "$0")/common.sh"

bash "$root/scripts/install-deps.sh"
configure -DVORLA_BUILD_TESTS=ON -DVORLA_BUILD_BENCHMARKS=ON
cmake --build "$build_dir" -j"$jobs"
ctest --test-dir "$build_dir" --output-on-failure -j"$jobs"
