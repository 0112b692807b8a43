#!/usr/bin/env bash
# Builds the core, recorder and player tests with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ (the preset "asan") and runs them; the first report fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$(nproc)"
ctest --preset asan
