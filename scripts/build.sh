#!/usr/bin/env bash
# Configures and builds everything into build/ (programs land in build/bin). Under CI every
# warning is an error.
set -euo pipefail
cd "$(dirname "$0")/.."
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_WERROR=$werror
cmake --build build -j"$(nproc)"
