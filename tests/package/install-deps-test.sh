#!/usr/bin/env bash
# scripts/install-deps.sh on a machine that has none of its packages, against a stand-in apt and
# dpkg that only note what they are asked: what running Vorla needs installs none of the tests'
# packages (the DAW, Wine, the cross toolchains…), and the test command's list takes them all.
# Usage: bash tests/package/install-deps-test.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin"

# Nothing is installed; apt knows the source packages; arm64 is already a foreign architecture, so
# nothing here writes to the machine's own configuration.
cat >"$scratch/bin/dpkg-query" <<'EOF'
#!/usr/bin/env bash
exit 1
EOF
cat >"$scratch/bin/dpkg" <<'EOF'
#!/usr/bin/env bash
[ "$1" = --print-foreign-architectures ] && { echo arm64; exit 0; }
echo "dpkg $*" >>"$STUB_DIR/calls"
EOF
cat >"$scratch/bin/apt-cache" <<'EOF'
#!/usr/bin/env bash
printf 'Package: %s\nVersion: 1.0-1\n' "${*: -1}"
EOF
cat >"$scratch/bin/apt-get" <<'EOF'
#!/usr/bin/env bash
echo "apt-get $*" >>"$STUB_DIR/calls"
EOF
cat >"$scratch/bin/sudo" <<'EOF'
#!/usr/bin/env bash
exec "$@"
EOF
chmod +x "$scratch"/bin/*

failures=0
# Runs the script in a mode and prints the packages its install asked for, one a line.
asked_for() {
  : >"$scratch/calls"
  STUB_DIR=$scratch PATH="$scratch/bin:$PATH" bash "$root/scripts/install-deps.sh" "$@" >/dev/null
  grep '^apt-get .* install ' "$scratch/calls" | sed 's/.* --no-install-recommends //' | tr ' ' '\n'
}
expect() { # description, packages that must be asked for, packages that must not ("-" for none)
  local description=$1 wanted=$2 unwanted=$3 package
  for package in $wanted; do
    grep -qxF "$package" <<<"$asked" || { echo "FAILED: $description: $package not installed" >&2; failures=$((failures + 1)); }
  done
  for package in $unwanted; do
    [ "$package" = - ] && continue
    ! grep -qxF "$package" <<<"$asked" || { echo "FAILED: $description: $package installed" >&2; failures=$((failures + 1)); }
  done
  echo "checked: $description"
}

run_needs="cmake juce-modules-source libfftw3-dev libflac-dev sox lilv-utils"
package_needs="help2man dpkg-dev"
tests_need="ardour wine64 g++-mingw-w64-x86-64-posix nsis g++-aarch64-linux-gnu qemu-user libfftw3-dev:arm64
            lintian libbenchmark-dev libgtest-dev xvfb clang"

asked=$(asked_for)
expect "what running needs, and none of the tests' or the package's packages" "$run_needs" "$tests_need $package_needs"
asked=$(asked_for --package)
expect "with --package, the package's tools as well" "$run_needs $package_needs" "$tests_need"
asked=$(asked_for --tests)
expect "with --tests, everything" "$run_needs $package_needs $tests_need" -

grep -q 'scripts/install-deps.sh"$' "$root/scripts/run.sh" ||
  { echo "FAILED: run.sh asks install-deps.sh for more than running needs" >&2; failures=$((failures + 1)); }
[ "$failures" -eq 0 ]
