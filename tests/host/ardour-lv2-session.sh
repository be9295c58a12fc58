#!/usr/bin/env bash
# Runs ardour-lv2-session.lua in Ardour's headless session tool against the built Vorla.lv2.
set -euo pipefail

bundle=$1
tool=$(command -v ardour7-lua || true)
[ -n "$tool" ] || { echo "ardour7-lua not found: install the 'ardour' package" >&2; exit 1; }

export LV2_PATH=$(cd "$(dirname "$bundle")" && pwd)
# Ardour keeps its configuration and plug-in cache under HOME; keep them out of the user's.
export HOME=$(mktemp -d)
trap 'rm -rf "$HOME"' EXIT
export VORLA_SESSION_DIR=$HOME/session

output=$(timeout 180 "$tool" "$(dirname "$0")/ardour-lv2-session.lua" 2>&1 || true)
printf '%s\n' "$output" | grep -v '^\[WARNING\]'
grep -q '^VORLA-LV2-SESSION-OK$' <<<"$output" || { echo "FAIL: Ardour's session check did not complete" >&2; exit 1; }
