#!/usr/bin/env bash
# Runs one command inside a private headless Plasma session that offers global shortcuts: KWin on
# its virtual backend (software rendering), a private session bus, xdg-desktop-portal and its KDE
# backend. KWin carries KDE's global shortcuts daemon (org.kde.kglobalaccel on the bus), so the
# command can press a bound shortcut with kglobalaccel's invokeShortcut, without a keyboard.
#
#   run-with-kwin.sh COMMAND...
#
# /usr/bin/kwin_wayland has a file capability (cap_sys_resource) that a container may not grant:
# its exec then fails. A plain copy under the same name carries no capability and runs anywhere.
# Everything runs as the caller, with a runtime, configuration and data folder of its own.
set -u
. "$(dirname "$0")/private-session.sh" kwin
export XDG_RUNTIME_DIR=$base/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export XDG_CONFIG_HOME=$base/config XDG_DATA_HOME=$base/data XDG_CACHE_HOME=$base/cache
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$base/bin" "$base/portals"
fail() {
  echo "run-with-kwin: $1" >&2
  tail -n 20 "$base"/*.log >&2
  exit 1
}
wait_for_name() { wait_for_bus_name "$1" || fail "$1 did not appear on the session bus"; }

backend=$(ls /usr/lib/*/libexec/xdg-desktop-portal-kde 2>/dev/null | head -1)
[ -x /usr/bin/kwin_wayland ] && [ -n "$backend" ] || fail "kwin-wayland or xdg-desktop-portal-kde is not installed"
cp /usr/bin/kwin_wayland "$base/bin/kwin_wayland"

start_session_bus
# The portal uses the KDE backend only where the desktop says it is KDE.
export XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland
unset DISPLAY WAYLAND_DISPLAY

KWIN_COMPOSE=Q "$base/bin/kwin_wayland" --virtual --no-lockscreen --socket wayland-quorvane --width 1280 \
  --height 720 >"$base/kwin.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/wayland-quorvane" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/wayland-quorvane" ] || fail "kwin did not start"
export WAYLAND_DISPLAY=wayland-quorvane
wait_for_name org.kde.kglobalaccel

# The backend is started here, not by the bus: a backend the bus starts lacks WAYLAND_DISPLAY and
# aborts. Only the KDE backend is looked for.
QT_QPA_PLATFORM=wayland "$backend" >"$base/portal-kde.log" 2>&1 &
pids+=($!)
wait_for_name org.freedesktop.impl.portal.desktop.kde
cp /usr/share/xdg-desktop-portal/portals/kde.portal "$base/portals/"
XDG_DESKTOP_PORTAL_DIR=$base/portals /usr/libexec/xdg-desktop-portal -r >"$base/portal.log" 2>&1 &
pids+=($!)
wait_for_name org.freedesktop.portal.Desktop

run_in_session "$@"
