#!/usr/bin/env bash
# Installs what the build needs, builds Vorla.vst3, installs it into ~/.vst3 and shows what a
# host sees of the installed plug-in.
source "$(dirname "$0")/common.sh"

bash "$root/scripts/install-deps.sh"
configure -DVORLA_BUILD_TESTS=ON
cmake --build "$build_dir" -j"$jobs" --target Vorla_VST3 vorla-hostinfo

bundle=$(find "$build_dir/Vorla_artefacts" -maxdepth 3 -name Vorla.vst3 -type d | head -n 1)
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Vorla.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Vorla.vst3"

"$build_dir/tools/vorla-hostinfo" "$HOME/.vst3/Vorla.vst3"
