#!/usr/bin/env bash
# scripts/fetch-sources.sh against a stand-in apt: which version it takes when the newest cannot be
# downloaded, when a download fails for a moment, and what it says when nothing can be had. No
# network; apt-cache and apt-get are small scripts first on PATH.
# Usage: bash tests/package/fetch-sources-test.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin"

# The source index: "package version" lines, in no particular order.
cat >"$scratch/index" <<'EOF'
libfoo 1.2-1
libfoo 1.2-1+deb12u2
libfoo 1.2-1+deb12u10
libbar 2.0~rc1-1
libbar 1:1.0-1
libbar 2.0-1
EOF

cat >"$scratch/bin/apt-cache" <<'EOF'
#!/usr/bin/env bash
[ "$1" = showsrc ] || exit 1
while read -r package version; do
  [ "$package" = "$2" ] && printf 'Package: %s\nVersion: %s\nSection: libs\n\n' "$package" "$version"
done <"$STUB_DIR/index"
exit 0
EOF

# How each "package=version" download goes, one word a line: "ok", "404" or "timeout" (a refused
# connection); a version with no line downloads. Each call takes the next word; the last one stays.
cat >"$scratch/bin/apt-get" <<'EOF'
#!/usr/bin/env bash
spec=${*: -1}
echo "$spec" >>"$STUB_DIR/calls"
plan=$STUB_DIR/plan/$spec
outcome=ok
if [ -f "$plan" ]; then
  outcome=$(head -n 1 "$plan")
  [ "$(wc -l <"$plan")" -le 1 ] || sed -i 1d "$plan"
fi
case $outcome in
  404) echo "E: Failed to fetch http://mirror/pool/${spec%%=*}.dsc  404  Not Found [IP: 192.0.2.1 80]"; exit 100 ;;
  timeout) echo "E: Failed to fetch http://mirror/pool/${spec%%=*}.dsc  Could not connect to mirror:80, connection timed out"; exit 100 ;;
esac
version=${spec#*=}
echo "dsc of $spec" >"${spec%%=*}_${version#*:}.dsc"
echo "Download complete and in download only mode"
EOF
chmod +x "$scratch/bin/apt-cache" "$scratch/bin/apt-get"

failures=0
check() { # description, condition...
  local description=$1
  shift
  if "$@"; then
    echo "ok: $description"
  else
    echo "FAILED: $description" >&2
    failures=$((failures + 1))
  fi
}

# Runs the script with the plan given as "package=version outcome..." words; leaves its output in
# $scratch/out, its exit status in $status and what it asked apt for in $scratch/calls.
run() {
  rm -rf "$scratch/plan" "$scratch/calls" "$scratch/out"
  mkdir -p "$scratch/plan"
  touch "$scratch/calls"
  local spec
  while [ $# -gt 0 ]; do
    spec=$1
    shift
    while [ $# -gt 0 ] && [[ $1 != *=* ]]; do
      echo "$1" >>"$scratch/plan/$spec"
      shift
    done
  done
  status=0
  STUB_DIR=$scratch PATH="$scratch/bin:$PATH" VORLA_FETCH_RETRY_SECONDS=0 \
    bash "$root/scripts/fetch-sources.sh" "$scratch/dest" libfoo libbar >"$scratch/out" 2>&1 || status=$?
}
taken() { [ "$(cat "$scratch/dest/versions")" = "$1" ]; }
said() { grep -qF -- "$1" "$scratch/out"; }
asked() { [ "$(tr '\n' ' ' <"$scratch/calls")" = "$1" ]; }

# Every download works: the newest of each by Debian's ordering (an epoch outranks all, a tilde
# sorts before the release, deb12u10 after deb12u2), and an old file in the folder is gone.
mkdir -p "$scratch/dest"
touch "$scratch/dest/left-over.dsc"
run
check "the newest version by Debian's ordering is taken" taken $'libfoo 1.2-1+deb12u10\nlibbar 1:1.0-1'
check "the folder holds only what this run fetched" test ! -e "$scratch/dest/left-over.dsc"
check "the epoch is not part of the file's name" test -f "$scratch/dest/libbar_1.0-1.dsc"

# The newest is in the index but not on the mirror: the next is taken at once and named.
run libfoo=1.2-1+deb12u10 404 libbar=1:1.0-1 404
check "a version the mirror does not have gives way to the next newest" taken $'libfoo 1.2-1+deb12u2\nlibbar 2.0-1'
check "the version taken and the one that failed are both named" \
  said "libfoo 1.2-1+deb12u2 (not the newest apt knows: 1.2-1+deb12u10 could not be fetched)"
check "a version with an epoch is named whole" \
  said "libbar 2.0-1 (not the newest apt knows: 1:1.0-1 could not be fetched)"
check "a missing file is not asked for again" \
  asked "libfoo=1.2-1+deb12u10 libfoo=1.2-1+deb12u2 libbar=1:1.0-1 libbar=2.0-1 "
check "the mirror's address is not in the message" eval '! said 192.0.2.1'

# A connection that fails twice, then works: the same version, tried three times.
run libbar=1:1.0-1 timeout timeout ok
check "a fetch that fails for a moment is tried again" taken $'libfoo 1.2-1+deb12u10\nlibbar 1:1.0-1'
check "it is tried three times" asked "libfoo=1.2-1+deb12u10 libbar=1:1.0-1 libbar=1:1.0-1 libbar=1:1.0-1 "

# Nothing of libbar can be had: a failure that names each version and why, and no stamp.
run libbar=1:1.0-1 timeout libbar=2.0-1 404 libbar=2.0~rc1-1 404
check "when no version downloads the script fails" test "$status" -ne 0
check "it says which package could not be had" said "no version of libbar could be fetched"
check "it lists each version tried with apt's reason" \
  said "1:1.0-1: E: Failed to fetch http://mirror/pool/libbar.dsc  Could not connect"
check "it writes no list of versions" test ! -e "$scratch/dest/versions"

# A package apt knows nothing of: said plainly, before any download.
status=0
STUB_DIR=$scratch PATH="$scratch/bin:$PATH" bash "$root/scripts/fetch-sources.sh" "$scratch/dest" libnone \
  >"$scratch/out" 2>&1 || status=$?
check "a package with no source in the index fails" test "$status" -ne 0
check "and says a deb-src entry is missing" said "apt knows no source package libnone"

[ "$failures" -eq 0 ]
