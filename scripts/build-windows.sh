#!/usr/bin/env bash
# Cross-builds the Windows programs and their tests into build-win/ with MinGW-w64 (the preset
# "mingw"; programs in build-win/bin: quorvane.exe, quorvane-record.exe, HeadFile.hdf).
#   scripts/build-windows.sh [cmake --build options, e.g. --target HeadFile]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset mingw
cmake --build --preset mingw -j"$(nproc)" "$@"
