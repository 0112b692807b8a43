# Sourced after private-session.sh by the run-with-*.sh scripts that need a private PulseAudio
# server. Works as root (as in CI) and side by side with other runs: each uses its own folder.
#   start_pulse_server NAME [-L MODULE]...   the server with these modules, its socket loaded
#                                            last; exports PULSE_SERVER; false (its log shown)
#                                            when it did not start within 30 s
start_pulse_server() {
  local name=$1
  shift
  local socket=$base/native
  (
    export HOME=$base XDG_RUNTIME_DIR=$base XDG_CONFIG_HOME=$base \
      PULSE_RUNTIME_PATH=$base/runtime PULSE_STATE_PATH=$base/state
    unset PULSE_SERVER DBUS_SESSION_BUS_ADDRESS
    # The socket comes last: it accepts clients as soon as its module is loaded.
    exec pulseaudio --daemonize=no --exit-idle-time=-1 -n --system=false --use-pid-file=no \
      --realtime=no --high-priority=no --log-target=stderr \
      "$@" -L "module-native-protocol-unix auth-anonymous=1 socket=$socket"
  ) >"$base/pulse.log" 2>&1 &
  local server=$!
  pids+=("$server")
  export PULSE_SERVER=unix:$socket
  for _ in $(seq 1 300); do
    if ! kill -0 "$server" 2>/dev/null; then break; fi
    if pactl info >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  echo "$name: pulseaudio did not start" >&2
  cat "$base/pulse.log" >&2
  return 1
}
