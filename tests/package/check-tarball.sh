#!/usr/bin/env bash
# Checks a Linux tarball as a user of another distribution receives it. Every binary in it needs
# only the libraries its requirements.txt lists and no newer glibc or C++ library than Debian 12's.
# For this machine's processor, also: install.sh into an empty home folder, where lilv finds the LV2
# plug-in, the installed VST3 module passes the SDK-level host tests and vorla-render renders as the
# build's does; installing again works; --uninstall leaves the home folder as it was; the same for
# a system install under a prefix.
# Usage: bash tests/package/check-tarball.sh vorla-VERSION-linux-ARCH.tar.xz [BUILD_DIR]
set -euo pipefail

tarball=$(realpath "$1")
build=$(realpath "${2:-$(dirname "$tarball")}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "tarball: $*" >&2; exit 1; }

tar -C "$scratch" -xJf "$tarball"
name=$(basename "$tarball" .tar.xz)
dir=$scratch/$name
[ -d "$dir" ] || fail "$tarball does not unpack into $name/"
for path in install.sh README.txt requirements.txt glibc-version Vorla.vst3 Vorla.lv2/manifest.ttl \
            bin/vorla-render bin/vorla-hostinfo man/vorla-render.1.gz licences/copyright licences/GPL-3; do
  [ -e "$dir/$path" ] || fail "no $path in the tarball"
done
ls "$dir"/presets/*.vstpreset >/dev/null 2>&1 || fail "no factory presets in the tarball"

# What each binary links, against the list the README and install.sh name.
allowed=$(awk '!/^#/ && NF { print $1 }' "$dir/requirements.txt")
binaries=("$dir"/Vorla.vst3/Contents/*/Vorla.so "$dir"/Vorla.lv2/*.so "$dir"/bin/*)
for binary in "${binaries[@]}"; do
  while read -r library; do
    grep -qxF "$library" <<<"$allowed" || fail "${binary#"$dir"/} needs $library, which requirements.txt does not list"
  done < <(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
done
newest() { readelf -V --wide "${binaries[@]}" | grep -o "$1_[0-9.]*" | sed "s/$1_//" | sort -uV | tail -n 1; }
not_after() { [ "$(printf '%s\n%s\n' "$1" "$2" | sort -V | tail -n 1)" = "$2" ]; }
glibc=$(newest GLIBC)
glibcxx=$(newest GLIBCXX)
not_after "$glibc" 2.36 || fail "the binaries need glibc $glibc, newer than Debian 12's 2.36"
not_after "$glibcxx" 3.4.30 || fail "the binaries need the C++ library's GLIBCXX_$glibcxx, newer than GCC 12's"
[ "$(cat "$dir/glibc-version")" = "$glibc" ] || fail "glibc-version says $(cat "$dir/glibc-version"), the binaries need $glibc"
echo "tarball: every binary needs only the listed libraries, glibc $glibc and GLIBCXX_$glibcxx at most"

module=$(basename "$(dirname "$(ls "$dir"/Vorla.vst3/Contents/*/Vorla.so)")")
if [ "$module" != "$(uname -m)-linux" ]; then
  echo "tarball: $module binaries, not run on this $(uname -m) machine"
  exit 0
fi

# A home folder of its own, with nothing in it; every tool sees only what it brings.
home=$scratch/home
mkdir -p "$home"
listing() { (cd "$1" && find . | sort); }
before=$(listing "$home")
HOME=$home "$dir/install.sh" >"$scratch/install.log" || fail "install.sh failed: $(cat "$scratch/install.log")"
HOME=$home "$dir/install.sh" >"$scratch/install.log" || fail "install.sh over an installed copy failed: $(cat "$scratch/install.log")"

plugins=$(LV2_PATH=$home/.lv2 lv2ls)
grep -qx urn:drex:vorla <<<"$plugins" || fail "lv2ls does not find urn:drex:vorla in ~/.lv2: $plugins"
description=$(LV2_PATH=$home/.lv2 lv2info urn:drex:vorla)
grep -q "Bundle: *file://$home/.lv2/Vorla.lv2/" <<<"$description" || fail "lv2info does not describe the installed Vorla: $description"

installed_module=$home/.vst3/Vorla.vst3/Contents/$module/Vorla.so
VORLA_TEST_PLUGIN_BINARY=$installed_module "$build/tests/host/vst3_factory_tests" --gtest_brief=1 \
  --gtest_filter='Vst3Factory.*' >"$scratch/host.log" 2>&1 ||
  fail "the installed VST3 module fails the host tests: $(tail -n 30 "$scratch/host.log")"
[ "$(ls "$home"/.vst3/presets/drex/Vorla/*.vstpreset | wc -l)" = "$(ls "$dir"/presets/*.vstpreset | wc -l)" ] ||
  fail "not every factory preset is in ~/.vst3/presets/drex/Vorla"

# The installed vorla-render, on the installed bundle, gives the samples the build's gives.
sox -V1 -n -r 48000 -c 2 "$scratch/in.wav" synth 0.5 pinknoise vol 0.3
setting=(--set Band_LoMid=on --set Gain_LoMid=-6 --set Band_HP=on --set Freq_HP=120)
HOME=$home "$home/.local/bin/vorla-render" "$scratch/in.wav" "$scratch/installed.wav" "${setting[@]}" \
  --plugin "$home/.vst3/Vorla.vst3" >/dev/null || fail "the installed vorla-render failed"
"$build/tools/vorla-render" "$scratch/in.wav" "$scratch/built.wav" "${setting[@]}" >/dev/null || fail "the build's vorla-render failed"
cmp -s "$scratch/installed.wav" "$scratch/built.wav" || fail "the installed vorla-render renders other samples than the build's"
zcat "$home/.local/share/man/man1/vorla-render.1.gz" | grep -q '^\.TH' || fail "the installed manual page is no manual page"

# A preset of the user's own stays, and so does its folder; everything else goes.
echo "mine" >"$home/.vst3/presets/drex/Vorla/Mine.vstpreset"
HOME=$home "$dir/install.sh" --uninstall >/dev/null || fail "install.sh --uninstall failed"
[ -f "$home/.vst3/presets/drex/Vorla/Mine.vstpreset" ] || fail "--uninstall removed a preset the user saved"
rm "$home/.vst3/presets/drex/Vorla/Mine.vstpreset"
(cd "$home" && rmdir -p .vst3/presets/drex/Vorla)
[ "$(listing "$home")" = "$before" ] || fail "--uninstall left $(diff <(echo "$before") <(listing "$home") | sed -n 's/^> //p' | head -n 5 | tr '\n' ' ')"

# For everyone, under a prefix that already holds another program's files, which stay.
prefix=$scratch/usr-local
mkdir -p "$prefix/bin" "$prefix/lib/lv2/other.lv2"
touch "$prefix/bin/other" "$prefix/lib/lv2/other.lv2/manifest.ttl"
before=$(listing "$prefix")
"$dir/install.sh" --system --prefix "$prefix" >/dev/null || fail "install.sh --system failed"
for path in lib/vst3/Vorla.vst3/Contents/$module/Vorla.so lib/lv2/Vorla.lv2/manifest.ttl bin/vorla-render \
            share/vst3/presets/drex/Vorla share/man/man1/vorla-render.1.gz share/doc/vorla/copyright; do
  [ -e "$prefix/$path" ] || fail "a system install has no $path"
done
"$dir/install.sh" --uninstall --system --prefix "$prefix" >/dev/null || fail "install.sh --uninstall --system failed"
[ "$(listing "$prefix")" = "$before" ] || fail "--uninstall --system left $(diff <(echo "$before") <(listing "$prefix") | sed -n 's/^[<>] //p' | head -n 5 | tr '\n' ' ')"

# A system without a library Vorla needs is told which, before anything is copied.
mkdir -p "$scratch/lacking"
sed 's/^libfftw3f[.]so[.]3 /libvorla-absent.so.1 /' "$dir/requirements.txt" >"$scratch/requirements.txt"
cp -r "$dir" "$scratch/lacking/" && cp "$scratch/requirements.txt" "$scratch/lacking/$name/requirements.txt"
empty_home=$scratch/empty-home
mkdir -p "$empty_home"
if HOME=$empty_home "$scratch/lacking/$name/install.sh" >"$scratch/lacking.log" 2>&1; then
  fail "install.sh installed on a system that lacks a required library"
fi
grep -q "libvorla-absent.so.1" "$scratch/lacking.log" || fail "install.sh does not name the missing library: $(cat "$scratch/lacking.log")"
[ -z "$(ls -A "$empty_home")" ] || fail "install.sh copied files although a library was missing"

echo "tarball: installs for the user and the system, loads in lilv and the VST3 host tests, renders as the build does, uninstalls to what was there"
