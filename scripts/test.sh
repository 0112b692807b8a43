#!/usr/bin/env bash
# Installs what the build and the tests need, builds, and runs every test: the sanitizer run of
# the core, recorder and player tests first, then every test through CTest (the tests start their
# own X servers and PulseAudio servers), then each fuzz target for a minute over its seed corpus.
# QUORVANE_SKIP_SETUP=1 skips the package installation on a machine that has it already.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${QUORVANE_SKIP_SETUP:-0}" != 1 ]; then
  bash scripts/setup-debian.sh
fi
bash scripts/build.sh
bash scripts/sanitize.sh
ctest --test-dir build --output-on-failure -j2 --timeout 600
bash tests/fuzz/run.sh "${QUORVANE_FUZZ_SECONDS:-60}"
