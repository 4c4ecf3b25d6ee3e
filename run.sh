#!/usr/bin/env bash
# Installs what is missing, builds the program into build/bin and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANIX_TESTS=OFF -DTOLVANIX_BENCH=OFF >/dev/null
cmake --build build --target tolvanix
exec build/bin/tolvanix "$@"
