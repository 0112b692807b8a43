#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Quorvane needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config clang-format
  # the portable core and its tests
  zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
  # X11 capture, clicks and hotkeys
  libx11-dev libxext-dev libxi-dev libxrandr-dev libxdamage-dev
  # microphone
  libpulse-dev libgsm1-dev pulseaudio pulseaudio-utils
  # the player (linked statically against SDL2, libgsm and zlib) and its PNG tool
  libsdl2-dev libpng-dev
  # the portable player stub, built and tested in a Debian 11 root (scripts/build-portable-stub.sh)
  debootstrap binutils util-linux
  # the exporter (quorvane-export): FFmpeg's libraries
  libavcodec-dev libavformat-dev libavfilter-dev libswscale-dev libswresample-dev libavutil-dev
  # the application
  qt6-base-dev qt6-base-dev-tools libgl-dev fonts-wqy-microhei
  # what the tests and benchmarks drive
  xvfb xdotool x11-apps x11-utils trayer sox ffmpeg xterm imagemagick
)

if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${packages[@]}"
