#!/usr/bin/env bash
# Runs a Windows program under Wine in a virtual desktop of its own, whose resolution the program
# may change (Wine on a bare X server offers only the server's one mode):
#   run-with-wine-desktop.sh PREFIX WIDTHxHEIGHT PROGRAM.exe ARGS...
# The desktop is tied to the program's file name in the prefix's registry, so that only this
# program runs in it.
set -u
prefix=$1 size=$2 program=$3
shift 3
runner=$(dirname "$0")/run-with-wine.sh
name=$(basename "$program")
"$runner" "$prefix" reg add "HKCU\\Software\\Wine\\AppDefaults\\$name\\Explorer" /v Desktop /d "${name%.exe}" /f \
  >/dev/null || exit
"$runner" "$prefix" reg add "HKCU\\Software\\Wine\\Explorer\\Desktops" /v "${name%.exe}" /d "$size" /f >/dev/null || exit
exec "$runner" "$prefix" "$program" "$@"
