#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz/ (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a while on a scratch copy of
# its seeds in fuzz/corpus/<target>/. Crashing inputs go to fuzz/crashes/<target>/.
#
#   scripts/fuzz.sh [seconds-per-target] [targets-at-once]
#
# FUZZ_TARGETS="layout settings" limits the run to those targets;
# FUZZ_BUILD=<folder> builds and logs there instead of build-fuzz/.
# Exits non-zero when any target found a crash, a leak, a time-out or ran out of memory.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
jobs=${2:-1}
build=$(realpath -m "${FUZZ_BUILD:-build-fuzz}")

packages=(clang libclang-rt-14-dev cmake ninja-build libicu-dev nlohmann-json3-dev libmecab-dev mecab-ipadic-utf8)
source scripts/packages.sh
ensure_packages "${packages[@]}"

cmake -S . -B "$build" -G Ninja -DTILORA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$(nproc)"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tilora-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

logs=$build/logs
mkdir -p "$logs"

# Runs one target; its log goes to $build/logs/<name>.log.
run_target() {
  local name=$1 max_len=$2 dict=$3
  local corpus=$scratch/corpus-$name crashes=$root/fuzz/crashes/$name
  mkdir -p "$corpus" "$crashes"
  [ -d "fuzz/corpus/$name" ] && cp -R "fuzz/corpus/$name/." "$corpus/"
  local args=(-max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048
              -print_final_stats=1 -artifact_prefix="$crashes/")
  [ "$dict" != "-" ] && args+=(-dict="$dict")
  "$build/bin/fuzz_$name" "${args[@]}" "$corpus" >"$logs/$name.log" 2>&1 || true
}

# One line a target: executions, speed, coverage, findings.
report() {
  local name=$1 log=$logs/$name.log
  local execs rate cov ft corp found
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  corp=$(grep -o 'corp: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  found=$(grep -o "Test unit written to .*" "$log" | sort -u | wc -l)
  printf '%-14s %12s execs  %8s exec/s  cov %6s  ft %7s  corpus %6s  findings %s\n' \
    "$name" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$found"
  if ((found)); then
    grep -E "^(==[0-9]+==ERROR|SUMMARY|.*runtime error|property-list check failed|saved layout)" "$log" | head -5 | sed 's/^/    /'
    grep -o "Test unit written to .*" "$log" | sort -u | sed 's/^Test unit written to /    input: /'
    return 1
  fi
}

mapfile -t targets < "$build/fuzz-targets.txt"
if [ -n "${FUZZ_TARGETS:-}" ]; then
  wanted=" $FUZZ_TARGETS "
  selected=()
  for t in "${targets[@]}"; do [[ $wanted == *" ${t%% *} "* ]] && selected+=("$t"); done
  targets=("${selected[@]}")
fi

echo "Fuzzing ${#targets[@]} targets for ${seconds} s each, ${jobs} at a time"
running=0
for t in "${targets[@]}"; do
  read -r name max_len dict <<<"$t"
  run_target "$name" "$max_len" "$dict" &
  if ((++running >= jobs)); then
    wait -n
    ((running--))
  fi
done
wait

status=0
for t in "${targets[@]}"; do
  read -r name _ <<<"$t"
  report "$name" || status=1
done
echo "Logs: $build/logs/"
((status)) && echo "Crashing inputs are in fuzz/crashes/<target>/"
exit $status
