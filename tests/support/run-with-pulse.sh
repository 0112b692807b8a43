#!/usr/bin/env bash
# Runs one command with a private PulseAudio server and stops the server afterwards (also when
# stopped itself). The command finds the server through PULSE_SERVER. The server's only (and so
# default) source is a pipe fed with a 440 Hz tone at exactly 8000 samples a second of
# wall-clock time, so recorded lengths match the time recorded. (The sine source module renders
# up to two seconds ahead of time.)
# Works as root (as in CI) and side by side with other runs: every run has its own folder.
set -u
. "$(dirname "$0")/private-session.sh" pulse
. "$(dirname "$0")/pulse-server.sh"
fifo=$base/tone
# The pipe source reads only while something records from it: a loopback into a null sink keeps
# it read, so no old tone piles up.
start_pulse_server run-with-pulse \
  -L "module-pipe-source source_name=tone format=s16le rate=8000 channels=1 file=$fifo" \
  -L "module-null-sink sink_name=drain rate=8000 channels=1" \
  -L "module-loopback source=tone sink=drain" || exit 1

# One second of the tone holds exactly 440 periods, so it repeats without a seam. Every 20 ms the
# feeder writes what the clock says is due, so a late wake-up catches up instead of drifting.
tone=$base/tone.raw
sox -n -t raw -r 8000 -e signed -b 16 -c 1 -L "$tone" synth 1 sine 440 vol 0.4
(
  exec 3<>"$fifo"
  start=${EPOCHREALTIME/./}
  written=0
  while :; do
    now=${EPOCHREALTIME/./}
    due=$(((now - start) * 8000 / 1000000))
    while [ "$written" -lt "$due" ]; do
      offset=$((written % 8000))
      n=$((due - written))
      [ $((offset + n)) -gt 8000 ] && n=$((8000 - offset))
      dd if="$tone" iflag=skip_bytes,count_bytes skip=$((2 * offset)) count=$((2 * n)) bs=4096 \
        status=none >&3 || exit 0
      written=$((written + n))
    done
    sleep 0.02
  done
) &
pids+=($!)

run_in_session "$@"
