#!/usr/bin/env bash
# Runs one command with a private PulseAudio server and stops the server afterwards. The command
# finds the server through PULSE_SERVER. The server's only (and so default) source is a pipe fed
# with a 440 Hz tone at exactly 8000 samples a second of wall-clock time, so recorded lengths
# match the time recorded. (The sine source module renders up to two seconds ahead of time.)
# Works as root (as in CI) and side by side with other runs: every run has its own folder.
set -u
dir=$(mktemp -d /tmp/quorvane-pulse-XXXXXX)
socket=$dir/native
fifo=$dir/tone
(
  export HOME=$dir XDG_RUNTIME_DIR=$dir XDG_CONFIG_HOME=$dir \
    PULSE_RUNTIME_PATH=$dir/runtime PULSE_STATE_PATH=$dir/state
  unset PULSE_SERVER DBUS_SESSION_BUS_ADDRESS
  # The pipe source reads only while something records from it: a loopback into a null sink
  # keeps it read, so no old tone piles up. The socket comes last: it accepts clients as soon as
  # its module is loaded.
  exec pulseaudio --daemonize=no --exit-idle-time=-1 -n --system=false --use-pid-file=no \
    --realtime=no --high-priority=no --log-target=stderr \
    -L "module-pipe-source source_name=tone format=s16le rate=8000 channels=1 file=$fifo" \
    -L "module-null-sink sink_name=drain rate=8000 channels=1" \
    -L "module-loopback source=tone sink=drain" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$socket"
) >"$dir/log" 2>&1 &
server=$!
feeder=

cleanup() {
  [ -n "$feeder" ] && kill "$feeder" 2>/dev/null && wait "$feeder" 2>/dev/null
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$dir"
}

export PULSE_SERVER=unix:$socket
for _ in $(seq 1 300); do
  if ! kill -0 "$server" 2>/dev/null; then break; fi
  if [ -p "$fifo" ] && pactl info >/dev/null 2>&1; then ready=1; break; fi
  sleep 0.1
done
if [ -z "${ready:-}" ]; then
  echo "run-with-pulse: pulseaudio did not start" >&2
  cat "$dir/log" >&2
  cleanup
  exit 1
fi

# One second of the tone holds exactly 440 periods, so it repeats without a seam. Every 20 ms the
# feeder writes what the clock says is due, so a late wake-up catches up instead of drifting.
tone=$dir/tone.raw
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
feeder=$!

"$@"
status=$?
cleanup
exit $status
