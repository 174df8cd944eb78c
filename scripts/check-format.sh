#!/usr/bin/env bash
# Checks that every C and C++ file of the project is formatted as
# .clang-format says; `clang-format -i FILE` mends one that is not.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
clang-format --dry-run --Werror "${files[@]}"
echo "${#files[@]} files formatted as .clang-format says"
