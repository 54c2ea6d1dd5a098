#!/usr/bin/env bash
# Builds everything and runs the whole test suite (unit, GUI under Xvfb, short fuzz runs).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# Formatting is part of the build: every C++ file must match .clang-format.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

# The fuzz targets need clang; they are built apart and run by ctest below.
fuzz_args=()
if command -v clang++ >/dev/null && ls fuzz/fuzz_*.cpp >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDPV_FUZZ=ON -DDPV_TESTS=OFF -DDPV_BENCH=OFF >/dev/null
  cmake --build build-fuzz -j "$jobs"
  fuzz_args=(-DDPV_FUZZ_BIN_DIR="$PWD/build-fuzz/fuzz")
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${fuzz_args[@]}" >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 900
