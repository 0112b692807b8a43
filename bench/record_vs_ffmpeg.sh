#!/usr/bin/env bash
# Records the same screen with quorvane-record and with ffmpeg's x11grab (qtrle and zmbv, the
# lossless screen codecs nearest to the recording format), side by side, and prints each one's
# CPU seconds and file size, and each recorder's CPU as a share of qtrle's (the goals: still
# <= 0.10, terminal <= 0.30, drag <= 0.35).
#
#   bench/record_vs_ffmpeg.sh [BUILD_DIR [BASELINE_DIR]]
#     BUILD_DIR holds bin/quorvane-record (default: build); BASELINE_DIR another build's bin/
#     (an older one, say), recorded in the same run under the same load as "baseline".
#
# Environment: RUN_SECONDS (20), FPS (10), SCREEN (1920x1080x24), SCENES ("still terminal drag"),
# DEPTH (32), ZMBV (1: also ffmpeg's zmbv; 0: qtrle only), KEEP (a folder that keeps each
# scene's recording as SCENE.exe, for bench/compress_levels).
# Scenes: still - a terminal showing a page of text and nothing else happening;
#         terminal - a terminal printing a line every 100 ms;
#         drag - that page of text in a 640x480 window moved about by xdotool every 50 ms;
#         browser (not run unless named) - Chromium filling the screen with a long page of text
#           over a photo-like background (a gradient with grain), scrolled every 100 ms (five
#           seconds down, five up): the large packets of a real desktop, for bench/compress_levels.
# CPU is the recorder's own (user + system, from wait4 via /usr/bin/time) plus the X server's,
# read from /proc before and after each run; the X server's share is given net of what the scene
# alone costs it over the same time (measured first, without any recorder).
set -euo pipefail

build=${1:-build}
record=$(cd "$build" && pwd)/bin/quorvane-record
seconds=${RUN_SECONDS:-20}
fps=${FPS:-10}
screen=${SCREEN:-1920x1080x24}
scenes=${SCENES:-still terminal drag}
depth=${DEPTH:-32}
zmbv=${ZMBV:-1}
size=${screen%x*}
older=
if [ -n "${2:-}" ]; then
  older=$(cd "$2" && pwd)/bin/quorvane-record
  [ -x "$older" ] || { echo "record_vs_ffmpeg: $older is missing" >&2; exit 1; }
fi

for tool in Xvfb xterm xdotool ffmpeg /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "record_vs_ffmpeg: $tool is missing" >&2; exit 1; }
done
[ -x "$record" ] || { echo "record_vs_ffmpeg: $record is missing; build first" >&2; exit 1; }

work=$(mktemp -d)
xvfb=
scene=
mover=
cleanup() {
  [ -n "$mover" ] && kill "$mover" 2>/dev/null || true
  [ -n "$scene" ] && kill "$scene" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A private server; -noreset keeps it up while no client is connected between the runs.
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset +extension MIT-SHM 3>"$work/displayfd" \
  >/dev/null 2>&1 &
xvfb=$!
read -r -t 30 display <"$work/displayfd" || { echo "record_vs_ffmpeg: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"

hz=$(getconf CLK_TCK)
server_ticks() { awk '{ print $14 + $15 }' "/proc/$xvfb/stat"; }

cp "$(dirname "$record")/HeadFile.hdf" "$work/stub.bin"  # the recorder takes only a player stub

start_scene() {
  local terminal
  case "$1" in
    still) terminal=(-geometry 120x50+0+0 -e sh -c 'ls -l /usr/bin | head -45; exec sleep 100000') ;;
    terminal) terminal=(-geometry 120x50+0+0 -e sh -c \
      'i=0; while :; do i=$((i + 1)); echo "line $i $(date +%T.%N) the quick brown fox"; sleep 0.1; done') ;;
    drag) terminal=(-title dragged -geometry 100x34+0+0 -e sh -c 'ls -l /usr/bin | head -33; exec sleep 100000') ;;
    browser) start_browser; return ;;
    *) echo "record_vs_ffmpeg: no scene $1 (still, terminal, drag, browser)" >&2; exit 1 ;;
  esac
  # xterm itself is the background job, so that stop_scene's kill closes its window: the next
  # scene must not run over a terminal still printing.
  xterm "${terminal[@]}" >/dev/null 2>&1 &
  scene=$!
  sleep 3  # the terminal is up and its first page drawn
  if [ "$1" = drag ]; then
    local window
    window=$(xdotool search --sync --name '^dragged$' | head -n 1)
    # Round and round the screen's middle, 20 steps a second.
    (
      i=0
      while :; do
        i=$((i + 1))
        xdotool windowmove "$window" $((200 + (i * 37) % 800)) $((100 + (i * 23) % 400)) 2>/dev/null || exit 0
        sleep 0.05
      done
    ) &
    mover=$!
  fi
}
start_browser() {
  command -v chromium >/dev/null || { echo "record_vs_ffmpeg: chromium is missing" >&2; exit 1; }
  cat >"$work/page.html" <<'PAGE'
<!DOCTYPE html><html><body style="margin:0;font:16px/1.5 sans-serif">
<canvas id="grain" style="position:fixed;left:0;top:0;z-index:-1"></canvas>
<div id="text" style="width:900px;margin:40px auto;padding:24px;background:#fff;border-radius:6px"></div>
<script>
const c = document.getElementById('grain'), w = c.width = screen.width, h = c.height = screen.height;
const g = c.getContext('2d'), img = g.createImageData(w, h);
let seed = 1;
for (let i = 0; i < w * h; ++i) {
  seed = (seed * 1103515245 + 12345) & 0x7fffffff;
  const n = (seed >> 16) % 7 - 3, x = i % w, y = (i / w) | 0;
  img.data.set([40 + x * 60 / w + n, 80 + y * 80 / h + n, 140 + n, 255], 4 * i);
}
g.putImageData(img, 0, 0);
let html = '<h1 style="background:linear-gradient(90deg,#2a5599,#88aadd);color:#fff;padding:12px">Notes</h1>';
for (let i = 0; i < 400; ++i)
  html += '<p>Paragraph ' + i + ': every seventeenth row is sampled and the bands that changed are grabbed; ' +
          (i % 3 ? '<b>bold words</b> and <i>italics</i> mixed in.' : '<span style="color:#a33">coloured text.</span>') + '</p>';
document.getElementById('text').innerHTML = html;
</script></body></html>
PAGE
  # A session of its own, so that stop_scene ends Chromium's helper processes with it.
  setsid chromium --no-sandbox --no-first-run --disable-gpu --user-data-dir="$work/chromium" --window-position=0,0 \
    --window-size="${size%x*},${size#*x}" "file://$work/page.html" >/dev/null 2>&1 &
  scene=$!
  sleep 8  # Chromium is up and the page drawn
  xdotool mousemove $((${size%x*} / 2)) $((${size#*x} / 2))
  # Five seconds down, five up: every run sees the same scrolling, never the page's end.
  (
    i=0
    while :; do
      i=$((i + 1))
      xdotool click $((i / 50 % 2 ? 4 : 5)) 2>/dev/null || exit 0
      sleep 0.1
    done
  ) &
  mover=$!
}
stop_scene() {
  [ -n "$mover" ] && kill "$mover" 2>/dev/null || true
  [ -n "$mover" ] && wait "$mover" 2>/dev/null || true
  mover=
  kill -- -"$scene" 2>/dev/null || kill "$scene" 2>/dev/null || true
  wait "$scene" 2>/dev/null || true
  scene=
}

# run NAME OUTPUT COMMAND...: prints "NAME own server size"
run() {
  local name=$1 output=$2
  shift 2
  local before after
  before=$(server_ticks)
  /usr/bin/time -f "%U %S" -o "$work/time" "$@" >/dev/null 2>"$work/stderr" || {
    echo "record_vs_ffmpeg: $name failed:" >&2
    cat "$work/stderr" >&2
    exit 1
  }
  after=$(server_ticks)
  read -r user system <"$work/time"
  echo "$name $(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }') \
    $(awk -v a="$after" -v b="$before" -v hz="$hz" 'BEGIN { print (a - b) / hz }') $(stat -c %s "$output")"
}

echo "screen $screen, $seconds s at $fps fps, $depth bits, X server CPU net of the scene's own load;" \
  "load average $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
for s in $scenes; do
  start_scene "$s"
  before=$(server_ticks)
  sleep "$seconds"
  baseline=$(awk -v a="$(server_ticks)" -v b="$before" -v hz="$hz" 'BEGIN { print (a - b) / hz }')
  {
    run quorvane "$work/q.exe" "$record" --depth "$depth" --fps "$fps" --seconds "$seconds" --stub "$work/stub.bin" \
      "$work/q.exe"
    if [ -n "$older" ]; then
      run baseline "$work/b.exe" "$older" --depth "$depth" --fps "$fps" --seconds "$seconds" \
        --stub "$work/stub.bin" "$work/b.exe"
    fi
    run qtrle "$work/q.mov" ffmpeg -y -loglevel error -f x11grab -framerate "$fps" -video_size "$size" \
      -i "$DISPLAY" -t "$seconds" -c:v qtrle "$work/q.mov"
    if [ "$zmbv" = 1 ]; then
      run zmbv "$work/z.avi" ffmpeg -y -loglevel error -f x11grab -framerate "$fps" -video_size "$size" \
        -i "$DISPLAY" -t "$seconds" -c:v zmbv "$work/z.avi"
    fi
  } >"$work/results"
  stop_scene
  if [ -n "${KEEP:-}" ]; then mkdir -p "$KEEP" && cp "$work/q.exe" "$KEEP/$s.exe"; fi

  echo
  echo "scene: $s (the scene alone costs the X server $(printf %.2f "$baseline") s)"
  awk -v base="$baseline" '
    { name[NR] = $1; own[NR] = $2; server[NR] = $3 - base; if (server[NR] < 0) server[NR] = 0; bytes[NR] = $4
      total[NR] = own[NR] + server[NR] }
    END {
      printf "  %-9s %9s %9s %9s %12s\n", "", "own s", "X s", "total s", "file bytes"
      for (i = 1; i <= NR; ++i)
        printf "  %-9s %9.2f %9.2f %9.2f %12d\n", name[i], own[i], server[i], total[i], bytes[i]
      for (i = 1; i <= NR; ++i) if (name[i] !~ /^(quorvane|baseline)$/)
        for (j = 1; j <= NR; ++j) if (name[j] ~ /^(quorvane|baseline)$/)
          printf "  %-8s / %-5s  CPU %.3f   size %.3f\n", name[j], name[i], \
            (total[i] > 0 ? total[j] / total[i] : 0), (bytes[i] > 0 ? bytes[j] / bytes[i] : 0)
    }' "$work/results"
done
