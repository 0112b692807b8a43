#!/usr/bin/env bash
# Installs the Debian packages the programs need, builds them and starts the bar on the desktop
# ($DISPLAY). Only what runs is installed and built: the bar, quorvane-record and the player
# built against this machine's libraries; scripts/test.sh adds the rest.
# It runs in build/bin, where the player stub HeadFile.hdf lies: a recording starts only where
# HeadFile.hdf is in the current folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh --run
bash scripts/build.sh run
cd build/bin
exec ./quorvane "$@"
