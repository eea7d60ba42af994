#!/usr/bin/env bash
# Runs the built fuzz programs (build/fuzz/tests/fuzz/fuzz_*), each for the given seconds on a copy
# of its corpus, a few at a time, and reports each one's executions and findings.
#   tools/run-fuzz.sh SECONDS [JOBS] [NAME...]      (make fuzz FUZZ_SECONDS=... FUZZ_JOBS=...)
# Logs go to build/fuzz/logs/<name>.log, findings to build/fuzz/<name>-crash-* and the like, and
# the inputs each run found interesting to build/fuzz/corpus/<name>. Fails when any run failed.
set -uo pipefail
seconds=${1:?seconds}
jobs=${2:-1}
shift $(( $# >= 2 ? 2 : 1 ))
dir=build/fuzz
mkdir -p "$dir/logs"
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in "$dir"/tests/fuzz/fuzz_*; do names+=("${f##*/fuzz_}"); done
fi

run_one() {
  local name=$1 seconds=$2 dir=$3
  mkdir -p "$dir/corpus/$name"
  SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null "$dir/tests/fuzz/fuzz_$name" \
    -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$dir/$name-" \
    "$dir/corpus/$name" "tests/fuzz/corpus/$name" >"$dir/logs/$name.log" 2>&1
  local rc=$?
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/logs/$name.log" | grep -o '[0-9]*$')
  printf '%-10s exit %d, %s executions\n' "$name" "$rc" "${runs:-?}"
  return $rc
}
export -f run_one

printf '%s\n' "${names[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$dir"
