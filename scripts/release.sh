#!/usr/bin/env bash
# Builds every download into dist/, with a SHA256SUMS file: the Debian packages for amd64 and arm64,
# the Linux tarballs for x86-64 and aarch64, the Windows setup program and zip, and the VST3 bundle
# for both systems (zipped). The build folders are kept, so a second run rebuilds only what changed.
# --collect only gathers what the build folders already hold (the test command's last step).
# Usage: bash scripts/release.sh [--collect]
source "$(dirname "$0")/common.sh"

dist=$root/dist
arm_dir=${build_dir}-arm64

if [ "${1:-}" != --collect ]; then
  bash "$root/scripts/install-deps.sh" --tests
  bash "$root/scripts/windows-deps.sh" --fetch
  bash "$root/scripts/package.sh"
  bash "$root/scripts/package-tarball.sh" "$build_dir"
  bash "$root/scripts/arm64.sh" --no-tests
  bash "$root/scripts/package-windows.sh"
fi

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
artefacts=(
  "$build_dir/vorla_${version}_amd64.deb"
  "$arm_dir/vorla_${version}_arm64.deb"
  "$build_dir/vorla-$version-linux-x86_64.tar.xz"
  "$arm_dir/vorla-$version-linux-aarch64.tar.xz"
  "$build_dir/Vorla-$version-windows-x64-setup.exe"
  "$build_dir/Vorla-$version-windows-x64.zip"
)
for artefact in "${artefacts[@]}" "$build_dir/combined/Vorla.vst3"; do
  [ -e "$artefact" ] || { echo "release: $artefact was not built" >&2; exit 1; }
done

rm -rf "$dist"
mkdir -p "$dist"
cp "${artefacts[@]}" "$dist/"
combined=Vorla-$version-vst3-linux-windows-x64.zip
(cd "$build_dir/combined" && zip -qr -X "$dist/$combined" Vorla.vst3)
(cd "$dist" && sha256sum -- * >SHA256SUMS && sha256sum --quiet -c SHA256SUMS)
ls -l "$dist"
