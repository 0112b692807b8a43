#!/usr/bin/env bash
# Installs the Debian packages Quorvane needs, in two lists:
#   scripts/setup-debian.sh --run   what building and running the programs need (scripts/run.sh):
#                                   the bar, quorvane-record and the host-linked player
#   scripts/setup-debian.sh [--all] that and what the tests, the exporter, the portable player
#                                   stub, the Windows build and the package add (scripts/test.sh)
# On a bare Debian 12 the first is about 300 packages (190 MB to download), both about 720
# (580 MB). Safe to run again: apt-get skips what is already there.
set -euo pipefail

case "${1:---all}" in
  --run) which=run ;;
  --all) which=all ;;
  *) echo "usage: scripts/setup-debian.sh [--run|--all]" >&2; exit 2 ;;
esac

# Building and running the programs.
run_packages=(
  # toolchain
  g++ cmake ninja-build pkg-config
  # the portable core
  zlib1g-dev
  # X11 capture, clicks and hotkeys
  libx11-dev libxext-dev libxi-dev libxrandr-dev libxdamage-dev
  # microphone (the desktop's own sound server records)
  libpulse-dev libgsm1-dev
  # the player (linked statically against SDL2, libgsm and zlib) and its PNG tool
  libsdl2-dev libpng-dev
  # Wayland capture: the screen cast portal over sd-bus, frames through PipeWire
  libpipewire-0.3-dev libspa-0.2-dev libsystemd-dev
  # ... hot keys there through the global shortcuts portal (key names from xkbcommon)
  libxkbcommon-dev
  # the application (qt6-wayland: the bar on a Wayland session; the font: its Chinese texts)
  qt6-base-dev qt6-base-dev-tools qt6-wayland libgl-dev fonts-wqy-microhei
)

# What the tests, the exporter and the packaging add.
test_packages=(
  # the style check, the tests and benchmarks
  clang-format libgtest-dev libgmock-dev libbenchmark-dev
  # the tests' private sound servers
  pulseaudio pulseaudio-utils
  # the portable player stub, built and tested in a Debian 11 root (scripts/build-portable-stub.sh)
  debootstrap binutils util-linux
  # the exporter (quorvane-export): FFmpeg's libraries (about 140 packages, 95 MB, so not in the
  # first list: recording and playing do without it)
  libavcodec-dev libavformat-dev libavfilter-dev libswscale-dev libswresample-dev libavutil-dev
  # the headless Wayland session the tests start (tests/support/run-with-sway.sh)
  sway swaybg pipewire pipewire-bin wireplumber xdg-desktop-portal xdg-desktop-portal-wlr dbus
  # ... and a headless Plasma whose portal binds global shortcuts (tests/support/run-with-kwin.sh;
  # qtwayland5: the KDE portal backend aborts without it)
  kwin-wayland xdg-desktop-portal-kde qtwayland5
  # ... and a headless GNOME for the screen cast (tests/support/run-with-mutter.sh; gdbus seeds its grant)
  mutter xdg-desktop-portal-gnome libglib2.0-bin
  # ... and the Wayland clients those tests run (the moving square, the virtual pointer)
  libwayland-dev libwayland-bin wayland-protocols
  # the fuzz targets (tests/fuzz/run.sh): clang with libFuzzer and the sanitizers
  clang-14 libclang-rt-14-dev
  # what the tests and benchmarks drive
  xvfb xdotool x11-apps x11-utils trayer sox ffmpeg xterm imagemagick time
  # an X server that keeps monitors made with `xrandr --setmonitor` (Xvfb forgets them), and xrandr
  # (tests/support/run-with-xorg-dummy.sh)
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
  # the Debian package (cpack's dpkg-shlibdeps, which needs file) and its desktop entry's check
  dpkg-dev file desktop-file-utils
  # the Windows programs, cross-built with MinGW-w64 and tested under Wine (whose sound reaches
  # the tests' PulseAudio servers through libpulse0)
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine64 wine libpulse0
)

packages=("${run_packages[@]}")
[ "$which" = all ] && packages+=("${test_packages[@]}")

if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
# Others may be installing at the same time: wait for the lock rather than fail.
$SUDO apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends "${packages[@]}"
