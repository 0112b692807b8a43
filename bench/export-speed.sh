#!/usr/bin/env bash
# How fast quorvane-export turns a recording into MP4, against real time and against the floor:
# ffmpeg encoding the very same screens from raw video with the same settings (libx264, preset
# veryfast, CRF 20, yuv420p, +faststart). The recording is a terminal at work made by
# build/bin/export_scene (lines typed a few characters a tick, a burst of output every 5 s that
# scrolls the whole screen, a moving pointer with clicks, a 440 Hz tone).
#
#   bench/export-speed.sh [BUILD_DIR [OLDER_BUILD]]
#     BUILD_DIR (default: build) needs quorvane-export, quorvane-play and export_scene; an older
#     build's quorvane-export and quorvane-play are timed on the same recording in the same run.
# The player's decoding is timed too: quorvane-play --png of the last frame inflates and paints
# every frame of the recording (goal: 50x real time; the export's: 10x).
#
# Environment: SIZE (1920x1080), FPS (10), SECONDS_LONG (60). Wall time depends on what else the
# machine runs; CPU seconds (user + system) are printed beside it.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
older=
[ -n "${2:-}" ] && older=$(cd "$2" && pwd)
size=${SIZE:-1920x1080}
fps=${FPS:-10}
seconds=${SECONDS_LONG:-60}
width=${size%x*} height=${size#*x}
for tool in ffmpeg /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "export-speed: $tool is missing" >&2; exit 1; }
done
for program in quorvane-export quorvane-play export_scene HeadFile.hdf; do
  [ -x "$build/bin/$program" ] || { echo "export-speed: $build/bin/$program is missing; build first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bin/export_scene" "$build/bin/HeadFile.hdf" "$work/scene.exe" "$width" "$height" "$fps" "$seconds"
echo "recording: ${width}x${height}, $fps fps, $seconds s, $(stat -c %s "$work/scene.exe") bytes;" \
  "load average $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"

# Prints "wall user+sys" of a command, from /usr/bin/time.
timed() {
  /usr/bin/time -f "%e %U %S" -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
  awk '{ printf "%.2f %.2f\n", $1, $2 + $3 }' "$work/time"
}
report() {  # name wall cpu file
  awk -v n="$1" -v w="$2" -v c="$3" -v s="$seconds" -v b="$(stat -c %s "$4")" \
    'BEGIN { printf "%-28s %6.2f s wall (%5.1fx real time)  %6.2f s CPU (%5.1fx)  %6.2f MB\n", n, w, s / w, c, s / c, b / 1e6 }'
}

frames=$("$build/bin/quorvane-play" --info "$work/scene.exe" | awk -F': ' '$1 == "FramesFound" { print $2 }')
last=$((frames - 1))
for b in "$build" $older; do
  tag=$([ "$b" = "$build" ] && echo "" || echo ", older build")
  rm -f "$work/export.mp4" "$work/last.png"
  read -r wall cpu < <(timed "$b/bin/quorvane-export" "$work/scene.exe" "$work/export.mp4")
  report "quorvane-export (MP4)$tag" "$wall" "$cpu" "$work/export.mp4"
  read -r wall cpu < <(timed "$b/bin/quorvane-play" --png "$last" "$work/scene.exe" "$work/last.png")
  report "player decoding$tag" "$wall" "$cpu" "$work/last.png"
done

# The floor: the same screens, raw, straight into ffmpeg (the generator's own time not counted).
mkfifo "$work/raw"
"$build/bin/export_scene" "$build/bin/HeadFile.hdf" "$work/again.exe" "$width" "$height" "$fps" "$seconds" --raw \
  >"$work/raw" &
read -r wall cpu < <(timed ffmpeg -v error -y -f rawvideo -pix_fmt bgr0 -s "$size" -r "$fps" -i "$work/raw" \
  -c:v libx264 -preset veryfast -crf 20 -pix_fmt yuv420p -movflags +faststart "$work/floor.mp4")
wait
report "ffmpeg from raw video" "$wall" "$cpu" "$work/floor.mp4"
