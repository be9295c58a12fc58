#!/usr/bin/env bash
# Installs what the build needs, builds Vorla.vst3 and Vorla.lv2, installs them into ~/.vst3 and
# ~/.lv2, shows what a host sees of each, then runs Vorla on a demo signal made here and says
# where the result and its plot are.
source "$(dirname "$0")/common.sh"

bash "$root/scripts/install-deps.sh"
# The bundles and the tools alone: the tests' and benchmarks' libraries are the test command's.
if [ -f "$build_dir/CMakeCache.txt" ]; then
  configure
else
  configure -DVORLA_BUILD_TESTS=OFF -DVORLA_BUILD_BENCHMARKS=OFF
fi
cmake --build "$build_dir" -j"$jobs" --target Vorla_VST3 Vorla_LV2 vorla-hostinfo vorla-render vorla-vst3-presets

for format in vst3 lv2; do
  bundle=$(find "$build_dir/Vorla_artefacts" -maxdepth 3 -name "Vorla.$format" -type d | head -n 1)
  mkdir -p "$HOME/.$format"
  rm -rf "$HOME/.$format/Vorla.$format"
  cp -R "$bundle" "$HOME/.$format/"
  echo "Installed $HOME/.$format/Vorla.$format"
done

# The factory presets where VST3 hosts look for a user's presets (LV2's are in the bundle).
presets=$HOME/.vst3/presets/drex/Vorla
mkdir -p "$presets"
cp "$build_dir"/vst3-presets/*.vstpreset "$presets/"
echo "Installed $(ls "$presets" | wc -l) VST3 presets into $presets"

"$build_dir/tools/vorla-hostinfo" "$HOME/.vst3/Vorla.vst3"
# What an LV2 host sees, through lilv (the library Ardour, Carla and Qtractor use).
LV2_PATH=$HOME/.lv2 lv2info urn:drex:vorla | awk '
  /^\tPort [0-9]+:/ { port = $2 + 0; if (port == 0) print "\tParameter ports (index symbol minimum maximum default):" }
  port == "" { print; next }
  /Symbol:/ { symbol = $2 } /Minimum:/ { lo = $2 + 0 } /Maximum:/ { hi = $2 + 0 }
  /Default:/ && port >= 9 { printf "\t\t%d %s %g %g %g\n", port, symbol, lo, hi, $2 + 0 }'

# Three seconds of pink noise, then a three-second sweep from 20 Hz to 20 kHz, in stereo.
demo=$build_dir/demo
mkdir -p "$demo"
sox -q -n -r 48000 -b 24 -c 2 "$demo/demo.wav" synth 3 pinknoise vol 0.25 : synth 3 sine 20-20000 vol 0.25

# A working setting: rumble cut, a warmer low end, less boxiness, a little presence.
"$build_dir/tools/vorla-render" "$demo/demo.wav" "$demo/demo-vorla.wav" \
  --plugin "$HOME/.vst3/Vorla.vst3" \
  --set Band_HP=on --set Freq_HP=40 --set Order_HP=24 \
  --set Band_Low=on --set Freq_Low=120 --set Gain_Low=3 \
  --set Band_LoMid=on --set Freq_LoMid=400 --set Q_LoMid=1.4 --set Gain_LoMid=-4 \
  --set Band_HiMid=on --set Freq_HiMid=3.2k --set Gain_HiMid=2.5 \
  --save-state "$demo/demo.vstate" --plot "$demo/demo-vorla.png"

echo "Listen to $demo/demo-vorla.wav (the input is $demo/demo.wav); its response is drawn in $demo/demo-vorla.png"
