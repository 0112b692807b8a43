#!/usr/bin/env bash
# Runs one command with a private PulseAudio server whose only (and so default) source is a
# 440 Hz sine at 8000 Hz, and stops the server afterwards. The command finds the server through
# PULSE_SERVER. Another source module can be given in QUORVANE_PULSE_SOURCE. The sine source
# renders up to two seconds ahead of time: right for "sound arrives", not for timing checks.
# Works as root (as in CI) and side by side with other runs: every run has its own folder.
set -u
source_module=${QUORVANE_PULSE_SOURCE:-module-sine-source source_name=sine frequency=440 rate=8000}
dir=$(mktemp -d /tmp/quorvane-pulse-XXXXXX)
socket=$dir/native
(
  export HOME=$dir XDG_RUNTIME_DIR=$dir XDG_CONFIG_HOME=$dir \
    PULSE_RUNTIME_PATH=$dir/runtime PULSE_STATE_PATH=$dir/state
  unset PULSE_SERVER DBUS_SESSION_BUS_ADDRESS
  exec pulseaudio --daemonize=no --exit-idle-time=-1 -n --system=false --use-pid-file=no \
    --realtime=no --high-priority=no --log-target=stderr \
    -L "$source_module" -L "module-native-protocol-unix auth-anonymous=1 socket=$socket"
) >"$dir/log" 2>&1 &
server=$!

cleanup() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$dir"
}

export PULSE_SERVER=unix:$socket
for _ in $(seq 1 300); do
  if ! kill -0 "$server" 2>/dev/null; then break; fi
  if pactl info >/dev/null 2>&1; then ready=1; break; fi
  sleep 0.1
done
if [ -z "${ready:-}" ]; then
  echo "run-with-pulse: pulseaudio did not start" >&2
  cat "$dir/log" >&2
  cleanup
  exit 1
fi
"$@"
status=$?
cleanup
exit $status
