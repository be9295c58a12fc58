#!/usr/bin/env bash
# The built Vorla.lv2 through lilv's own tools, a host independent of JUCE: lv2ls finds it by
# URI, lv2info lists its ports as the host sees them, and lv2apply runs WAV files through it.
set -euo pipefail

bundle=$1
render=$2
for tool in lv2ls lv2info lv2apply sox lv2_validate sord_validate; do
  command -v "$tool" >/dev/null || { echo "$tool not found: install lilv-utils, lv2-dev, sordi and sox" >&2; exit 1; }
done

# Only the build's bundle: an installed copy must not stand in for it.
export LV2_PATH=$(cd "$(dirname "$bundle")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
expect() { grep -qF -- "$2" <<<"$1" || fail "expected '$2' in: $3"; }

[ "$(lv2ls)" = "urn:drex:vorla" ] || fail "lv2ls lists: $(lv2ls)"

# LV2's own validator, against the installed definitions of LV2's terms: not one error or warning
# in the bundle's turtle.
validation=$(lv2_validate "$bundle"/*.ttl 2>&1) || fail "lv2_validate failed: $validation"
grep -q "Found 0 errors" <<<"$validation" || fail "lv2_validate: $validation"
! grep -qi "warn" <<<"$validation" || fail "lv2_validate warns: $validation"

info=$(lv2info urn:drex:vorla)
printf '%s\n' "$info"
expect "$info" "Name:              Vorla" "lv2info"
expect "$info" "Author:            drex" "lv2info"
# An empty homepage or e-mail would show as the turtle file's own path.
! grep -q "Author Email\|Author Homepage" <<<"$info" || fail "lv2info shows an author e-mail or homepage"
! grep -q "Required Features" <<<"$info" || fail "the plug-in requires a host feature"
[ "$(grep -c '^	Port [0-9]*:' <<<"$info")" -eq 39 ] || fail "expected 39 ports (4 audio, 5 fixed, 30 parameters)"

# Each parameter port: index, symbol, range and default, as the VST3 host sees the parameter.
ports=$(awk '/^\tPort [0-9]+:/ { port = $2 } /Symbol:/ { symbol[port] = $2 }
             /Minimum:/ { lo[port] = $2 } /Maximum:/ { hi[port] = $2 } /Default:/ { def[port] = $2 }
             END { for (p in symbol) if (p + 0 >= 9) printf "%s %s %g %g %g\n", p, symbol[p], lo[p], hi[p], def[p] }' \
             <<<"$info" | sed 's/://' | sort -n)
expected="9 Band_Low 0 1 0
10 Freq_Low 20 20000 100
11 Q_Low 0.3 12 0.707
12 Gain_Low -24 24 0
13 Band_LoMid 0 1 0
14 Freq_LoMid 20 20000 750
15 Q_LoMid 0.3 12 0.707
16 Gain_LoMid -24 24 0
17 Band_HiMid 0 1 0
18 Freq_HiMid 20 20000 3000
19 Q_HiMid 0.3 12 0.707
20 Gain_HiMid -24 24 0
21 Band_High 0 1 0
22 Freq_High 20 20000 10000
23 Q_High 0.3 12 0.707
24 Gain_High -24 24 0
25 LoShelf 0 1 0
26 HiShelf 0 1 0
27 Band_HP 0 1 0
28 Freq_HP 20 20000 20
29 Order_HP 0 7 0
30 Band_LP 0 1 0
31 Freq_LP 20 20000 20000
32 Order_LP 0 7 0
33 Place_Low 0 4 0
34 Place_LoMid 0 4 0
35 Place_HiMid 0 4 0
36 Place_High 0 4 0
37 Place_HP 0 4 0
38 Place_LP 0 4 0"
[ "$ports" = "$expected" ] || fail "parameter ports differ:
$(diff <(echo "$expected") <(echo "$ports") || true)"
expect "$info" '1 = "On"' "the band switches' named values"

# Every factory preset, by its label, as hosts list them.
presets=0
while IFS= read -r name; do
  expect "$info" "$name" "the presets lv2info lists"
  presets=$((presets + 1))
done < <("$render" --list-presets)
[ "$presets" -ge 10 ] || fail "expected the factory presets, vorla-render lists $presets"
expect "$info" '3 = "24"' "the slopes' named values"
expect "$info" '2 = "Side"' "the placements' named values"

samples() { sox -V1 "$1" -t f32 - remix "$2"; }
rms() { sox -V1 "$1" -n trim 0.1 stat 2>&1 | awk '/RMS +amplitude/ { print $3 }'; }
gain_db() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f\n", 20 * log(b / a) / log(10) }'; }

# With every default, stereo and mono pass through bit for bit (lv2apply feeds a mono file to
# both inputs).
sox -n -r 48000 -c 2 -e floating-point -b 32 "$scratch/stereo.wav" synth 0.5 whitenoise vol 0.5
sox -n -r 48000 -c 1 -e floating-point -b 32 "$scratch/mono.wav" synth 0.5 pinknoise vol 0.5
lv2apply -i "$scratch/stereo.wav" -o "$scratch/stereo-out.wav" urn:drex:vorla
lv2apply -i "$scratch/mono.wav" -o "$scratch/mono-out.wav" urn:drex:vorla
for channel in 1 2; do
  cmp -s <(samples "$scratch/stereo.wav" $channel) <(samples "$scratch/stereo-out.wav" $channel) \
    || fail "stereo channel $channel changed with defaults"
  cmp -s <(samples "$scratch/mono.wav" 1) <(samples "$scratch/mono-out.wav" $channel) \
    || fail "mono input changed with defaults (output channel $channel)"
done

# Settings given as plain values on the ports take effect: a -12 dB bell at 1 kHz on a 1 kHz
# tone, a 24 dB/oct high-pass at 1 kHz on a 100 Hz tone.
sox -n -r 48000 -c 2 -e floating-point -b 32 "$scratch/1k.wav" synth 1 sine 1000 vol 0.5
sox -n -r 48000 -c 2 -e floating-point -b 32 "$scratch/100.wav" synth 1 sine 100 vol 0.5
lv2apply -i "$scratch/1k.wav" -o "$scratch/1k-out.wav" \
  -c Band_LoMid 1 -c Freq_LoMid 1000 -c Q_LoMid 1 -c Gain_LoMid -12 urn:drex:vorla
lv2apply -i "$scratch/100.wav" -o "$scratch/100-out.wav" \
  -c Band_HP 1 -c Freq_HP 1000 -c Order_HP 3 urn:drex:vorla
# The same bell on the side leaves a tone that is the same in both channels alone.
lv2apply -i "$scratch/1k.wav" -o "$scratch/1k-side.wav" \
  -c Band_LoMid 1 -c Freq_LoMid 1000 -c Q_LoMid 1 -c Gain_LoMid -12 -c Place_LoMid 2 urn:drex:vorla

bell=$(gain_db "$(rms "$scratch/1k.wav")" "$(rms "$scratch/1k-out.wav")")
awk -v g="$bell" 'BEGIN { exit !(g > -12.1 && g < -11.9) }' || fail "the bell gives $bell dB, not -12"
side=$(gain_db "$(rms "$scratch/1k.wav")" "$(rms "$scratch/1k-side.wav")")
awk -v g="$side" 'BEGIN { exit !(g > -0.01 && g < 0.01) }' || fail "the bell on the side gives $side dB on a mono tone, not 0"
cut=$(gain_db "$(rms "$scratch/100.wav")" "$(rms "$scratch/100-out.wav")")
awk -v g="$cut" 'BEGIN { exit !(g < -70) }' || fail "the high-pass leaves $cut dB a decade below its corner"

echo "lilv: urn:drex:vorla with 30 parameter ports and $presets presets, lv2_validate clean; defaults pass audio unchanged; bell $bell dB (on the side $side dB), high-pass $cut dB"
