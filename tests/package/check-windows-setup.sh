#!/usr/bin/env bash
# Checks the Windows setup program under Wine, in a Wine prefix of its own made for the check: a
# silent install puts the zip's module, presets and licences where they belong and registers its
# uninstaller with name, version, publisher and size; the installed module passes the SDK-level
# host tests; a second install over the first works; the uninstaller removes every file, folder and
# key the setup made, and keeps a preset the user saved beside the factory ones.
# Usage: bash tests/package/check-windows-setup.sh Vorla-VERSION-windows-x64-setup.exe ZIP WINDOWS_BUILD_DIR
set -euo pipefail

setup=$(realpath "$1")
zip=$(realpath "$2")
win_build=$(realpath "$3")
scratch=$(mktemp -d)
fail() { echo "setup: $*" >&2; exit 1; }

export WINEPREFIX=$scratch/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine64=$(command -v /usr/lib/wine/wine64 wine64 | head -n 1)
wineserver=$(dirname "$wine64")/wineserver
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
wine() { "$wine64" "$@"; local status=$?; "$wineserver" -w; return $status; }

wine wineboot --init >/dev/null 2>&1
c=$WINEPREFIX/drive_c
files() { (cd "$c" && find . -path './users/*/Temp' -prune -o -path './windows' -prune -o -print | sort); }
vorla_keys() { grep -ih 'vorla' "$WINEPREFIX"/system.reg "$WINEPREFIX"/user.reg || true; }
before=$(files)

wine "$setup" /S || fail "the silent install failed"
version=$(basename "$zip" | sed -n 's/^Vorla-\(.*\)-windows-x64[.]zip$/\1/p')
unzip -q "$zip" -d "$scratch/zip"
from=$scratch/zip/Vorla-$version-windows-x64

# Each file of the zip's, where a user would copy it, byte for byte.
bundle="$c/Program Files/Common Files/VST3/Vorla.vst3"
presets="$c/ProgramData/VST3 Presets/drex/Vorla"
licences="$c/Program Files/drex/Vorla/Licences"
diff -r "$from/Vorla.vst3" "$bundle" >/dev/null || fail "the installed Vorla.vst3 is not the zip's"
diff -r "$from/VST3 Presets/drex/Vorla" "$presets" >/dev/null || fail "the installed presets are not the zip's"
diff -r "$from/Licences" "$licences" >/dev/null || fail "the installed licences are not the zip's"
[ -f "$c/Program Files/drex/Vorla/uninstall.exe" ] || fail "no uninstaller"

# "Apps and features": the uninstaller's entry in the 64-bit registry.
entry=$(sed -n '/^\[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Vorla\]/,/^$/p' "$WINEPREFIX/system.reg")
for value in '"DisplayName"="Vorla"' "\"DisplayVersion\"=\"$version\"" '"Publisher"="drex"' \
             '"UninstallString"="\"C:\\Program Files\\drex\\Vorla\\uninstall.exe\""' '"EstimatedSize"=dword:'; do
  grep -qF "$value" <<<"$entry" || fail "the uninstall entry lacks $value: $entry"
done
size_kb=$((16#$(sed -n 's/^"EstimatedSize"=dword://p' <<<"$entry")))
actual_kb=$(du -sk --apparent-size "$bundle" "$presets" "$licences" | awk '{ kb += $1 } END { print kb }')
((size_kb >= actual_kb * 9 / 10 && size_kb <= actual_kb * 11 / 10)) ||
  fail "the entry says $size_kb KB, the installed files take $actual_kb KB"

# The installed module, loaded by the Windows host tests.
VORLA_TEST_PLUGIN_BINARY='C:\Program Files\Common Files\VST3\Vorla.vst3\Contents\x86_64-win\Vorla.vst3' \
  wine "$win_build/tests/host/vst3_factory_tests.exe" --gtest_brief=1 --gtest_filter='Vst3Factory.*' \
  >"$scratch/host.log" 2>&1 || fail "the installed module fails the host tests: $(tail -n 30 "$scratch/host.log")"

# Again, over the installed copy; a preset of the user's own beside the factory ones.
echo mine >"$presets/Mine.vstpreset"
wine "$setup" /S || fail "installing over an installed copy failed"
diff -r "$from/Vorla.vst3" "$bundle" >/dev/null || fail "after a second install, Vorla.vst3 is not the zip's"
[ -f "$presets/Mine.vstpreset" ] || fail "a second install removed the user's preset"
[ "$(grep -c '^\[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Vorla\]' "$WINEPREFIX/system.reg")" = 1 ] ||
  fail "a second install left more than one uninstall entry"

# The uninstaller as "Apps and features" runs it, then a restart, which removes the copy of itself
# it runs from (NSIS's uninstallers leave an empty folder of that copy's in the Temp folder).
wine 'C:\Program Files\drex\Vorla\uninstall.exe' /S || fail "the uninstaller failed"
wine wineboot --restart >/dev/null 2>&1
[ -f "$presets/Mine.vstpreset" ] || fail "the uninstaller removed the user's preset"
rm "$presets/Mine.vstpreset"
rmdir "$presets" "$c/ProgramData/VST3 Presets/drex" "$c/ProgramData/VST3 Presets"
[ "$(files)" = "$before" ] || fail "the uninstaller left $(diff <(echo "$before") <(files) | sed -n 's/^> //p' | head -n 5 | tr '\n' ' ')"
[ -z "$(vorla_keys)" ] || fail "the uninstaller left registry keys: $(vorla_keys)"
[ -z "$(find "$c/users" -path '*/Temp/*' -type f)" ] || fail "files left in Temp: $(find "$c/users" -path '*/Temp/*' -type f)"

echo "setup: installs silently where hosts look, registers its uninstaller, loads in the host tests, installs over itself; the uninstaller removes all of it but the user's own preset"
