#!/usr/bin/env bash
# Redraws the artwork into a scratch folder and compares it byte for byte with Resources/.
set -euo pipefail

generator=$1
resources=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$generator" "$scratch" >/dev/null
status=0

for committed in "$resources"/*.png; do
  name=$(basename "$committed")
  if ! cmp -s "$committed" "$scratch/$name"; then
    echo "differs from the generator's output: $name (regenerate with the vorla-artwork-resources target)"
    status=1
  fi
done

[ "$(ls "$scratch"/*.png | wc -l)" -eq "$(ls "$resources"/*.png | wc -l)" ] || { echo "the generator draws a different set of images"; status=1; }
exit $status
