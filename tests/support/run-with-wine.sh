#!/usr/bin/env bash
# Runs a Windows program under Wine in the prefix PREFIX (made on first use; Wine's own chatter
# off):  run-with-wine.sh PREFIX PROGRAM.exe ARGS...
# `--keep` in place of the program makes the prefix and keeps its wineserver (and Wine's
# background processes) running until `--stop`, so that the tests neither wait ~20 s for a cold
# prefix each nor have their output held open by background processes they started. A new
# prefix goes on setting itself up in the background after `wineboot -i` returns; tests that ran
# meanwhile found it half made and every window they opened cost ~20 s, so --keep waits for it.
set -u
export WINEPREFIX=$1
shift
export WINEDEBUG=${WINEDEBUG:--all}
# Wine writes Windows file names to the disk in the locale's character set: without a UTF-8 locale
# (a bare machine has none set) every name outside ASCII fails with "File not found".
export LC_ALL=C.UTF-8
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
case "${1:-}" in
  --keep)
    mkdir -p "$WINEPREFIX"
    wine wineboot -i >/dev/null 2>&1 || exit
    wineserver -w
    # Wine's services again, started here so that no test's output is held open by them.
    wineserver -p
    wine wineboot >/dev/null 2>&1 || exit
    # Wine's own fonts have no Chinese: the system's WenQuanYi (fonts-wqy-microhei) fills in
    # behind the dialogs' fonts, so that screenshots of the bar show its texts, not boxes.
    for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" "Segoe UI"; do
      wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$face" \
        /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null 2>&1
    done
    exit 0
    ;;
  --stop)
    wineserver -k 2>/dev/null
    exit 0
    ;;
esac
exec wine "$@"
