#!/usr/bin/env bash
# Sets up the machine when needed, builds the library and the qorel tool in
# build/, then shows the sample bundle: the TV root page as a tvOS device
# running version 2.5 in German sees it, the playback page with its hidden
# items and why, and a few remote-control steps through the focus grid.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target qorel_cli -j"$(nproc)" >/dev/null
qorel=build/tools/qorel
bundle=examples/sample.bundle.json
run() { echo "\$ qorel $*"; "$qorel" "$@"; echo; }
run render "$bundle" settings.json --platform tvOS --app-version 2.5 --lang de --max-depth 0
run render "$bundle" settings.json playback --platform tvOS --app-version 2.3 --all --max-depth 0
run tv "$bundle" settings.json --platform tvOS --keys Down,Enter,Down,Escape
