#!/usr/bin/env bash
# The peak memory of a GIF export, which must follow the screen's size and not the clip's length:
# a synthetic recording (build/bin/export_scene: a terminal at work, a moving pointer, clicks) is
# exported to GIF and /usr/bin/time -v gives the maximum resident set size.
#
#   bench/gif-memory.sh [BUILD_DIR]      (default: build; needs quorvane-export, export_scene)
#
# Environment: SIZE (1920x1080), FPS (10), SECONDS_LONG (600). Run it at two lengths to see the
# peak stay put.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
size=${SIZE:-1920x1080}
fps=${FPS:-10}
seconds=${SECONDS_LONG:-600}
width=${size%x*} height=${size#*x}
for program in quorvane-export export_scene HeadFile.hdf; do
  [ -x "$build/bin/$program" ] || { echo "gif-memory: $build/bin/$program is missing; build first" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "gif-memory: /usr/bin/time is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bin/export_scene" "$build/bin/HeadFile.hdf" "$work/scene.exe" "$width" "$height" "$fps" "$seconds"
echo "recording: ${width}x${height}, $fps fps, $seconds s, $(stat -c %s "$work/scene.exe") bytes"
/usr/bin/time -v -o "$work/time" "$build/bin/quorvane-export" "$work/scene.exe" "$work/out.gif" >/dev/null 2>"$work/err" ||
  { cat "$work/err" >&2; exit 1; }
awk -F': ' '/Maximum resident set size/ { peak = $2 } /Elapsed \(wall clock\)/ { wall = $2 }
  END { printf "GIF export: peak RSS %.1f MB, %s wall\n", peak / 1024, wall }' "$work/time"
echo "GIF: $(stat -c %s "$work/out.gif") bytes"
