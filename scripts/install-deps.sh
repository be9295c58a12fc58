#!/usr/bin/env bash
# Installs the Debian packages Vorla needs: with no argument, what building it and running it need
# (scripts/run.sh); with --package, also what its Debian package needs (scripts/package.sh); with
# --tests, also what the tests, the benchmarks and the builds for other systems need
# (scripts/test.sh, scripts/release.sh). Does nothing when they are there.
# Idempotent and non-interactive; run as root (or through sudo).
# Usage: bash scripts/install-deps.sh [--package | --tests]
set -euo pipefail

# Building the bundles and the tools, and scripts/run.sh's demo: sox makes its signal and lv2info
# shows what an LV2 host sees.
run_packages=(
  build-essential cmake ccache pkg-config git patch libxsimd-dev
  juce-modules-source
  libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxinerama-dev
  libxrandr-dev libxcursor-dev libgl-dev libcurl4-openssl-dev libpng-dev libjpeg-dev
  fonts-dejavu-core libflac-dev libfftw3-dev
  sox lilv-utils
)

# The .deb: the tools' manual pages, and dpkg-shlibdeps for its dependencies.
package_packages=(help2man dpkg-dev)

test_packages=(
  # The suites, the sanitizers' and fuzzers' compiler, the benchmarks, the tests that drive a
  # window on a virtual display, the real hosts and validators, and the packages' check.
  clang libclang-rt-14-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth libxtst-dev ardour lv2-dev sordi lintian
  # The arm64 build: the cross compiler, qemu to run what it builds, and the arm64 libraries.
  g++-aarch64-linux-gnu qemu-user libstdc++6:arm64 libgtest-dev:arm64 libfftw3-dev:arm64
  libasound2-dev:arm64 libfreetype-dev:arm64 libpng-dev:arm64 libjpeg-dev:arm64 zlib1g-dev:arm64
  libflac-dev:arm64 libx11-dev:arm64 libxext-dev:arm64 libxtst-dev:arm64
  # The Windows build: MinGW-w64 in its POSIX thread model, its zlib, Wine to run what it builds,
  # zip for the download and NSIS for the setup program; libpng, libjpeg and FFTW are built from
  # Debian's source packages (scripts/windows-deps.sh).
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 zip nsis
)

case ${1:-} in
  "") packages=("${run_packages[@]}") tests=false ;;
  --package) packages=("${run_packages[@]}" "${package_packages[@]}") tests=false ;;
  --tests) packages=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") tests=true ;;
  *) echo "usage: $0 [--package | --tests]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

# scripts/windows-deps.sh fetches Debian's source packages: apt needs to know where they are, for
# the release this machine runs.
update=false
if $tests && ! apt-cache showsrc libpng1.6 2>/dev/null | grep -q '^Package:'; then
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  $SUDO tee /etc/apt/sources.list.d/vorla-debian-src.sources >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $codename-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  update=true
fi

# apt tries each file again itself; a whole call that still fails (a mirror that answers nothing for
# a while) is tried again twice, and a last failure names what could not be had.
apt_retrying() {
  local attempt
  for attempt in 1 2 3; do
    $SUDO apt-get -o Acquire::Retries=3 "$@" && return 0
    ((attempt == 3)) || { echo "packages: apt-get $1 failed; again in 10 s" >&2; sleep 10; }
  done
  return 1
}

if ((${#missing[@]})) || $update; then
  if $tests && ! dpkg --print-foreign-architectures | grep -qx arm64; then
    $SUDO dpkg --add-architecture arm64
  fi
  apt_retrying update -qq || {
    echo "packages: apt could not read the package indices of the sources in /etc/apt/sources.list and /etc/apt/sources.list.d/ (see above)" >&2
    exit 1
  }
fi
if ((${#missing[@]})); then
  apt_retrying install -y -qq --no-install-recommends "${missing[@]}" || {
    echo "packages: apt could not install: ${missing[*]}" >&2
    echo "packages: what it could not fetch, and from where, is above" >&2
    exit 1
  }
fi
