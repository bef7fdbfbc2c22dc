#!/usr/bin/env bash
# Sets the machine up when needed, builds the benchmarks (Release) and runs
# them pinned to one core, the request-path benchmark with a fixed seed and
# repetitions in random order (its ratio table uses the least time of each).
# Usage: bench/run.sh [program ...] (default: all of them).
# BUILD_DIR (build-bench), CORE (0), SEED (0x5eed), REPS (9) and BENCH_ARGS
# (extra Google Benchmark flags) change the defaults.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
dir=${BUILD_DIR:-build-bench}
core=${CORE:-0}
seed=${SEED:-0x5eed}
reps=${REPS:-9}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQOREL_BENCH=ON -DQOREL_TESTS=OFF \
  -DQOREL_TOOLS=OFF >/dev/null
cmake --build "$dir" -j2 >/dev/null
if [ $# -gt 0 ]; then
  programs=("$@")
else
  programs=()
  for src in bench/*_bench.cpp; do programs+=("$(basename "$src" .cpp)"); done
fi
for p in "${programs[@]}"; do
  echo "== $p"
  args=(--benchmark_color=false ${BENCH_ARGS:-})
  if [ "$p" = request_path_bench ]; then
    args+=(--seed="$seed" --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true
      --benchmark_report_aggregates_only=true)
  fi
  [ "$p" != json_views_bench ] || args+=(--seed="$seed" --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true)
  taskset -c "$core" "$dir/bench/$p" "${args[@]}"
done
