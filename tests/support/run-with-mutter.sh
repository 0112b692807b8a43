#!/usr/bin/env bash
# Runs one command inside a private headless GNOME session with screen casting: mutter on its
# headless backend with one virtual monitor (1920x1080), a private session bus, PipeWire with
# WirePlumber, xdg-desktop-portal and its GNOME backend only.
#
#   run-with-mutter.sh COMMAND...
#
# The GNOME portal asks the user which monitor to share. So that the command needs no answer, a
# grant for the one monitor is written into the permission store under the restore token
# QUORVANE_RESTORE_TOKEN, in the form the portal stores after a real answer: the frontend keeps,
# under the token in table "screencast", the app's "yes" and the backend's restore data
# ("GNOME", 1, (created, last used, [(stream id, 1 = monitor, <"vendor:product:serial">)])).
# The command gives the token in its options file to skip the dialog.
# Everything runs as the caller, with a runtime, configuration and data folder of its own.
set -u
. "$(dirname "$0")/private-session.sh" mutter
export XDG_RUNTIME_DIR=$base/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export XDG_CONFIG_HOME=$base/config XDG_DATA_HOME=$base/data XDG_CACHE_HOME=$base/cache
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$base/portals"
fail() {
  echo "run-with-mutter: $1" >&2
  tail -n 20 "$base"/*.log >&2
  exit 1
}
wait_for_name() { wait_for_bus_name "$1" || fail "$1 did not appear on the session bus"; }

backend=/usr/libexec/xdg-desktop-portal-gnome
# Exit status 77 tells CTest that the test was skipped.
if ! command -v mutter >/dev/null || [ ! -x "$backend" ]; then
  echo "run-with-mutter: skipped: mutter or xdg-desktop-portal-gnome is not installed" >&2
  exit 77
fi

start_session_bus
# The portal uses the GNOME backend only where the desktop says it is GNOME.
export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland GSETTINGS_BACKEND=memory
unset DISPLAY WAYLAND_DISPLAY

pipewire >"$base/pipewire.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break; sleep 0.05; done
wireplumber >"$base/wireplumber.log" 2>&1 &
pids+=($!)

mutter --headless --virtual-monitor 1920x1080 --wayland --no-x11 --wayland-display wayland-quorvane \
  >"$base/mutter.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/wayland-quorvane" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/wayland-quorvane" ] || fail "mutter did not start"
export WAYLAND_DISPLAY=wayland-quorvane
wait_for_name org.gnome.Mutter.ScreenCast
wait_for_name org.gnome.Mutter.DisplayConfig

# The backend is started here, not by the bus: its dialog needs WAYLAND_DISPLAY.
GDK_BACKEND=wayland "$backend" >"$base/portal-gnome.log" 2>&1 &
pids+=($!)
export QUORVANE_PORTAL_BACKEND_PID=$!
wait_for_name org.freedesktop.impl.portal.desktop.gnome
cp /usr/share/xdg-desktop-portal/portals/gnome.portal "$base/portals/"
XDG_DESKTOP_PORTAL_DIR=$base/portals /usr/libexec/xdg-desktop-portal -r >"$base/portal.log" 2>&1 &
pids+=($!)
wait_for_name org.freedesktop.portal.Desktop

# The grant: the monitor as the portal's backend names it (vendor:product:serial).
state=$(gdbus call --session --dest org.gnome.Mutter.DisplayConfig --object-path /org/gnome/Mutter/DisplayConfig \
  --method org.gnome.Mutter.DisplayConfig.GetCurrentState) || fail "mutter's display state cannot be read"
monitor=$(sed -nE "s/^[^[]*\[\(\('[^']*', '([^']*)', '([^']*)', '([^']*)'\).*/\1:\2:\3/p" <<<"$state")
[ -n "$monitor" ] || fail "no monitor in mutter's display state: $state"
export QUORVANE_RESTORE_TOKEN=11111111-2222-4333-8444-555555555555
gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore \
  --object-path /org/freedesktop/impl/portal/PermissionStore --method org.freedesktop.impl.portal.PermissionStore.Set \
  screencast true "$QUORVANE_RESTORE_TOKEN" "{'': ['yes']}" \
  "<('GNOME', uint32 1, <(int64 0, int64 0, [(uint32 0, uint32 1, <'$monitor'>)])>)>" >/dev/null ||
  fail "the grant cannot be written into the permission store"

run_in_session "$@"
