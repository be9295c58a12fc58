#!/usr/bin/env bash
# Runs Ardour's stand-alone VST3 scanner on a bundle and checks what it reports.
# The scanner always exits 0, so its output is what counts.
set -euo pipefail

bundle=$1
scanner=$(dpkg -L ardour 2>/dev/null | grep -m1 '/ardour-vst3-scanner$' || true)

if [ -z "$scanner" ]; then
  echo "ardour-vst3-scanner not found: install the 'ardour' package" >&2
  exit 1
fi

# The scanner writes a cache file; keep it out of the user's home.
export HOME=$(mktemp -d)
trap 'rm -rf "$HOME"' EXIT

output=$(LD_LIBRARY_PATH="$(dirname "$scanner")" timeout 120 "$scanner" -v -f "$bundle" 2>&1)
printf '%s\n' "$output"

fail() { echo "FAIL: $*" >&2; exit 1; }

grep -q '\[ERROR\]' <<<"$output" && fail "the scanner reported an error"
[ "$(grep -c '^\[Info\]: Found Plugin:' <<<"$output")" -eq 1 ] || fail "expected exactly one plug-in"
grep -q '^\[Info\]: Found Plugin: Vorla$' <<<"$output" || fail "the plug-in is not named Vorla"
grep -q 'name="Vorla" vendor="drex" category="EQ"' <<<"$output" || fail "name, vendor or category differ"
echo "ardour-vst3-scanner: Vorla from drex, no errors"
