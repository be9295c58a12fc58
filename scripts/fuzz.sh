#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer)
# and runs each for the given number of seconds (default 60), as many at once as there are build
# jobs. New inputs go to a working corpus in the build folder, seeded from tests/fuzz/corpus; a
# crash leaves its input in crashes/.
# Usage: bash scripts/fuzz.sh [SECONDS] [TARGET...]   (targets: processor_state text wrapper_state render_input)
source "$(dirname "$0")/common.sh"

seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(processor_state text wrapper_state render_input)

fuzz_dir=${build_dir}-fuzz
CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLA_FUZZ=ON \
  -DVORLA_BUILD_TESTS=OFF -DVORLA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$fuzz_dir" -j"$jobs" --target "${targets[@]/#/fuzz_}"

mkdir -p "$fuzz_dir/crashes"
rm -f "$fuzz_dir"/*.status

# Writes the target's exit status beside its log, for the report below.
fuzz_one() {
  local target=$1 status=0
  mkdir -p "$fuzz_dir/corpus/$target"
  "$fuzz_dir/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=1 \
    -artifact_prefix="$fuzz_dir/crashes/$target-" "$fuzz_dir/corpus/$target" "$root/tests/fuzz/corpus/$target" \
    >"$fuzz_dir/$target.log" 2>&1 || status=$?
  echo "$status" >"$fuzz_dir/$target.status"
}

# As many targets side by side as there are build jobs, each for its whole time.
for target in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= jobs)); do
    wait -n || true
  done
  fuzz_one "$target" &
done
wait

status=0
for target in "${targets[@]}"; do
  log=$fuzz_dir/$target.log
  if [ "$(cat "$fuzz_dir/$target.status")" = 0 ]; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
    echo "fuzz_$target: ${runs:-?} inputs in ${seconds} s, no failure"
  else
    echo "fuzz_$target FAILED; its log:"
    tail -n 60 "$log"
    status=1
  fi
done

exit $status
