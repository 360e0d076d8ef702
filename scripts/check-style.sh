#!/usr/bin/env bash
# Checks the house style: every C++ file of the project is formatted as
# .clang-format says, and the production code passes the clang-tidy checks
# of .clang-tidy. Run after a build (clang-tidy reads the build's
# compile_commands.json): scripts/check-style.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-${BUILD_DIR:-build}}

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
echo "clang-format: ${#sources[@]} files"
clang-format --dry-run -Werror "${sources[@]}"

mapfile -t units < <(git ls-files '*.cpp' | grep -vE '^(tests|bench)/')
echo "clang-tidy: ${#units[@]} files"
if ! printf '%s\n' "${units[@]}" | xargs -P"$(nproc)" -n4 clang-tidy -p "$BUILD_DIR" --quiet 2>/dev/null; then
    echo "clang-tidy: the checks above failed" >&2
    exit 1
fi
echo "style: ok"
