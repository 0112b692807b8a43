#!/usr/bin/env bash
# Runs one command with a private PulseAudio server whose only sink, "speaker", plays into
# nothing; what reaches it can be recorded from "speaker.monitor". The command finds the server
# through PULSE_SERVER. Works as root and side by side with other runs; the server is stopped
# afterwards, also when this script is stopped.
# `--record-monitor` first: the monitor is recorded for the whole run (16000 Hz, 16-bit mono
# little-endian raw) into the file named by QUORVANE_SPEAKER_MONITOR, for programs that cannot
# start a recorder of their own (those under Wine).
set -u
record=
if [ "${1:-}" = --record-monitor ]; then
  record=1
  shift
fi
. "$(dirname "$0")/private-session.sh" speaker
. "$(dirname "$0")/pulse-server.sh"
start_pulse_server run-with-speaker -L "module-null-sink sink_name=speaker rate=16000 channels=1" || exit 1
if [ -n "$record" ]; then
  export QUORVANE_SPEAKER_MONITOR=$base/monitor.raw
  # Small fragments: the samples reach the file within a tenth of a second.
  parec -d speaker.monitor --raw --format=s16le --rate=16000 --channels=1 --latency-msec=100 \
    >"$QUORVANE_SPEAKER_MONITOR" &
  pids+=($!)
fi
run_in_session "$@"
