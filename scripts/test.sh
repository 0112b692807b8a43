#!/usr/bin/env bash
# Installs what the build and the tests need, builds, and runs every test through CTest: the
# Linux build in build/, then the Windows build in build-win/ (cross-built with MinGW-w64, run
# under Wine). The tests start their own X servers (Xvfb) and PulseAudio servers.
# QUORVANE_SKIP_SETUP=1 skips the package installation on a machine that has it already.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${QUORVANE_SKIP_SETUP:-0}" != 1 ]; then
  bash scripts/setup-debian.sh
fi
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j2 --timeout 600
bash scripts/build-windows.sh
bash scripts/test-windows.sh
