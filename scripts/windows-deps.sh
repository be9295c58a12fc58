#!/usr/bin/env bash
# Builds, for 64-bit Windows with Debian's MinGW-w64, the libraries Debian ships for Linux only
# that Vorla links: libpng and libjpeg (JUCE decodes the panel's images with them) and FFTW in
# single precision (the analyser); links Debian's xsimd headers beside them. Each comes from Debian's
# own source package, which `--fetch` downloads (scripts/fetch-sources.sh: the newest version that
# can be had) into PREFIX-sources; the build reads only that folder, and installs static libraries
# into the prefix given (default build-windows-deps/), which
# cmake/toolchains/x86_64-w64-mingw32.cmake reads as VORLA_WINDOWS_DEPS. A prefix whose stamp names
# the versions fetched is left alone.
# Usage: bash scripts/windows-deps.sh --fetch [PREFIX]   (the network: the test command's packages step)
#        bash scripts/windows-deps.sh [PREFIX]           (fetches first only when nothing was fetched)
source "$(dirname "$0")/common.sh"

fetch_only=false
if [ "${1:-}" = --fetch ]; then
  fetch_only=true
  shift
fi
prefix=$(realpath -m "${1:-${build_dir}-windows-deps}")
sources=$prefix-sources
packages=(libpng1.6 libjpeg-turbo fftw3)

if $fetch_only || [ ! -f "$sources/versions" ]; then
  bash "$root/scripts/fetch-sources.sh" "$sources" "${packages[@]}"
fi
$fetch_only && exit 0

# The versions fetched name the build: a Debian update builds them again, as does a change of what
# this script puts in the prefix (the first line).
versions=$'with licences\n'$(cat "$sources/versions")

# One build at a time: a second call (the test command starts one early) waits for the first.
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9

if [ -f "$prefix/versions" ] && [ "$(cat "$prefix/versions")" = "$versions" ]; then
  echo "windows-deps: $prefix is up to date"
  exit 0
fi

# Built again from nothing; a folder that holds something else is not this script's to empty.
if [ -d "$prefix" ] && [ -n "$(ls -A "$prefix")" ] && [ ! -f "$prefix/versions" ]; then
  echo "windows-deps: $prefix holds files this script did not finish or did not put there; empty it or give another folder" >&2
  exit 1
fi

# From here the prefix is this script's: a build that stops before its stamp leaves nothing behind,
# so the next call starts afresh.
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -f "$prefix/versions" ] || rm -rf "$prefix"' EXIT
rm -rf "$prefix"
mkdir -p "$prefix"
# Unpacked as Debian does, each file checked against the .dsc once more (apt checked the .dsc
# against the signed index; the uploader's own signature, which needs Debian's keyring, is only
# reported, so its report is shown only when unpacking fails).
while read -r package version; do
  dpkg-source -q -x "$sources/${package}_${version#*:}.dsc" "$work/$package" >"$work/unpack.log" 2>&1 ||
    { cat "$work/unpack.log" >&2; exit 1; }
done <"$sources/versions"

toolchain=$root/cmake/toolchains/x86_64-w64-mingw32.cmake
cmake_build() { # source folder, options...
  local source=$1
  shift
  cmake -S "$source" -B "$work/build-$(basename "$source")" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DVORLA_WINDOWS_DEPS="$prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >/dev/null
  cmake --build "$work/build-$(basename "$source")" -j"$jobs" >/dev/null
  cmake --install "$work/build-$(basename "$source")" >/dev/null
}

# libjpeg-turbo's SIMD code needs nasm; JUCE decodes a handful of small images with it.
cmake_build "$work/libjpeg-turbo" -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
# Debian's JUCE reads libjpeg's internal declarations too, which Debian installs with its headers.
cp "$work/libjpeg-turbo/jpegint.h" "$prefix/include/"
cmake_build "$work/libpng1.6" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF

# FFTW as Debian configures its single-precision library, static; MinGW has no aligned malloc
# FFTW recognises, so it uses its own.
mkdir -p "$work/build-fftw3"
(cd "$work/build-fftw3" &&
  "$work/fftw3/configure" -q --host=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix CFLAGS=-O3 \
    --prefix="$prefix" --enable-float --enable-threads --with-combined-threads --with-our-malloc \
    --enable-sse2 --disable-fortran --disable-doc --enable-static --disable-shared >/dev/null &&
  make -s -j"$jobs" >/dev/null && make -s install >/dev/null)

# Their licences, for what ships with them linked in.
mkdir -p "$prefix/share/licences"
for package in "${packages[@]}"; do
  cp "$work/$package/debian/copyright" "$prefix/share/licences/$package.txt"
done

# xsimd is headers only: Debian's, as on Linux.
ln -s /usr/include/xsimd "$prefix/include/xsimd"

echo "$versions" >"$prefix/versions"
echo "windows-deps: $(tail -n +2 <<<"$versions" | tr '\n' ' ')in $prefix"
