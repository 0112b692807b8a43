#!/usr/bin/env bash
# Cross-builds the Windows programs and their tests into build-win/ with MinGW-w64 (programs in
# build-win/bin: quorvane.exe, quorvane-record.exe, HeadFile.hdf).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DQUORVANE_BUILD_BENCH=OFF
cmake --build build-win -j"$(nproc)" "$@"
