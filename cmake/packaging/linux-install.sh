#!/usr/bin/env bash
# Installs Vorla from this folder, for you (the default) or for everyone (--system), and removes
# exactly what it installed (--uninstall). Any glibc-based Linux whose glibc is at least the version
# glibc-version names (Debian 12's or older).
#
#   ./install.sh                  ~/.vst3, ~/.lv2, ~/.local/bin, ~/.local/share
#   sudo ./install.sh --system    /usr/local/lib/vst3, /usr/local/lib/lv2, /usr/local/bin, /usr/local/share
#   ./install.sh --uninstall      (with --system for the system's copy)
#   ./install.sh --check          only checks that this system has what Vorla needs
#
# --prefix DIR puts a system install under DIR instead of /usr/local. Installing again over an
# installed copy removes the old one first. What was installed is listed in
# SHARE/vorla/installed-files, which --uninstall reads.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
usage() { sed -n '2,13s/^# \{0,1\}//p' "$0"; }

system=false uninstall=false check_only=false prefix=/usr/local
while [ $# -gt 0 ]; do
  case $1 in
    --system) system=true ;;
    --uninstall) uninstall=true ;;
    --prefix) [ $# -ge 2 ] || { usage >&2; exit 2; }; prefix=$2; shift ;;
    --prefix=*) prefix=${1#--prefix=} ;;
    --check) check_only=true ;;
    -h | --help) usage; exit 0 ;;
    *) echo "install.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
  shift
done

if $system; then
  prefix=$(realpath -m "$prefix")
  vst3=$prefix/lib/vst3 lv2=$prefix/lib/lv2 bin=$prefix/bin share=$prefix/share
  presets=$share/vst3/presets/drex/Vorla
else
  [ -n "${HOME:-}" ] && [ -d "$HOME" ] || { echo "install.sh: no home folder (\$HOME) to install into" >&2; exit 1; }
  vst3=$HOME/.vst3 lv2=$HOME/.lv2 bin=$HOME/.local/bin share=$HOME/.local/share
  presets=$vst3/presets/drex/Vorla
fi
manifest=$share/vorla/installed-files

# Removes what a manifest lists: its files, then its folders deepest first, each only when empty
# (another plug-in's bundle, or a preset of the user's, keeps its folder).
remove_installed() {
  [ -f "$manifest" ] || return 0
  local path made=()
  while IFS= read -r path; do
    [ -z "$path" ] || [ -d "$path" ] || rm -f -- "$path"
  done <"$manifest"
  [ ! -f "$manifest.folders" ] || mapfile -t made < <(sort -r "$manifest.folders")
  rm -f -- "$manifest" "$manifest.folders"
  # Deepest first (a folder sorts after the folder that holds it).
  for path in "${made[@]}"; do
    [ -n "$path" ] && [ -d "$path" ] && rmdir -- "$path" 2>/dev/null || true
  done
}

if $uninstall; then
  if [ ! -f "$manifest" ]; then
    echo "install.sh: no Vorla installed by this script in $(dirname "$manifest")" >&2
    exit 1
  fi
  remove_installed
  echo "Vorla removed"
  exit 0
fi

# What the binaries need, checked before anything is copied.
glibc=$(getconf GNU_LIBC_VERSION 2>/dev/null | awk '{ print $2 }' || true)
needed_glibc=$(cat "$here/glibc-version")
if [ -z "$glibc" ]; then
  echo "install.sh: this system's C library is not GNU's; Vorla needs glibc $needed_glibc or later" >&2
  exit 1
fi
if [ "$(printf '%s\n%s\n' "$needed_glibc" "$glibc" | sort -V | head -n 1)" != "$needed_glibc" ]; then
  echo "install.sh: this system has glibc $glibc; Vorla needs $needed_glibc or later" >&2
  exit 1
fi
known_libraries=$( (ldconfig -p 2>/dev/null || /sbin/ldconfig -p 2>/dev/null || true) | awk '{ print $1 }')
has_library() {
  grep -qxF "$1" <<<"$known_libraries" && return 0
  local dir
  for dir in /lib /usr/lib /lib64 /usr/lib64 /usr/lib/*-linux-gnu /lib/*-linux-gnu /usr/local/lib; do
    [ -e "$dir/$1" ] && return 0
  done
  return 1
}
missing=() optional=()
while read -r name kind what; do
  case $name in '#'* | '') continue ;; esac
  has_library "$name" && continue
  if [ "$kind" = required ]; then missing+=("$name ($what)"); else optional+=("$name ($what)"); fi
done <"$here/requirements.txt"
for library in "${optional[@]}"; do
  echo "install.sh: not found, and wanted for the editor: $library"
done
if ((${#missing[@]})); then
  echo "install.sh: Vorla needs these libraries, which this system does not have:" >&2
  printf '  %s\n' "${missing[@]}" >&2
  echo "Install them with your distribution's package manager and run install.sh again." >&2
  exit 1
fi
$check_only && { echo "install.sh: everything Vorla needs is here (glibc $glibc)"; exit 0; }

# An installed copy goes first, so that nothing of an older one stays.
remove_installed

folders=()
made_folder() { # every folder from the top one that did not exist down to the one given
  local dir=$1 new=()
  while [ ! -d "$dir" ]; do
    new=("$dir" "${new[@]}")
    dir=$(dirname "$dir")
  done
  ((${#new[@]} == 0)) || { mkdir -p "$1"; folders+=("${new[@]}"); }
}
installed=()
copy() { # source, destination folder: a file or a whole folder, every file listed
  local source=$1 into=$2 file
  made_folder "$into"
  if [ -d "$source" ]; then
    while IFS= read -r file; do
      made_folder "$into/$(dirname "$file")"
      cp -p "$source/$file" "$into/$file"
      installed+=("$into/$file")
    done < <(cd "$source" && find . -type f | sed 's|^\./||' | sort)
    # Folders inside a bundle are its own, empty or not.
    while IFS= read -r file; do
      made_folder "$into/$file"
    done < <(cd "$source" && find . -mindepth 1 -type d | sed 's|^\./||' | sort)
  else
    cp -p "$source" "$into/"
    installed+=("$into/$(basename "$source")")
  fi
}

copy "$here/Vorla.vst3" "$vst3/Vorla.vst3"
copy "$here/Vorla.lv2" "$lv2/Vorla.lv2"
for preset in "$here"/presets/*.vstpreset; do copy "$preset" "$presets"; done
for tool in "$here"/bin/*; do copy "$tool" "$bin"; done
for page in "$here"/man/*.1.gz; do copy "$page" "$share/man/man1"; done
for text in "$here"/licences/*; do copy "$text" "$share/doc/vorla"; done

made_folder "$(dirname "$manifest")"
printf '%s\n' "${installed[@]}" >"$manifest"
printf '%s\n' "${folders[@]}" "$(dirname "$manifest")" | sort -u >"$manifest.folders"

echo "Vorla installed:"
echo "  VST3  $vst3/Vorla.vst3 (presets in $presets)"
echo "  LV2   $lv2/Vorla.lv2"
echo "  tools $bin/vorla-render, $bin/vorla-hostinfo"
case ":${PATH:-}:" in *":$bin:"*) ;; *) echo "  ($bin is not on your PATH)" ;; esac
if $system; then
  echo "Let your host scan for plug-ins again. To remove it: $0 --uninstall --system --prefix $prefix"
else
  echo "Let your host scan for plug-ins again. To remove it: $0 --uninstall"
fi
