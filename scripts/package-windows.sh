#!/usr/bin/env bash
# The downloads for Windows users: build/Vorla-VERSION-windows-x64-setup.exe, a setup program
# made with Debian's NSIS (cmake/packaging/windows-setup.nsi), and build/Vorla-VERSION-windows-x64.zip
# for those who copy by hand. Both hold the VST3 bundle, the factory presets as .vstpreset files
# and the licence texts; the zip also a short text on where they go. Also writes
# the bundle for both systems, build/combined/Vorla.vst3 (Contents/x86_64-linux and
# Contents/x86_64-win side by side), which hosts on either system load.
# Builds the Linux release tree and the Windows tree first when they are not there.
# Usage: bash scripts/package-windows.sh
source "$(dirname "$0")/common.sh"

win_dir=${build_dir}-windows
deps_dir=${build_dir}-windows-deps
linux_bundle=$build_dir/Vorla_artefacts/Release/VST3/Vorla.vst3
windows_bundle=$win_dir/Vorla_artefacts/Release/VST3/Vorla.vst3

if [ ! -d "$linux_bundle" ] || [ ! -d "$build_dir/vst3-presets" ]; then
  [ -f "$build_dir/CMakeCache.txt" ] || configure -DVORLA_BUILD_TESTS=OFF -DVORLA_BUILD_BENCHMARKS=OFF
  cmake --build "$build_dir" -j"$jobs" --target Vorla_VST3 vorla-vst3-presets
fi
if [ ! -f "$win_dir/CMakeCache.txt" ]; then
  bash "$root/scripts/windows-deps.sh" "$deps_dir"
  configure_windows
fi
cmake --build "$win_dir" -j"$jobs" --target Vorla_VST3

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$win_dir/CMakeCache.txt")
name=Vorla-$version-windows-x64
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# The modules without their symbol tables, as the Debian package ships them; each stripped once,
# so that the zip's module and the combined bundle's are the same file.
mkdir -p "$stage/stripped"
cp -r "$linux_bundle" "$stage/stripped/linux.vst3"
cp -r "$windows_bundle" "$stage/stripped/windows.vst3"
strip --strip-unneeded "$stage/stripped/linux.vst3/Contents/x86_64-linux/Vorla.so"
x86_64-w64-mingw32-strip --strip-unneeded "$stage/stripped/windows.vst3/Contents/x86_64-win/Vorla.vst3"

# Both systems in one bundle: the Windows build's module beside the Linux one.
combined=$build_dir/combined/Vorla.vst3
rm -rf "$build_dir/combined"
mkdir -p "$build_dir/combined"
cp -r "$stage/stripped/linux.vst3" "$combined"
cp -r "$stage/stripped/windows.vst3/Contents/x86_64-win" "$combined/Contents/"

mkdir -p "$stage/$name/VST3 Presets/drex/Vorla" "$stage/$name/Licences"
cp -r "$stage/stripped/windows.vst3" "$stage/$name/Vorla.vst3"
cp "$build_dir"/vst3-presets/*.vstpreset "$stage/$name/VST3 Presets/drex/Vorla/"

# Everything linked into the module: Vorla and what it is built on, the libraries built from
# Debian's sources, and MinGW-w64's runtime (its C++ library and threads).
cp "$root/cmake/packaging/copyright" "$stage/$name/Licences/Vorla.txt"
cp /usr/share/common-licenses/GPL-3 "$stage/$name/Licences/GPL-3.txt"
cp /usr/share/common-licenses/GPL-2 "$stage/$name/Licences/GPL-2.txt"
cp "$deps_dir"/share/licences/*.txt "$stage/$name/Licences/"
cp /usr/share/doc/libz-mingw-w64/copyright "$stage/$name/Licences/zlib.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$stage/$name/Licences/mingw-w64.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/$name/Licences/gcc-runtime.txt"

# Windows' own line ends for the texts.
sed 's/$/\r/' >"$stage/$name/README.txt" <<EOF
Vorla $version for 64-bit Windows: a parametric equaliser, as a VST3 plug-in.

Install
  1. Copy the folder Vorla.vst3 into
       C:\\Program Files\\Common Files\\VST3
     (the folder every VST3 host on Windows scans; writing there needs an administrator).
  2. For the factory presets, copy the folder "VST3 Presets" into
       C:\\ProgramData
     so that they are in C:\\ProgramData\\VST3 Presets\\drex\\Vorla (for every user), or into
       %USERPROFILE%\\Documents
     so that they are in Documents\\VST3 Presets\\drex\\Vorla (for you alone).
  3. Let your host scan for plug-ins again: Vorla, from drex, is an equaliser effect.

The plug-in needs Windows 10 or later on a 64-bit x86 processor. It uses the AVX2 or AVX-512
instructions where the processor and Windows provide them.

Licences: Vorla is free software under the GNU General Public License, version 3 or later. The
folder Licences holds its terms and those of everything built into it.
EOF
for text in "$stage/$name/Licences"/*.txt; do
  sed -i 's/\r*$/\r/' "$text"
done

rm -f "$build_dir/$name.zip"
(cd "$stage" && zip -qr -X "$build_dir/$name.zip" "$name")
ls -l "$build_dir/$name.zip"

# The setup program installs the zip's files, each where it belongs; its lists of them are made
# here, so that the uninstaller removes exactly what the setup put there.
setup=$stage/setup
mkdir -p "$setup"
: >"$setup/install.nsh"
: >"$setup/uninstall.nsh"
nsis_files() { # folder, the NSIS folder its files go into
  local from=$1 to=$2 dir relative file
  while IFS= read -r dir; do
    relative=${dir#"$from"}
    echo "SetOutPath \"$to${relative//\//\\}\"" >>"$setup/install.nsh"
    while IFS= read -r file; do
      echo "File \"$file\"" >>"$setup/install.nsh"
      echo "Delete \"$to${relative//\//\\}\\$(basename "$file")\"" >>"$setup/uninstall.nsh"
    done < <(find "$dir" -maxdepth 1 -type f | sort)
  done < <(find "$from" -type d | sort)
  # Folders deepest first, each only when empty.
  while IFS= read -r dir; do
    relative=${dir#"$from"}
    echo "RMDir \"$to${relative//\//\\}\"" >>"$setup/uninstall.nsh"
  done < <(find "$from" -type d | sort -r)
}
nsis_files "$stage/$name/Vorla.vst3" '$COMMONFILES64\VST3\Vorla.vst3'
nsis_files "$stage/$name/VST3 Presets/drex/Vorla" '$APPDATA\VST3 Presets\drex\Vorla'
nsis_files "$stage/$name/Licences" '$INSTDIR\Licences'
# The shared folders too, when nothing else is in them now.
cat >>"$setup/uninstall.nsh" <<'EOF'
RMDir "$APPDATA\VST3 Presets\drex"
RMDir "$APPDATA\VST3 Presets"
RMDir "$COMMONFILES64\VST3"
EOF
sed 's/\r*$/\r/' "$root/LICENSE" >"$setup/licence.txt"
size_kb=$(du -sk --apparent-size "$stage/$name/Vorla.vst3" "$stage/$name/VST3 Presets" "$stage/$name/Licences" |
  awk '{ kb += $1 } END { print kb }')

setup_exe=$build_dir/$name-setup.exe
rm -f "$setup_exe"
makensis -V2 -DVERSION="$version" -DSTAGE="$setup" -DSIZE_KB="$size_kb" -DOUTFILE="$setup_exe" \
  "$root/cmake/packaging/windows-setup.nsi"
ls -l "$setup_exe"
echo "both systems: $combined"
