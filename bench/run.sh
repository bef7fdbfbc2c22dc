#!/usr/bin/env bash
# Sets the machine up when needed, builds the benchmarks (Release) and runs
# them pinned to one core, with repetitions in random order where a program
# prints ratios (its tables use the least time of each), then prints one
# ratio table from the "ROW" lines of every program, in a fixed order.
# Usage: bench/run.sh [program ...] (default: all of them).
#        bench/run.sh --build-only   builds them and runs nothing (CI does, so
#                                    that the benchmarks keep building)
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
if [ "${1:-}" = --build-only ]; then
  echo "bench: built in $dir"
  exit 0
fi
if [ $# -gt 0 ]; then
  programs=("$@")
else
  programs=()
  for src in bench/*_bench.cpp; do programs+=("$(basename "$src" .cpp)"); done
fi
out="$dir/bench-out"
rm -rf "$out"
mkdir -p "$out"
repeated=(--benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true
  --benchmark_report_aggregates_only=true)
for p in "${programs[@]}"; do
  echo "== $p"
  args=(--benchmark_color=false ${BENCH_ARGS:-})
  case "$p" in
    request_path_bench | json_views_bench) args+=(--seed="$seed" "${repeated[@]}") ;;
    load_parse_bench | search_bench) args+=("${repeated[@]}") ;;
    hostile_bench) args+=(--benchmark_repetitions=3 --benchmark_enable_random_interleaving=true) ;;
  esac
  taskset -c "$core" "$dir/bench/$p" "${args[@]}" | tee "$out/$p.txt"
done

# The rows in the order of the table; a program that was not run (or is not
# in this tree) leaves its rows' slot marked.
slot() { # order, what, program
  if ! grep -qh "^ROW $1 " "$out"/*.txt 2>/dev/null; then
    printf 'ROW %s | %s | - | from %s, not run | - | - | \n' "$1" "$2" "$3"
  fi
}
echo
echo "== ratio table (least time of interleaved repetitions, pinned to core $core)"
{
  grep -h '^ROW ' "$out"/*.txt || true
  slot 01 "result JSON vs yyjson mutable build + write" json_views_bench
  slot 02 "result JSON vs the yyjson write alone" json_views_bench
  slot 03 "bundle load, plain, 6 x 20,000-key strings" load_parse_bench
  slot 04 "bundle load, zlib, the same" load_parse_bench
  slot 05 "reload over a previous load" load_parse_bench
  slot 06 "parse arena per byte, minified" load_parse_bench
  slot 07 "parse arena per byte, as edited" load_parse_bench
  slot 08 "peak heap of a first parse per byte, minified" load_parse_bench
  slot 09 "200,000 empty objects, arena per object" load_parse_bench
  slot 10 "focus / layout JSON vs a direct yyjson write" json_views_bench
  slot 11 "add + first parse vs yyjson read, 5 KB ... 48 MB" load_parse_bench
  slot 12 "search, every item matches (e)" search_bench
  slot 13 "search, 656 results (quality)" search_bench
  slot 14 "search, no result (zzqx)" search_bench
  slot 15 "render ns/node, 1, 10 and 50 MB" load_parse_bench
} | sort -s -k2,2n | sed 's/^ROW [0-9]* | //' |
  awk -F' [|] ' 'BEGIN { printf "%-48s %12s  %-30s %12s %8s  %s\n", "stage", "now", "baseline", "its time", "ratio", "goal" }
    { printf "%-48s %12s  %-30s %12s %8s  %s\n", $1, $2, $3, $4, $5, $6 }'
