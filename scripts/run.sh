#!/usr/bin/env bash
# Installs the Debian packages, builds Quorvane and starts the bar on the desktop ($DISPLAY).
# It runs in build/bin, where the player stub HeadFile.hdf lies: a recording starts only where
# HeadFile.hdf is in the current folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
bash scripts/build.sh
cd build/bin
exec ./quorvane "$@"
