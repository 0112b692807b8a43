#!/usr/bin/env bash
# Runs the Windows tests of build-win/ under Wine, on a private Xvfb. The Wine prefix lives in
# build-win/wine; its server is kept running for the whole run (tests are listed by running
# them when CTest starts) and stopped before the X server goes.
set -uo pipefail
cd "$(dirname "$0")/.."
runner=tests/support/run-with-wine.sh
prefix=$PWD/build-win/wine
# CTest's own arguments (-R with a "|" in it, say), quoted for the inner shell.
ctest_args=$(printf ' %q' "$@")
tests/support/run-with-xvfb.sh bash -c "
  $runner '$prefix' --keep || { echo 'run-with-wine: the prefix could not be made' >&2; exit 1; }
  # Now and then Wine fails to start a test program at all (no output, well under a second):
  # a test fails only when it fails twice.
  ctest --test-dir build-win --output-on-failure -j2 --timeout 600 --repeat until-pass:2 $ctest_args
  status=\$?
  $runner '$prefix' --stop
  exit \$status"
