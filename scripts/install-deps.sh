#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent and non-interactive; run as root (or through sudo).
set -euo pipefail

packages=(
  build-essential cmake ccache pkg-config git patch clang libclang-rt-14-dev libxsimd-dev
  juce-modules-source
  libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxinerama-dev
  libxrandr-dev libxcursor-dev libgl-dev libcurl4-openssl-dev
  fonts-dejavu-core
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth libxtst-dev libflac-dev libfftw3-dev sox
  ardour lilv-utils lv2-dev sordi lintian help2man
  # The arm64 build: the cross compiler, qemu to run what it builds, and the arm64 libraries.
  g++-aarch64-linux-gnu qemu-user libstdc++6:arm64 libgtest-dev:arm64 libfftw3-dev:arm64
  libasound2-dev:arm64 libfreetype-dev:arm64 libpng-dev:arm64 libjpeg-dev:arm64 zlib1g-dev:arm64
  libflac-dev:arm64 libx11-dev:arm64 libxext-dev:arm64 libxtst-dev:arm64
  # The Windows build: MinGW-w64 in its POSIX thread model, its zlib, Wine to run what it builds
  # and zip for the download; libpng, libjpeg and FFTW are built from Debian's source packages.
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 zip dpkg-dev
)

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
if ! apt-cache showsrc libpng1.6 2>/dev/null | grep -q '^Package:'; then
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
  dpkg --print-foreign-architectures | grep -qx arm64 || $SUDO dpkg --add-architecture arm64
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
