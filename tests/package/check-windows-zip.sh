#!/usr/bin/env bash
# The Windows download as a user unpacks it: the bundle's module with the entry points Windows
# hosts call and no DLL but Windows' own, every factory preset, the licence texts and the text
# that says where they go; and the bundle for both systems beside it.
# Usage: bash tests/package/check-windows-zip.sh build/Vorla-VERSION-windows-x64.zip [COMBINED_BUNDLE]
set -euo pipefail

zip=$(realpath "$1")
combined=${2:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check-windows-zip: $*" >&2; exit 1; }

(cd "$scratch" && unzip -q "$zip")
top=$scratch/$(basename "$zip" .zip)
[ -d "$top" ] || fail "the zip does not unpack into $(basename "$zip" .zip)/"

module=$top/Vorla.vst3/Contents/x86_64-win/Vorla.vst3
[ -f "$module" ] || fail "no module at Vorla.vst3/Contents/x86_64-win/Vorla.vst3"
headers=$(x86_64-w64-mingw32-objdump -p "$module")
for entry in GetPluginFactory InitDll ExitDll; do
  grep -Eq "[[:space:]]$entry\$" <<<"$headers" || fail "the module does not export $entry"
done
# What every Windows has: a DLL of MinGW's runtime or any library would not be there.
system_dlls="advapi32 comdlg32 dxgi gdi32 imm32 kernel32 msvcrt ole32 oleaut32 shell32 shlwapi user32 version wininet winmm ws2_32 wsock32"
for dll in $(awk '/DLL Name:/ { print tolower($3) }' <<<"$headers" | sed 's/\.dll$//' | sort -u); do
  grep -qw "$dll" <<<"$system_dlls" || fail "the module needs $dll.dll, which Windows does not have"
done
if x86_64-w64-mingw32-objdump -h "$module" | grep -q '\.debug_'; then
  fail "the module carries debug sections"
fi

presets=$(find "$top/VST3 Presets/drex/Vorla" -name '*.vstpreset' | wc -l)
[ "$presets" -gt 0 ] || fail "no factory presets under VST3 Presets/drex/Vorla"
for text in README.txt Licences/Vorla.txt Licences/GPL-3.txt Licences/GPL-2.txt Licences/libpng1.6.txt \
            Licences/libjpeg-turbo.txt Licences/fftw3.txt Licences/zlib.txt Licences/mingw-w64.txt \
            Licences/gcc-runtime.txt; do
  [ -s "$top/$text" ] || fail "no $text"
done
grep -q 'Common Files\\VST3' "$top/README.txt" || fail "README.txt does not say where the bundle goes"

if [ -n "$combined" ]; then
  [ -f "$combined/Contents/x86_64-linux/Vorla.so" ] || fail "the combined bundle has no Linux module"
  cmp -s "$combined/Contents/x86_64-win/Vorla.vst3" "$module" || fail "the combined bundle's Windows module is not the zip's"
fi

echo "check-windows-zip: $(basename "$zip"): the module, $presets presets, the licences and README.txt"
