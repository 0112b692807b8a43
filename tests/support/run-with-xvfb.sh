#!/usr/bin/env bash
# Runs one command under a private Xvfb on a free display and stops the server afterwards (also
# when stopped itself). -noreset: the server would otherwise reset (and refuse connections for a
# moment) whenever its last client leaves. The screen is 1024x768x24 unless QUORVANE_XVFB_SCREEN
# says otherwise (e.g. 1366x768x16).
set -u
# X clients of the tests (xdotool matching a title such as "提示") read window names in the
# locale's character set: a UTF-8 one whatever the caller's (a bare machine sets none).
export LC_ALL=C.UTF-8
. "$(dirname "$0")/private-session.sh" xvfb
screen=${QUORVANE_XVFB_SCREEN:-1024x768x24}
fifo=$base/display
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset +extension MIT-SHM +extension XInputExtension \
  +extension RANDR 3>"$fifo" >/dev/null 2>&1 &
pids+=($!)
display=
if read -r -t 30 display <"$fifo"; then :; fi
if [ -z "$display" ]; then
  echo "run-with-xvfb: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$display"
run_in_session "$@"
