#!/usr/bin/env bash
# Sets up the machine when needed, builds the library, tools and tests, runs
# every test. Extra arguments go to CMake (e.g. -DQOREL_SANITIZE=ON).
# BUILD_DIR picks the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
dir=${BUILD_DIR:-build}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
