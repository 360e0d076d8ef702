#!/usr/bin/env bash
# Builds the program and its program directory, then starts it there.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target compsel progdir
cd build/progdir-out
exec ./compsel
