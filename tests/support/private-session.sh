# Sourced by the run-with-*.sh scripts that start private servers (Xvfb, PulseAudio, a desktop
# session). It keeps the run's folder ($base) and the processes started for it ($pids: each one
# appended as it starts), ends them in reverse order and removes the folder on exit, also when
# the script is stopped (Ctrl-C, a CTest timeout's SIGTERM), and starts a session bus on request.
#   . private-session.sh NAME     (the folder is /tmp/quorvane-NAME-XXXXXX)
base=$(mktemp -d "/tmp/quorvane-$1-XXXXXX")
pids=()
end_session() {
  # One at a time, so that each goes before what it uses (a recorder before its sound server).
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[$i]}" 2>/dev/null && wait "${pids[$i]}" 2>/dev/null
  done
  wait 2>/dev/null
  rm -rf "$base"
}
trap end_session EXIT
# A signal ends the script through its EXIT trap, with the status a shell gives for it.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# A private session bus at $XDG_RUNTIME_DIR/bus, in DBUS_SESSION_BUS_ADDRESS.
start_session_bus() {
  dbus-daemon --session --nofork --print-address=3 --address="unix:path=$XDG_RUNTIME_DIR/bus" 3>"$base/bus" \
    >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$base/bus" ] && break; sleep 0.05; done
  export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$base/bus")
}

# Waits up to 10 s for $1 to have an owner on the session bus; false if it never does.
wait_for_bus_name() {
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:"$1" 2>/dev/null | grep -q true && return 0
    sleep 0.1
  done
  return 1
}

# Runs the command and ends with its status; with QUORVANE_SESSION_LOGS set, a failure shows the
# end of the session's logs.
run_in_session() {
  # In the background, so that a signal reaches the trap at once rather than after the command:
  # the command is then ended with the servers. Its standard input stays the script's.
  "$@" <&0 &
  local command=$!
  pids+=("$command")
  wait "$command"
  local status=$?
  if [ $status -ne 0 ] && [ -n "${QUORVANE_SESSION_LOGS:-}" ]; then
    tail -n 20 "$base"/*.log >&2
  fi
  exit $status
}
