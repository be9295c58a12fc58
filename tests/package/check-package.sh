#!/usr/bin/env bash
# Checks a built vorla_*.deb as a user receives it: unpacked into a scratch folder, its tools and
# bundles must run from there and agree on one version; its dependencies must be computed from
# the binaries; lintian must find no error.
# Usage: bash tests/package/check-package.sh path/to/vorla_VERSION_ARCH.deb
set -euo pipefail

deb=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
expect() { grep -qF -- "$2" <<<"$1" || fail "expected '$2' in $3:
$1"; }

version=$(dpkg-deb -f "$deb" Version)
[ "$(dpkg-deb -f "$deb" Package)" = vorla ] || fail "the package is not named vorla"
architecture=$(dpkg-deb -f "$deb" Architecture)
echo "vorla $version $architecture"

# The bundle's folder for this processor; a package for another processor's runs under qemu-user.
cpu=$(dpkg-architecture -a "$architecture" -q DEB_HOST_GNU_CPU 2>/dev/null)
run=()
[ "$architecture" = "$(dpkg --print-architecture)" ] || run=("qemu-$cpu" -L /)
module=Contents/$cpu-linux/Vorla.so

# What goes where: hosts scan /usr/lib/vst3 and /usr/lib/lv2.
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for path in ./usr/lib/vst3/Vorla.vst3/$module ./usr/lib/lv2/Vorla.lv2/manifest.ttl \
            ./usr/lib/lv2/Vorla.lv2/dsp.ttl ./usr/lib/lv2/Vorla.lv2/libVorla.so ./usr/bin/vorla-render \
            ./usr/bin/vorla-hostinfo ./usr/share/doc/vorla/copyright ./usr/share/doc/vorla/changelog.gz; do
  grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done

# Dependencies computed by dpkg-shlibdeps carry version bounds taken from the libraries' symbols.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
for library in libc6 libstdc++6 libfreetype6 libpng16-16 libflac12 libx11-6; do
  grep -qxF "$library" <<<"$names" || fail "Depends lacks $library"
done
grep -qE 'libc6 \(>= [0-9.]+\)' <<<"$depends" || fail "libc6 has no computed version bound"

dpkg-deb -x "$deb" "$scratch/root"
usr=$scratch/root/usr

# One version: the package's, the tools', and what a host reads from each bundle.
[ "$("${run[@]}" "$usr/bin/vorla-render" --version)" = "vorla-render $version" ] || fail "vorla-render --version differs"
[ "$("${run[@]}" "$usr/bin/vorla-hostinfo" --version)" = "vorla-hostinfo $version" ] || fail "vorla-hostinfo --version differs"

info=$("${run[@]}" "$usr/bin/vorla-hostinfo" "$usr/lib/vst3/Vorla.vst3")
printf '%s\n' "$info"
expect "$info" "Name:        Vorla" "the unpacked bundle's host info"
expect "$info" "Vendor:      drex" "the unpacked bundle's host info"
expect "$info" "Version:     $version" "the unpacked bundle's host info"
expect "$info" "Category:    EQ" "the unpacked bundle's host info"

expect "$(cat "$usr/lib/lv2/Vorla.lv2/dsp.ttl")" "doap:revision \"$version\"" "the LV2 bundle's description"

# The factory presets: VST3's in the shared preset folder, each one the tool lists; LV2's in the bundle.
while IFS= read -r name; do
  [ -s "$usr/share/vst3/presets/drex/Vorla/$name.vstpreset" ] || fail "the package lacks the VST3 preset '$name'"
  expect "$(cat "$usr/lib/lv2/Vorla.lv2/presets.ttl")" "rdfs:label \"$name\"" "the LV2 bundle's presets"
done < <("${run[@]}" "$usr/bin/vorla-render" --list-presets)
lv2=$(LV2_PATH=$usr/lib/lv2 lv2info urn:drex:vorla)
expect "$lv2" "Name:              Vorla" "lv2info on the unpacked bundle"
expect "$lv2" "Author:            drex" "lv2info on the unpacked bundle"

# The installed vorla-render finds the bundle installed beside it (PREFIX/lib/vst3), not the
# build tree's or the user's: the dynamic loader names the module it opens.
sox -V1 -n -r 48000 -c 2 -b 24 "$scratch/in.wav" synth 0.2 sine 1000 vol 0.5
# It is started through PATH from another folder, as a user starts it (under qemu, by its path).
render=vorla-render
[ ${#run[@]} -eq 0 ] || render=$usr/bin/vorla-render
loaded=$(cd "$scratch" && HOME=$scratch PATH=$usr/bin:$PATH LD_DEBUG=files "${run[@]}" "$render" in.wav out.wav \
           --set Band_LoMid=on --set Freq_LoMid=1k --set Gain_LoMid=-6 2>&1 | grep -o 'file=[^ ]*Vorla\.so' | sort -u)
[ "$loaded" = "file=$usr/lib/vst3/Vorla.vst3/$module" ] \
  || fail "the unpacked vorla-render loaded '${loaded:-nothing}', not the bundle beside it"
[ -s "$scratch/out.wav" ] || fail "the unpacked vorla-render wrote nothing"

# lintian exits non-zero on any error; its warnings are printed.
lintian --fail-on error --allow-root "$deb"
echo "package: the tools and both bundles run from the unpacked package, version $version; lintian finds no error"
