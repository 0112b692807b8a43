#!/usr/bin/env bash
# CPU of recording a Wayland session through the screen cast portal, against the X11 path and
# ffmpeg's x11grab, on the same pictures at 1920x1080 and 10 fps.
#
#   bench/portal-cpu.sh [BUILD_DIR]     (default: build; needs bin/quorvane-record, bin/HeadFile.hdf,
#                                        bin/quorvane-scene-x11, bin/quorvane_moving_square and
#                                        the dmabuf shim of tests/support/wayland)
#
# Environment: RUN_SECONDS (10), SCENES ("still square full").
# Scenes, the same pictures on both sides: still - a background with a square that stays;
# square - the 100x100 square moves one step every 100 ms; full - the whole screen changes
# colour every second. On Wayland a fullscreen window of tests/support/wayland draws them on a
# headless sway (tests/support/run-with-sway.sh), on X11 quorvane-scene-x11 paints Xvfb's root.
# CPU is user + system seconds: the recorder's own (wait4, via /usr/bin/time) plus its session's
# -- sway, xdg-desktop-portal-wlr, xdg-desktop-portal, PipeWire, WirePlumber and the session bus
# on Wayland, Xvfb on X11 -- read from /proc before and after, net of what the scene alone costs
# the session over the same time (measured first, without a recorder).
#
# Figures (RUN_SECONDS=20, headless sway and Xvfb, CPU seconds own / own + session): a still
# screen through the portal cost 0.31 / 0.38 while every tick copied the whole frame out of the
# stream, and costs 0.13 / 0.20 now that only damage is copied (X11: 0.15 / 0.18); the moving
# square went from 0.79 / 1.32 to 0.53 / 1.07.
set -euo pipefail

if [ "${1:-}" = --inside-sway ]; then build=$2; else build=$(cd "${1:-build}" && pwd); fi
seconds=${RUN_SECONDS:-10}
scenes=${SCENES:-still square full}
here=$(cd "$(dirname "$0")" && pwd)
record=$build/bin/quorvane-record
hz=$(getconf CLK_TCK)

ticks() {  # the user + system ticks of the processes given
  local sum=0 pid
  for pid in "$@"; do
    [ -r "/proc/$pid/stat" ] && sum=$((sum + $(awk '{ print $14 + $15 }' "/proc/$pid/stat")))
  done
  echo "$sum"
}
seconds_between() { awk -v a="$2" -v b="$1" -v hz="$hz" 'BEGIN { printf "%.2f", (a - b) / hz }'; }

# drive SCENE: writes the scene's commands to fd 4 until killed (square steps, colour flips).
drive() {
  case "$1" in
    still) exec sleep 100000 ;;
    square) k=0; while :; do echo "$SQUARE_COMMAND $((k % 10))" >&4; k=$((k + 1)); sleep 0.1; done ;;
    full) i=0; while :; do
      if [ $((i % 2)) = 0 ]; then echo "fill 602040" >&4; else echo "fill 204060" >&4; fi
      i=$((i + 1)); sleep 1; done ;;
  esac
}

# measure NAME OUTPUT PIDS COMMAND...: prints "NAME own session bytes"
measure() {
  local name=$1 output=$2 pids=$3 before after
  shift 3
  before=$(ticks $pids)
  /usr/bin/time -f "%U %S" -o "$work/time" "$@" >/dev/null 2>"$work/stderr" || {
    echo "portal-cpu: $name failed:" >&2
    cat "$work/stderr" >&2
    exit 1
  }
  after=$(ticks $pids)
  read -r user system <"$work/time"
  echo "$name $(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }') $(seconds_between "$before" "$after") $(stat -c %s "$output")"
}

report() {  # SCENE BASELINE RESULTS
  echo
  echo "scene: $1 (the scene alone costs the session $2 s)"
  awk -v base="$2" '
    { session = $3 - base; if (session < 0) session = 0
      printf "  %-16s own %6.2f s  session %6.2f s  total %6.2f s  file %10d bytes\n", $1, $2, session, $2 + session, $4 }' "$3"
}

if [ "${1:-}" = --inside-sway ]; then
  # The Wayland half, run by run-with-sway.sh.
  work=$3
  export SQUARE_COMMAND=""
  for s in $scenes; do
    mkfifo "$work/scene.in"
    "$build/bin/quorvane_moving_square" <"$work/scene.in" >"$work/scene.out" &
    client=$!
    exec 4>"$work/scene.in"
    sleep 2
    (drive "$s") &
    driver=$!
    sleep 1
    before=$(ticks $QUORVANE_SESSION_PIDS)
    sleep "$seconds"
    baseline=$(seconds_between "$before" "$(ticks $QUORVANE_SESSION_PIDS)")
    # xdg-desktop-portal-wlr sends a later cast its first picture only once the screen changes.
    [ "$s" = still ] && (sleep 0.5; echo 1 >&4; sleep 0.2; echo 0 >&4) &
    measure portal "$work/p.exe" "$QUORVANE_SESSION_PIDS" "$record" --backend portal --depth 32 --fps 10 \
      --no-clicks --seconds "$seconds" --stub "$build/bin/HeadFile.hdf" "$work/p.exe" >"$work/results"
    kill "$driver" 2>/dev/null || true
    wait "$driver" 2>/dev/null || true
    exec 4>&-
    wait "$client" 2>/dev/null || true
    rm -f "$work/scene.in"
    report "$s (Wayland: sway, portal, PipeWire)" "$baseline" "$work/results"
  done
  exit 0
fi

for tool in Xvfb ffmpeg /usr/bin/time sway; do
  command -v "$tool" >/dev/null || { echo "portal-cpu: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
chmod 755 "$work"
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "1920x1080 at 10 fps, 32 bits, $seconds s a run; session CPU net of the scene's own load"
SCENES=$scenes RUN_SECONDS=$seconds "$here/../tests/support/run-with-sway.sh" \
  "$build/tests/support/wayland/quorvane_dmabuf_shim.so" "$0" --inside-sway "$build" "$work"

mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset +extension MIT-SHM 3>"$work/displayfd" \
  >/dev/null 2>&1 &
xvfb=$!
read -r -t 30 display <"$work/displayfd" || { echo "portal-cpu: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
export SQUARE_COMMAND=square
for s in $scenes; do
  mkfifo "$work/scene.in"
  "$build/bin/quorvane-scene-x11" <"$work/scene.in" >/dev/null &
  painter=$!
  exec 4>"$work/scene.in"
  echo "square 0" >&4
  sleep 1
  (drive "$s") &
  driver=$!
  sleep 1
  before=$(ticks $xvfb $painter)
  sleep "$seconds"
  baseline=$(seconds_between "$before" "$(ticks $xvfb $painter)")
  {
    measure x11 "$work/x.exe" "$xvfb $painter" "$record" --backend x11 --depth 32 --fps 10 --no-clicks \
      --seconds "$seconds" --stub "$build/bin/HeadFile.hdf" "$work/x.exe"
    measure ffmpeg-qtrle "$work/q.mov" "$xvfb $painter" ffmpeg -y -loglevel error -f x11grab -framerate 10 \
      -video_size 1920x1080 -i "$DISPLAY" -t "$seconds" -c:v qtrle "$work/q.mov"
  } >"$work/results"
  kill "$driver" 2>/dev/null || true
  wait "$driver" 2>/dev/null || true
  echo quit >&4
  exec 4>&-
  wait "$painter" 2>/dev/null || true
  rm -f "$work/scene.in"
  report "$s (X11: Xvfb, with the painter)" "$baseline" "$work/results"
done
