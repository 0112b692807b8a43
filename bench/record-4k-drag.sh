#!/usr/bin/env bash
# A 3840x2160 screen at 20 frames a second, 32 bits, while a window is dragged about (xdotool
# moves it every 50 ms) on a private Xvfb: the frames that reach the file against the ticks due
# (400 in 20 s), the ticks skipped, the first tick (the whole screen) and the longest after it (the
# longest the recorder's event loop, the thread that runs the bar's window in the bar, could not
# answer), the peak RSS and the CPU.
# The goals: every frame written, the longest tick under 50 ms, RSS at most 150 MB.
#
#   bench/record-4k-drag.sh [BUILD_DIR [BASELINE_DIR]]
#     BUILD_DIR holds bin/quorvane-record and bin/quorvane-play (default: build); BASELINE_DIR
#     another build's bin/quorvane-record, run the same way in the same run (without --stats
#     where it has none).
#
# Environment: RUN_SECONDS (20), FPS (20), SCREEN (3840x2160x24).
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
record=$build/bin/quorvane-record
play=$build/bin/quorvane-play
seconds=${RUN_SECONDS:-20}
fps=${FPS:-20}
screen=${SCREEN:-3840x2160x24}
older=
if [ -n "${2:-}" ]; then
  older=$(cd "$2" && pwd)/bin/quorvane-record
  [ -x "$older" ] || { echo "record-4k-drag: $older is missing" >&2; exit 1; }
fi
for tool in Xvfb xterm xdotool /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "record-4k-drag: $tool is missing" >&2; exit 1; }
done
for program in "$record" "$play"; do
  [ -x "$program" ] || { echo "record-4k-drag: $program is missing; build first" >&2; exit 1; }
done
# The private Xvfb is the tests' own (tests/support/run-with-xvfb.sh), which runs this script again.
if [ -z "${QUORVANE_BENCH_XVFB:-}" ]; then
  QUORVANE_BENCH_XVFB=1 QUORVANE_XVFB_SCREEN=$screen exec "$(dirname "$0")/../tests/support/run-with-xvfb.sh" \
    "$0" "$build" ${2:+"$(cd "$2" && pwd)"}
fi

work=$(mktemp -d)
scene= mover=
cleanup() {
  for pid in $mover $scene; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp "$build/bin/HeadFile.hdf" "$work/stub.bin"

xterm -title dragged -geometry 160x50+0+0 -e sh -c 'ls -l /usr/bin | head -49; exec sleep 100000' >/dev/null 2>&1 &
scene=$!
window=$(xdotool search --sync --name '^dragged$' | head -n 1)
sleep 2
(
  i=0
  while :; do
    i=$((i + 1))
    xdotool windowmove "$window" $((300 + (i * 53) % 2200)) $((200 + (i * 31) % 1200)) 2>/dev/null || exit 0
    sleep 0.05
  done
) &
mover=$!

echo "screen $screen, $seconds s at $fps fps, 32 bits, a window dragged every 50 ms;" \
  "load average $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
due=$(awk -v s="$seconds" -v f="$fps" 'BEGIN { print int(s * f + 0.5) }')

# run NAME PROGRAM [--stats]
run() {
  local name=$1 program=$2 out=$work/$1.exe
  shift 2
  /usr/bin/time -f "%M %U %S" -o "$work/time" "$program" --depth 32 --fps "$fps" --seconds "$seconds" "$@" \
    --stub "$work/stub.bin" "$out" >/dev/null 2>"$work/stderr" || { cat "$work/stderr" >&2; exit 1; }
  read -r rss user system <"$work/time"
  local frames damaged skipped longest
  frames=$("$play" --info "$out" | awk -F': ' '$1 == "FramesFound" { print $2 }')
  damaged=$("$play" --info "$out" | awk -F': ' '$1 == "Damaged" { print $2 }')
  skipped=$(sed -n 's/.*stats: \([0-9]*\) ticks skipped.*/\1/p' "$work/stderr")
  first=$(sed -n 's/.*first tick \([0-9.]*\) ms.*/\1/p' "$work/stderr")
  longest=$(sed -n 's/.*longest tick after it \([0-9.]*\) ms.*/\1/p' "$work/stderr")
  printf "  %-9s frames %4d of %d (damaged: %s)  skipped ticks %4s  first tick %6s ms, longest after %6s ms  peak RSS %6.1f MB  CPU %6.2f s  file %6.1f MB\n" \
    "$name" "$frames" "$due" "$damaged" "${skipped:--}" "${first:--}" "${longest:--}" "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" \
    "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" "$(awk -v b="$(stat -c %s "$out")" 'BEGIN { print b / 1e6 }')"
}

run quorvane "$record" --stats
if [ -n "$older" ]; then run baseline "$older"; fi
