#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz and runs them side by side, one process per target:
#   bench/fuzz.sh --runs reader=N import=M   a number of executions per target, from the seed corpus
#                                           only: the same work on any machine and in any load (CI)
#   bench/fuzz.sh SECONDS                    each for SECONDS, growing build-fuzz/corpus/<target>:
#                                           long runs on a free machine
# FUZZ_SEED=N fixes the seed (default 0, which lets libFuzzer choose one).
# Seeds come from tests/fuzz/corpus/<target>; a finding is written to build-fuzz/findings/ and fails
# the script.
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: bench/fuzz.sh --runs reader=N import=M | SECONDS"
declare -A budget
if [[ ${1:-} == --runs ]]; then
    shift
    (($# > 0)) || { echo "$usage" >&2; exit 2; }
    for pair in "$@"; do
        [[ $pair =~ ^([a-z]+)=([0-9]+)$ ]] || { echo "$usage" >&2; exit 2; }
        budget[${BASH_REMATCH[1]}]="-runs=${BASH_REMATCH[2]}"
    done
    targets=("${!budget[@]}")
    # A fresh corpus each time, so that a run does not depend on the runs before it.
    corpus=build-fuzz/corpus-runs
    rm -rf "$corpus"
else
    seconds=${1:?$usage}
    targets=(reader import)
    for target in "${targets[@]}"; do
        budget[$target]="-max_total_time=$seconds"
    done
    corpus=build-fuzz/corpus
fi

jobs=$(nproc)
((jobs > 4)) && jobs=4
cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DVAND_TESTS=OFF -DVAND_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$jobs" --target "${targets[@]/#/fuzz_}"

mkdir -p build-fuzz/findings
pids=()
for target in "${targets[@]}"; do
    mkdir -p "$corpus/$target"
    build-fuzz/fuzz_$target "${budget[$target]}" -seed="${FUZZ_SEED:-0}" -max_len=8192 -timeout=30 -rss_limit_mb=4096 \
        -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$target-" \
        "$corpus/$target" "tests/fuzz/corpus/$target" >"build-fuzz/fuzz_$target.log" 2>&1 &
    pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    log=build-fuzz/fuzz_$target.log
    if wait "${pids[$i]}"; then
        executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        elapsed=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")
        echo "fuzz_$target: $executed executions in ${elapsed:-?} s, no finding"
    else
        status=1
        echo "fuzz_$target: FINDING (log $log)"
        grep -v -E '^#[0-9]+|^INFO:' "$log" | tail -n 40
    fi
done
exit $status
