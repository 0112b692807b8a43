#!/usr/bin/env bash
# The layers go one way: each folder of src/ may include only from the folders listed for it,
# and the portable core includes no window system, toolkit, sound server or codec header.
set -u
src=$(cd "$(dirname "$0")/../../src" && pwd)
status=0
declare -A allowed=(
  [util]="util"
  [format]="util format"
  [capture]="util format capture"
  [audio]="util audio"
  [recorder]="util format capture audio recorder"
  [app]="util format capture audio recorder app"
  [player]="util format player"
  [edit]="util format edit"
)
for layer in "${!allowed[@]}"; do
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$line")
    if [[ " ${allowed[$layer]} " != *" $target "* ]]; then
      echo "layers: $file reaches up into $target/: ${line#*:}"
      status=1
    fi
  done < <(grep -rHE '^#include "[^"]+/' "$src/$layer")
  if grep -rnE '^#include <(X11/|Q[A-Za-z]|pulse/|SDL|windows\.h|libav|pipewire|spa/|wayland)' "$src/$layer"; then
    echo "layers: $layer/ includes a platform header"
    status=1
  fi
done
[ $status -eq 0 ] && echo "layers: every include goes one way"
exit $status
