#!/usr/bin/env bash
# Builds and runs the benchmarks, then prints each row as a ratio to the baseline of its run.
source "$(dirname "$0")/common.sh"

configure -DVORLA_BUILD_BENCHMARKS=ON
cmake --build "$build_dir" -j"$jobs" --target dsp_bench processor_bench state_bench

for bench in dsp_bench processor_bench state_bench; do
  json=$(mktemp)
  "$build_dir/bench/$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
      --benchmark_out="$json" --benchmark_out_format=json >/dev/null
  python3 - "$json" "$bench" <<'PY'
import json, sys
rows = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"]
base = next(b for b in rows if "Baseline" in b["name"])
print(f"{sys.argv[2]} (median of 5, ratio to {base['run_name']}):")
for b in rows:
    print(f"  {b['run_name']:<34} {b['real_time']:>12.1f} {b['time_unit']}  x{b['real_time'] / base['real_time']:.2f}")
PY
  rm -f "$json"
done
