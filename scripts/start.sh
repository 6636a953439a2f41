#!/usr/bin/env bash
# Builds the program and starts it in this terminal, from build/ where its files lie.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target timbral textfiles
cd build
exec ./timbral
