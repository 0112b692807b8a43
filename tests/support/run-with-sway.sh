#!/usr/bin/env bash
# Runs one command inside a private headless Wayland session with screen casting: sway on the
# headless backend (1920x1080, software rendering), a private session bus, PipeWire with
# WirePlumber (without it no frames arrive), xdg-desktop-portal and its wlroots backend.
#
#   run-with-sway.sh SHIM.so COMMAND...
#
# sway refuses to run as root, so under root it runs as nobody (uid 65534) with a runtime folder
# of its own; everything else runs as the caller with another runtime folder. SHIM.so is preloaded into
# xdg-desktop-portal-wlr (see DmabufFormatShim.c for why).
# The command finds sway's IPC socket in SWAYSOCK (the screen starts filled with #336699; swaymsg
# changes it), the portal backend's process in QUORVANE_XDPW_PID (to lose the stream) and every
# process of the session in QUORVANE_SESSION_PIDS (for the CPU benchmark).
set -u
shim=$1
shift
. "$(dirname "$0")/private-session.sh" sway
chmod 755 "$base"
sway_runtime=$base/sway
mkdir -m 700 "$sway_runtime"
as_sway=()
if [ "$(id -u)" -eq 0 ]; then
  chown 65534:65534 "$sway_runtime"
  as_sway=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
export XDG_RUNTIME_DIR=$base/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export XDG_CONFIG_HOME=$base/config
mkdir -p "$XDG_CONFIG_HOME/xdg-desktop-portal-wlr" "$base/portals"

cat >"$base/sway.config" <<'CONFIG'
output HEADLESS-1 mode 1920x1080 position 0 0 bg #336699 solid_color
xwayland disable
for_window [app_id=".*"] floating enable, border none
default_border none
focus_follows_mouse no
CONFIG
chmod 644 "$base/sway.config"
"${as_sway[@]}" env -i PATH="$PATH" XDG_RUNTIME_DIR="$sway_runtime" \
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$base/sway.config" \
  >"$base/sway.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  socket=$(ls "$sway_runtime"/wayland-* 2>/dev/null | grep -v lock | head -1)
  [ -n "$socket" ] && break
  sleep 0.1
done
if [ -z "${socket:-}" ]; then
  echo "run-with-sway: sway did not start" >&2
  cat "$base/sway.log" >&2
  exit 1
fi
export WAYLAND_DISPLAY=$socket
for _ in $(seq 100); do
  SWAYSOCK=$(ls "$sway_runtime"/sway-ipc.*.sock 2>/dev/null | head -1)
  [ -n "$SWAYSOCK" ] && break
  sleep 0.1
done
export SWAYSOCK
export XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland
unset DISPLAY

start_session_bus

pipewire >"$base/pipewire.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break; sleep 0.05; done
wireplumber >"$base/wireplumber.log" 2>&1 &
pids+=($!)

# Only the wlroots backend is looked for: with every installed backend the portal's start takes
# about five seconds longer. No chooser: the one output is cast.
cp /usr/share/xdg-desktop-portal/portals/wlr.portal "$base/portals/"
printf '[screencast]\nchooser_type=none\noutput_name=HEADLESS-1\nmax_fps=30\n' \
  >"$XDG_CONFIG_HOME/xdg-desktop-portal-wlr/config"
LD_PRELOAD=$shim /usr/libexec/xdg-desktop-portal-wlr -r -l ERROR >"$base/xdpw.log" 2>&1 &
pids+=($!)
export QUORVANE_XDPW_PID=$!
XDG_DESKTOP_PORTAL_DIR=$base/portals /usr/libexec/xdg-desktop-portal -r >"$base/portal.log" 2>&1 &
pids+=($!)
wait_for_bus_name org.freedesktop.portal.Desktop

export QUORVANE_SESSION_PIDS="${pids[*]}"
run_in_session "$@"
