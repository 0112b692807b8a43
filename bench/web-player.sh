#!/usr/bin/env bash
# The web player in headless Chromium on 1920x1080 recordings at 10 frames a second made by
# export_scene (a terminal at work, bursts that scroll the whole screen, pointer, clicks, sound):
# 60 s (also played at 1x from its start), 10 minutes and an hour. It tells the time to read
# each, to build the seek index, each seek's time and the module's memory.
#   bench/web-player.sh BUILD_DIR [MINUTES_OF_THE_LONG_ONE]   (0: no long one; default 60)
set -euo pipefail
build=$(cd "${1:?usage: web-player.sh BUILD_DIR [MINUTES]}" && pwd)
long=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
node_dir=$build/tests/platform/web/node
[ -d "$node_dir/node_modules/puppeteer-core" ] || (cd "$node_dir" && npm ci --no-audit --no-fund --loglevel=error)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
lengths="60 600"
[ "$long" -gt 0 ] && lengths="$lengths $((long * 60))"
recordings=()
for s in $lengths; do
  "$build/bin/export_scene" "$build/bin/HeadFile.hdf" "$tmp/scene-$s.exe" 1920 1080 10 "$s"
  recordings+=("$tmp/scene-$s.exe")
done
recordings[0]+=+play
cp "$here/web-player-bench.mjs" "$node_dir/"
cd "$node_dir"
node web-player-bench.mjs "$(command -v chromium)" "$build/bin/quorvane-player.js" "${recordings[@]}"
