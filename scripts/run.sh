#!/usr/bin/env bash
# Installs what the build needs, builds Vorla.vst3, installs it into ~/.vst3, shows what a host
# sees of it, then runs it on a demo signal made here and says where the result and its plot are.
source "$(dirname "$0")/common.sh"

bash "$root/scripts/install-deps.sh"
configure -DVORLA_BUILD_TESTS=ON
cmake --build "$build_dir" -j"$jobs" --target Vorla_VST3 vorla-hostinfo vorla-render

bundle=$(find "$build_dir/Vorla_artefacts" -maxdepth 3 -name Vorla.vst3 -type d | head -n 1)
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Vorla.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Vorla.vst3"

"$build_dir/tools/vorla-hostinfo" "$HOME/.vst3/Vorla.vst3"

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
