#!/usr/bin/env bash
# CPU that the player takes to play a 1920x1080 recording at 10 frames a second, on a private
# Xvfb of that size (the window at 1:1). The recording is player_bench's: a 600x500 window
# whose content scrolls in every frame, typing, a band of the screen now and then.
#   bench/player-cpu.sh BUILD_DIR [SECONDS] [light]   (light: typing only, no scrolling window)
set -euo pipefail
build=${1:?usage: player-cpu.sh BUILD_DIR [SECONDS] [light]}
seconds=${2:-20}
bin=$build/bin
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bin/player_bench" --write "$tmp/raw.rec" $((seconds + 10)) "${3:-}"
cat "$bin/HeadFile.hdf" "$tmp/raw.rec" > "$tmp/SCR_bench.exe"
chmod +x "$tmp/SCR_bench.exe"
echo "stub: $(stat -c %s "$bin/HeadFile.hdf") bytes; recording: $(stat -c %s "$tmp/raw.rec") bytes for $((seconds + 10)) s"

measure() {
  "$tmp/SCR_bench.exe" &
  pid=$!
  ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
  sleep 3  # past start-up and the first full screen
  t0=$(ticks)
  s0=$(date +%s.%N)
  sleep "$seconds"
  t1=$(ticks)
  s1=$(date +%s.%N)
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  hz=$(getconf CLK_TCK)
  awk -v a="$t0" -v b="$t1" -v s="$s0" -v e="$s1" -v hz="$hz" \
    'BEGIN { printf "player CPU while playing: %.1f %% of one core over %.1f s\n", 100 * (b - a) / hz / (e - s), e - s }'
}
export -f measure
export tmp seconds
QUORVANE_XVFB_SCREEN=1920x1080x24 "$(dirname "$0")/../tests/support/run-with-xvfb.sh" bash -c measure
