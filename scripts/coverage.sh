#!/usr/bin/env bash
# Coverage of the library sources (src/) by the test suite: a Debug build with
# gcov instrumentation in build-coverage, every test run once, then a line and
# branch report from gcovr, printed as a summary and a per-file table and
# written as HTML to build-coverage/coverage/index.html. Extra arguments go to
# CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

SUDO=$([ "$(id -u)" -ne 0 ] && echo sudo || true)
if ! command -v gcovr >/dev/null; then
  echo "coverage: installing gcovr"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq gcovr
fi

dir=${BUILD_DIR:-build-coverage}
jobs=${JOBS:-$(nproc)}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DQOREL_COVERAGE=ON -DQOREL_SANITIZE=OFF \
  -DQOREL_TOOLS=OFF -DQOREL_TESTS=ON "$@" >/dev/null
cmake --build "$dir" -j"$jobs"

# Counts from an earlier run would add up with this one's.
find "$dir" -name '*.gcda' -delete
status=0
ctest --test-dir "$dir" -j"$jobs" --output-on-failure >"$dir/ctest.log" 2>&1 || status=$?
tail -n 3 "$dir/ctest.log"

out="$dir/coverage"
rm -rf "$out"
mkdir -p "$out"
# Only the library's objects: the test programs' counts are not wanted, and
# gcov runs that share headers must not overwrite each other's output (so no
# parallel gcov either). Branches the compiler adds for exceptions and
# provably dead paths are not the code's own decisions.
report() {
  gcovr --root . --object-directory "$dir" --filter 'src/' \
    --exclude-unreachable-branches --exclude-throw-branches "$@" \
    "$dir/CMakeFiles/qorel_obj.dir"
}
report --html-details "$out/index.html" --html-title "qorel coverage" \
  --txt "$out/summary.txt" --print-summary >"$out/totals.txt"
report --branches --txt "$out/branches.txt"
cat "$out/summary.txt"
echo "coverage: branches by file in $out/branches.txt"
cat "$out/totals.txt"
echo "coverage: HTML report in $out/index.html"
exit "$status"
