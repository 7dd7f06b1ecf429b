#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz and runs each for SECONDS, side by side:
#   bench/fuzz.sh SECONDS        (FUZZ_SEED=N for a repeatable run)
# New inputs go to build-fuzz/corpus/<target>, seeded from tests/fuzz/corpus/<target>; a finding is
# written to build-fuzz/findings/ and fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: bench/fuzz.sh SECONDS}
targets=(reader import)

jobs=$(nproc)
((jobs > 4)) && jobs=4
cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DVAND_TESTS=OFF -DVAND_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$jobs" --target "${targets[@]/#/fuzz_}"

mkdir -p build-fuzz/findings
pids=()
for target in "${targets[@]}"; do
    mkdir -p "build-fuzz/corpus/$target"
    build-fuzz/fuzz_$target -max_total_time="$seconds" -seed="${FUZZ_SEED:-0}" -max_len=8192 -timeout=30 -rss_limit_mb=4096 \
        -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$target-" \
        "build-fuzz/corpus/$target" "tests/fuzz/corpus/$target" >"build-fuzz/fuzz_$target.log" 2>&1 &
    pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    log=build-fuzz/fuzz_$target.log
    if wait "${pids[$i]}"; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        echo "fuzz_$target: ${seconds} s, $runs executions, no finding"
    else
        status=1
        echo "fuzz_$target: FINDING (log $log)"
        grep -v -E '^#[0-9]+|^INFO:' "$log" | tail -n 40
    fi
done
exit $status
