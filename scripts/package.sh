#!/usr/bin/env bash
# Builds the Debian package: vorla_VERSION_ARCH.deb in the build folder, with Vorla.vst3 in
# /usr/lib/vst3, Vorla.lv2 in /usr/lib/lv2 and the tools in /usr/bin. Install it with
#   sudo apt install ./build/vorla_*.deb
# A build folder that already exists keeps its configuration; a new one builds no tests.
source "$(dirname "$0")/common.sh"

bash "$root/scripts/install-deps.sh" --package

if [ -f "$build_dir/CMakeCache.txt" ]; then
  configure
else
  configure -DVORLA_BUILD_TESTS=OFF -DVORLA_BUILD_BENCHMARKS=OFF
fi
cmake --build "$build_dir" -j"$jobs"

rm -f "$build_dir"/vorla_*.deb
(cd "$build_dir" && cpack -G DEB)
ls "$build_dir"/vorla_*.deb
