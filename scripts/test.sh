#!/usr/bin/env bash
# Installs what the build and the tests need, builds, and runs every test: the sanitizer run of
# the core, recorder and player tests, the Windows build (cross-built with MinGW-w64) with its
# tests under Wine, each fuzz target for a minute over its seed corpus, and every Linux test
# through CTest. The tests start their own X servers (Xvfb) and PulseAudio servers.
# QUORVANE_SKIP_SETUP=1 skips the package installation on a machine that has it already.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${QUORVANE_SKIP_SETUP:-0}" != 1 ]; then
  bash scripts/setup-debian.sh --all
fi
bash scripts/build.sh
# The portable player stub, in a Debian 11 root (needs root: debootstrap, chroot). Without it
# its tests are reported skipped.
if [ "$(id -u)" = 0 ]; then
  cmake --build --preset default --target portable_stub
else
  echo "test.sh: not root, so no portable player stub: its tests are skipped" >&2
fi
bash scripts/sanitize.sh
bash scripts/build-windows.sh
bash scripts/test-windows.sh
bash tests/fuzz/run.sh "${QUORVANE_FUZZ_SECONDS:-60}"
# Last, so that its summary closes the run.
ctest --preset default
