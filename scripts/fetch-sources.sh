#!/usr/bin/env bash
# Downloads Debian source packages into DEST, each as its .dsc and the files it names, checked by
# apt against the signed source index: for each package, the newest version apt knows that can be
# had, then the next newest, and so on (an update can be in the index before its files are on the
# mirror). DEST is emptied first, so that every run fetches as a new machine does, and ends with
# DEST/versions: one "package version" line for each, the versions actually taken.
# Usage: bash scripts/fetch-sources.sh DEST PACKAGE...
# VORLA_FETCH_RETRY_SECONDS (default 5): the wait before a fetch that failed for a moment is tried
# again; it is tried three times in all.
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: $0 DEST PACKAGE..." >&2; exit 2; }
dest=$(realpath -m "$1")
shift
retry_seconds=${VORLA_FETCH_RETRY_SECONDS:-5}
attempts=3

# The versions of one source package apt knows, newest first.
versions_of() {
  local package=$1 version sorted=() i
  while read -r version; do
    # Insertion by Debian's own ordering (epochs, tildes): a handful of versions at most.
    for ((i = 0; i < ${#sorted[@]}; i++)); do
      dpkg --compare-versions "$version" gt "${sorted[i]}" && break
    done
    sorted=("${sorted[@]:0:i}" "$version" "${sorted[@]:i}")
  done < <(apt-cache showsrc "$package" 2>/dev/null |
    awk -v want="$package" '/^Package:/ { p = $2 } /^Version:/ && p == want { print $2 }' | sort -u)
  ((${#sorted[@]} == 0)) || printf '%s\n' "${sorted[@]}"
}

# Whether apt's output says the files are not there or not what the index says; anything else
# (a refused or dropped connection, a time-out, a server error) may pass when tried again.
final_failure() {
  grep -Eq '(^|[^0-9])(404|410)([^0-9]|$)|Not Found|Hash Sum mismatch|Size mismatch|Unable to find a source package' <<<"$1"
}

rm -rf "$dest"
mkdir -p "$dest"
scratch=$(mktemp -d "$dest.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

taken=()
for package in "$@"; do
  mapfile -t versions < <(versions_of "$package")
  if ((${#versions[@]} == 0)); then
    echo "sources: apt knows no source package $package: add a deb-src entry for this Debian release (scripts/install-deps.sh does)" >&2
    exit 1
  fi
  took=""
  failures=() failed_versions=()
  for version in "${versions[@]}"; do
    for ((attempt = 1; attempt <= attempts; attempt++)); do
      rm -rf "$scratch/files"
      mkdir -p "$scratch/files"
      # apt drops its privileges to read and write here; a folder it may not enter only costs a
      # warning, so it is opened to it.
      chmod 755 "$scratch" "$scratch/files"
      if output=$(cd "$scratch/files" && apt-get source --download-only -q -o Acquire::Retries=2 "$package=$version" 2>&1); then
        mv "$scratch/files"/* "$dest/"
        took=$version
        break 2
      fi
      # apt's first error, without the address it resolved the mirror to.
      reason=$( (grep -E '^E:' <<<"$output" || tail -n 1 <<<"$output") | head -n 1 | sed 's/ *\[IP: [^]]*\]//')
      if final_failure "$output"; then
        break
      fi
      if ((attempt < attempts)); then
        echo "sources: $package $version failed ($reason); again in ${retry_seconds} s" >&2
        sleep "$retry_seconds"
      fi
    done
    failures+=("$version: $reason")
    failed_versions+=("$version")
    echo "sources: $package $version could not be fetched: $reason" >&2
  done
  if [ -z "$took" ]; then
    {
      echo "sources: no version of $package could be fetched from the source index apt uses"
      echo "         (deb-src entries in /etc/apt/sources.list.d/); each tried, newest first:"
      printf '           %s\n' "${failures[@]}"
    } >&2
    exit 1
  fi
  if ((${#failures[@]})); then
    echo "sources: $package $took (not the newest apt knows: ${failed_versions[*]} could not be fetched)"
  else
    echo "sources: $package $took"
  fi
  taken+=("$package $took")
done

printf '%s\n' "${taken[@]}" >"$dest/versions"
