# Shared set-up for the project's scripts: configure once, build with ccache across checkouts.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${VORLA_BUILD_DIR:-$root/build}
jobs=${VORLA_JOBS:-2}

# Lets ccache reuse objects from another clone of the project at a different path.
export CCACHE_BASEDIR=$root
export CCACHE_NOHASHDIR=true
# juce_core expands __DATE__ and __TIME__ (for a function nothing here calls), which would make
# ccache compile it again in every tree on every run. The JUCE test programs' precompiled headers
# are made during the build, just before the files that use them (ccache's own conditions for
# caching what uses one).
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}time_macros,pch_defines,include_file_mtime,include_file_ctime
# The same date in every tree (the last commit's), so that juce_core's expansion of it is the same
# word for word in the plug-in's JUCE and the tools', and ccache compiles it once for both.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 0)}

configure() {
  cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release "$@"
}

# The Windows tree, configured one way for its tests (scripts/windows.sh) and for the downloads
# (scripts/package-windows.sh), so that the zip and the setup program carry the module the tests
# ran, whichever script configured it first. Without link-time optimisation, as the arm64 tree: the
# test programs would each generate JUCE again.
configure_windows() {
  cmake -S "$root" -B "${build_dir}-windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/x86_64-w64-mingw32.cmake" \
    -DVORLA_WINDOWS_DEPS="${build_dir}-windows-deps" -DVORLA_VST3_PRESETS_DIR="$build_dir/vst3-presets" \
    -DCMAKE_BUILD_TYPE=Release -DVORLA_BUILD_TESTS=ON -DVORLA_BUILD_BENCHMARKS=OFF -DVORLA_LTO=OFF >/dev/null
}
