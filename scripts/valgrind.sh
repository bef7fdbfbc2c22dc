#!/usr/bin/env bash
# Builds the tests without sanitizers (build-valgrind, Debug) and runs every
# test program under valgrind's memcheck: any memory error or any leaked
# block (definite, indirect or possible) fails the run. Programs run two at a
# time (JOBS to change); each one's output is kept in build-valgrind/valgrind/.
# Extra arguments go to CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

dir=${BUILD_DIR:-build-valgrind}
jobs=${JOBS:-2}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DQOREL_SANITIZE=OFF -DQOREL_COVERAGE=OFF \
  -DQOREL_TOOLS=OFF -DQOREL_TESTS=ON "$@" >/dev/null
cmake --build "$dir" -j"$jobs"

# Tests too slow under valgrind, which checks every byte they touch; the
# plain and sanitizer runs of CI still run them.
declare -A SKIP=(
  # each inflates 128 MiB of zeros up to the output cap (about a minute together)
  [store_test]="Store.ZlibBombHitsTheSizeCap:Store.ZlibStreamsEndingAtTheCap"
  # the corpus inputs of 8 to 128 MiB, under three budgets each (the nesting ones stay)
  [hostile_test]="*Zlib*InflateCap*:*EmptyObjects*:*OneMemberObjects*:*MillionMembers*:*StringsTable*:*KeysAndTexts*:*IdenticalEntries*"
)

logs="$dir/valgrind"
rm -rf "$logs"
mkdir -p "$logs"

run_one() {
  local bin=$1 name filter=()
  name=$(basename "$bin")
  [ -n "${SKIP[$name]:-}" ] && filter=(--gtest_filter="-${SKIP[$name]}")
  local start=$SECONDS rc=0
  valgrind --tool=memcheck --leak-check=full --errors-for-leak-kinds=definite,indirect,possible \
    --error-exitcode=1 --quiet "$bin" --gtest_color=no "${filter[@]}" >"$logs/$name.log" 2>&1 ||
    rc=$?
  echo "$rc $((SECONDS - start))" >"$logs/$name.rc"
}

start=$SECONDS
for bin in "$dir"/tests/*_test; do
  [ -x "$bin" ] || continue
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$bin" &
done
wait

passed=0
failed=0
for rcfile in "$logs"/*.rc; do
  name=$(basename "$rcfile" .rc)
  read -r rc secs <"$rcfile"
  if [ "$rc" -eq 0 ]; then
    passed=$((passed + 1))
    echo "valgrind: $name clean (${secs}s)"
  else
    failed=$((failed + 1))
    echo "valgrind: $name FAILED (exit $rc, ${secs}s); its output:"
    cat "$logs/$name.log"
  fi
done
echo "valgrind: $((SECONDS - start))s for $((passed + failed)) programs"
echo "valgrind: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
