#!/usr/bin/env bash
# Fails when a source file differs from its clang-format form.
set -euo pipefail
cd "$(dirname "$0")/.."
files=$(git ls-files '*.cpp' '*.h' '*.c')
[ -z "$files" ] && exit 0
clang-format-14 --dry-run --Werror $files
