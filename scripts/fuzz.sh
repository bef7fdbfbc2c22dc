#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan+UBSan) and runs each for SECONDS
# (default 30), two at a time. Seeds come from fuzz/seeds/<target>/, the
# sample bundle and the test fixtures; findings land in build-fuzz/findings/.
#   ./scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
secs=${1:-30}; shift || true
dir=build-fuzz
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOREL_FUZZ=ON -DQOREL_TESTS=OFF \
  -DQOREL_TOOLS=OFF -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_bundle fuzz_template fuzz_strings fuzz_version fuzz_keys fuzz_focus fuzz_session)
cmake --build "$dir" -j"$(nproc)" --target "${targets[@]}"
mkdir -p "$dir/findings"
run() {
  local t=$1 corpus="$dir/corpus/$1"
  mkdir -p "$corpus"
  local seeds=() extra=()
  [ -d "fuzz/seeds/$t" ] && seeds+=("fuzz/seeds/$t")
  case $t in fuzz_bundle|fuzz_template|fuzz_strings) extra+=(-dict=fuzz/json.dict) ;; esac
  "$dir/fuzz/$t" -max_total_time="$secs" -max_len=65536 -rss_limit_mb=2048 \
    -artifact_prefix="$dir/findings/$t-" -print_final_stats=1 "${extra[@]}" "$corpus" "${seeds[@]}" \
    >"$dir/$t.log" 2>&1 || { echo "$t: FINDING (see $dir/$t.log)"; return 1; }
  echo "$t: $(grep -E 'stat::number_of_executed_units|cov:' "$dir/$t.log" | tail -2 | tr '\n' ' ')"
}
status=0
pids=()
for t in "${targets[@]}"; do
  run "$t" & pids+=($!)
  if [ ${#pids[@]} -ge 2 ]; then wait "${pids[0]}" || status=1; pids=("${pids[@]:1}"); fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit $status
