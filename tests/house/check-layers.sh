#!/usr/bin/env bash
# The layers go one way: each folder of src/ may include only from the folders listed for it,
# and the portable core includes no window system, toolkit, sound server or codec header.
#   core:      util -> format -> capture, audio -> recorder -> app; player over util and format
#   platform/<name>: the core layers it implements (and what they stand on) and its own folder
#   ui/<name>: app and below, the platform code, and its own folder
#   export/:   util, format and player
set -u
src=$(cd "$(dirname "$0")/../../src" && pwd)
status=0
core_below_app="util format capture audio recorder app"
declare -A allowed=(
  [util]="util"
  [format]="util format"
  [capture]="util format capture"
  [audio]="util audio"
  [recorder]="util format capture audio recorder"
  [app]="$core_below_app"
  [player]="util format player"
  [edit]="util format edit"
  [export]="util format player export"
  # File, clock and the bar's command socket.
  [platform/posix]="util platform/posix"
  # The libgsm codec behind the audio layer's capture device.
  [platform/gsm]="util audio platform/gsm"
  # The microphone (its GSM encoding through platform/gsm).
  [platform/pulse]="util audio platform/pulse platform/gsm"
  # ALSA's messages, quieted for the player.
  [platform/alsa]="util platform/alsa"
  # The screen, clicks and hot keys.
  [platform/x11]="util format capture app platform/x11"
  [platform/wayland]="util format capture app platform/wayland"
  # The player's window and sound; SDL loads ALSA and X11 itself, and the player keeps their
  # messages and late errors from reaching the terminal (platform/alsa, platform/x11).
  [platform/sdl]="util format player platform/sdl platform/alsa platform/x11"
  # The web player: the player's logic over the reader, compiled to WebAssembly.
  [platform/web]="util format player platform/web"
  # Everything the Windows programs stand on: files, screen, sound, hot keys and the player.
  [platform/win32]="$core_below_app player platform/win32 platform/gsm"
  # Which screen, clicks and hot keys a session gets: X11 or the Wayland portal.
  [platform/session]="$core_below_app platform/session platform/x11 platform/wayland"
  [ui/qt]="$core_below_app platform ui/qt"
  [ui/win32]="$core_below_app platform ui/win32"
)
# The core: no window system, toolkit, sound server or codec header.
core="util format capture audio recorder app player"
for folder in "${!allowed[@]}"; do
  [ -d "$src/$folder" ] || continue
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$line")
    ok=
    for entry in ${allowed[$folder]}; do
      if [[ $target == "$entry"/* ]]; then ok=1; break; fi
    done
    if [ -z "$ok" ]; then
      echo "layers: ${file#"$src"/} reaches into ${target%/*}/: ${line#*:}"
      status=1
    fi
  done < <(grep -rHE '^#include "[^"]+/' "$src/$folder")
  if [[ " $core " == *" $folder "* ]] &&
    grep -rnE '^#include <(X11/|Q[A-Za-z]|pulse/|SDL|windows\.h|libav|pipewire|spa/|wayland)' "$src/$folder"; then
    echo "layers: $folder/ includes a platform header"
    status=1
  fi
done
# The exporter is over FFmpeg, and no more.
if grep -rnE '^#include <(X11/|Q[A-Za-z]|pulse/|SDL|windows\.h|pipewire|spa/|wayland)' "$src/export"; then
  echo "layers: export/ includes a platform header"
  status=1
fi
# Every folder of src/ with sources is listed above (apps/ holds the programs, which may use all).
for dir in "$src"/*/ "$src"/platform/*/ "$src"/ui/*/; do
  folder=${dir#"$src"/}
  folder=${folder%/}
  case $folder in apps | platform | ui) continue ;; esac
  if [ -z "${allowed[$folder]+x}" ]; then
    echo "layers: src/$folder has no rule in $(basename "$0")"
    status=1
  fi
done
[ $status -eq 0 ] && echo "layers: every include goes one way"
exit $status
