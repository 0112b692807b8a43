#!/usr/bin/env bash
# Configures and builds everything into build/ (programs land in build/bin) through the preset
# "default" (CMakePresets.json). Under CI (CI=true) every warning is an error.
#   scripts/build.sh [PRESET]    "run": only the programs scripts/run.sh starts
# The portable player stub (build/portable/HeadFile.hdf) is not built here: scripts/test.sh and
# packaging make it (cmake --build build --target portable_stub, as root).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
cmake --preset "$preset"
cmake --build --preset "$preset" -j"$(nproc)"
