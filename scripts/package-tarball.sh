#!/usr/bin/env bash
# The download for any glibc-based Linux: vorla-VERSION-linux-ARCH.tar.xz in the build folder given
# (default build/; build-arm64/ makes the aarch64 one), from what that folder built: the bundles,
# the factory presets, vorla-render and vorla-hostinfo with their manual pages, the licences, the
# list of libraries the binaries need, and install.sh (cmake/packaging/linux-install.sh), which
# installs for the user or the system and removes exactly what it installed.
# Usage: bash scripts/package-tarball.sh [BUILD_DIR]
source "$(dirname "$0")/common.sh"

tree=$(realpath "${1:-$build_dir}")
[ -f "$tree/CMakeCache.txt" ] || { echo "tarball: $tree is no build folder: build it first" >&2; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$tree/CMakeCache.txt")

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# The files the .deb holds, stripped as it strips them.
DESTDIR=$stage/root cmake --install "$tree" --prefix /usr --strip --component plugins >/dev/null
usr=$stage/root/usr

case $(readelf -h "$usr/bin/vorla-render" | sed -n 's/^ *Machine: *//p') in
  *X86-64*) arch=x86_64 ;;
  AArch64) arch=aarch64 ;;
  *) echo "tarball: vorla-render is built for a processor this script does not name" >&2; exit 1 ;;
esac
name=vorla-$version-linux-$arch
dir=$stage/$name
mkdir -p "$dir"/{bin,man,presets,licences}

cp -r "$usr/lib/vst3/Vorla.vst3" "$usr/lib/lv2/Vorla.lv2" "$dir/"
cp "$usr"/bin/vorla-* "$dir/bin/"
cp "$usr"/share/man/man1/*.1.gz "$dir/man/"
cp "$usr"/share/vst3/presets/drex/Vorla/*.vstpreset "$dir/presets/"
cp "$root/cmake/packaging/copyright" "$dir/licences/copyright"
cp /usr/share/common-licenses/GPL-3 "$dir/licences/GPL-3"
cp "$root/cmake/packaging/linux-install.sh" "$dir/install.sh"
chmod 755 "$dir/install.sh"
# The list, with the dynamic loader of this processor's only.
case $arch in
  x86_64) grep -v '(aarch64)$' "$root/cmake/packaging/linux-requirements.txt" >"$dir/requirements.txt" ;;
  aarch64) grep -v '(x86-64)$' "$root/cmake/packaging/linux-requirements.txt" >"$dir/requirements.txt" ;;
esac

# The newest glibc symbol version any binary asks for: the oldest glibc it starts on.
modules=("$dir"/Vorla.vst3/Contents/*/Vorla.so "$dir"/Vorla.lv2/*.so "$dir"/bin/*)
readelf -V --wide "${modules[@]}" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -V | tail -n 1 >"$dir/glibc-version"

cat >"$dir/README.txt" <<EOF
Vorla $version for Linux on $arch: a parametric equaliser, as VST3 and LV2 plug-ins.

Install for yourself (~/.vst3, ~/.lv2, ~/.local/bin):    ./install.sh
Install for everyone (/usr/local):                       sudo ./install.sh --system
Remove what install.sh installed:                        ./install.sh --uninstall   (sudo ... --system)
Check only whether this system has what Vorla needs:    ./install.sh --check

Needs glibc $(cat "$dir/glibc-version") or later and the libraries in requirements.txt (install.sh
checks for them first): GCC 12's C++ library, FreeType, libpng 1.6, libjpeg-turbo, zlib, FFTW 3
(single precision), libFLAC 1.4, and for the editor the X11 libraries. Then let your host scan for plug-ins
again: Vorla, from drex, is an equaliser effect.

Vorla is free software under the GNU General Public License, version 3 or later; the folder
licences holds its terms and those of what it is built on.
EOF

rm -f "$tree/$name.tar.xz"
tar -C "$stage" --owner=0 --group=0 --numeric-owner --sort=name --mtime="@$SOURCE_DATE_EPOCH" \
  -cJf "$tree/$name.tar.xz" "$name"
ls -l "$tree/$name.tar.xz"
