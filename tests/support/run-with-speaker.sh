#!/usr/bin/env bash
# Runs one command with a private PulseAudio server whose only sink, "speaker", plays into
# nothing; what reaches it can be recorded from "speaker.monitor". The command finds the server
# through PULSE_SERVER. Works as root and side by side with other runs.
# `--record-monitor` first: the monitor is recorded for the whole run (16000 Hz, 16-bit mono
# little-endian raw) into the file named by QUORVANE_SPEAKER_MONITOR, for programs that cannot
# start a recorder of their own (those under Wine).
set -u
record=
if [ "${1:-}" = --record-monitor ]; then
  record=1
  shift
fi
dir=$(mktemp -d /tmp/quorvane-speaker-XXXXXX)
socket=$dir/native
(
  export HOME=$dir XDG_RUNTIME_DIR=$dir XDG_CONFIG_HOME=$dir \
    PULSE_RUNTIME_PATH=$dir/runtime PULSE_STATE_PATH=$dir/state
  unset PULSE_SERVER DBUS_SESSION_BUS_ADDRESS
  exec pulseaudio --daemonize=no --exit-idle-time=-1 -n --system=false --use-pid-file=no \
    --realtime=no --high-priority=no --log-target=stderr \
    -L "module-null-sink sink_name=speaker rate=16000 channels=1" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$socket"
) >"$dir/log" 2>&1 &
server=$!
export PULSE_SERVER=unix:$socket
for _ in $(seq 1 300); do
  if ! kill -0 "$server" 2>/dev/null; then break; fi
  if pactl info >/dev/null 2>&1; then ready=1; break; fi
  sleep 0.1
done
if [ -z "${ready:-}" ]; then
  echo "run-with-speaker: pulseaudio did not start" >&2
  cat "$dir/log" >&2
  kill "$server" 2>/dev/null
  rm -rf "$dir"
  exit 1
fi
recorder=
if [ -n "$record" ]; then
  export QUORVANE_SPEAKER_MONITOR=$dir/monitor.raw
  # Small fragments: the samples reach the file within a tenth of a second.
  parec -d speaker.monitor --raw --format=s16le --rate=16000 --channels=1 --latency-msec=100 \
    >"$QUORVANE_SPEAKER_MONITOR" &
  recorder=$!
fi
"$@"
status=$?
[ -n "$recorder" ] && kill "$recorder" 2>/dev/null && wait "$recorder" 2>/dev/null
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$dir"
exit $status
