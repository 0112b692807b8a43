#!/usr/bin/env bash
# Runs one command under a private X.Org server with the dummy video driver, on a free display,
# and stops the server afterwards (also when stopped itself). Unlike Xvfb it keeps monitors
# defined with `xrandr --setmonitor`. The server runs as an ordinary process with a config of its
# own, no input devices and no VT; the screen is 1024x768x24 unless QUORVANE_XORG_SCREEN gives
# another WxH. Exits 77 (a skip for CTest) when X.Org or its dummy driver is not installed.
set -u
export LC_ALL=C.UTF-8
xorg=/usr/lib/xorg/Xorg
if [ ! -x "$xorg" ] || [ ! -e /usr/lib/xorg/modules/drivers/dummy_drv.so ]; then
  echo "run-with-xorg-dummy: X.Org with the dummy driver (xserver-xorg-video-dummy) is not installed" >&2
  exit 77
fi
. "$(dirname "$0")/private-session.sh" xorg
screen=${QUORVANE_XORG_SCREEN:-1024x768}
width=${screen%x*}
height=${screen#*x}
mkdir "$base/conf.d"
cat >"$base/xorg.conf" <<CONF
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "${width}x${height}" 60.0 $width $((width + 8)) $((width + 16)) $((width + 24)) $height $((height + 1)) $((height + 2)) $((height + 3))
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "${width}x${height}"
    Virtual $width $height
  EndSubSection
EndSection
CONF
fifo=$base/display
mkfifo "$fifo"
"$xorg" -config "$base/xorg.conf" -configdir "$base/conf.d" -logfile "$base/xorg.log" -displayfd 3 \
  -nolisten tcp -noreset -novtswitch -sharevts -keeptty +extension RANDR 3>"$fifo" >/dev/null 2>&1 </dev/null &
pids+=($!)
display=
if read -r -t 30 display <"$fifo"; then :; fi
if [ -z "$display" ]; then
  echo "run-with-xorg-dummy: X.Org did not start; the end of its log:" >&2
  tail -n 20 "$base/xorg.log" >&2
  exit 1
fi
export DISPLAY=":$display"
run_in_session "$@"
