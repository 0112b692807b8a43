#!/usr/bin/env bash
# Builds the portable player stub, build/portable/HeadFile.hdf: the program at the head of every
# recording, made to start on any x86-64 Linux desktop with glibc 2.31 or later (Debian 11,
# Ubuntu 20.04 and on). It is compiled inside a Debian 11 root with that root's GCC and C library,
# against a static SDL2 built there from Debian's source package, whose X11, PulseAudio and ALSA
# drivers load their libraries at run time. Everything else (libstdc++, libpng, libgsm, zlib) is
# linked in, so the stub needs only the C library's own shared objects.
#
# The root and the built SDL2 are kept in $QUORVANE_PORTABLE_CACHE (/var/cache/quorvane) and made
# again only when missing or when the stamp below changes; the stub when a source is newer.
# Runs as root, asks nothing, and may run twice at once (a lock keeps them apart).
#   scripts/build-portable-stub.sh [OUTPUT_DIR]     (default build/portable)
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$src/build/portable}")
cache=${QUORVANE_PORTABLE_CACHE:-/var/cache/quorvane}
root=$cache/bullseye-root
# SDL2 comes from bookworm's source package (the one the host stub uses): bullseye's own is not
# complete on the mirror. It builds unchanged against bullseye's headers and C library.
sdl_version=2.26.5+dfsg-1
stamp="bullseye minbase 5; libsdl2 $sdl_version static, no dynapi, x11,pulse,alsa shared"
# libpulse0, not libpulse-dev: its headers are unpacked by hand below, as the package would bring
# GLib's development files and Python along.
packages=g++,make,pkg-config,dpkg-dev,xz-utils,libx11-dev,libxext-dev,libpulse0,libasound2-dev,zlib1g-dev,libpng-dev,libgsm1-dev

if [ "$(id -u)" != 0 ]; then
  echo "build-portable-stub: needs root (debootstrap, chroot)" >&2
  exit 1
fi

# The Debian mirror apt is configured with.
mirror=$(bash "$(dirname "$0")/debian-mirror.sh")

mkdir -p "$cache"
exec 9>"$cache/bullseye-root.lock"
flock 9

make_root() {
  local new=$root.new
  rm -rf "$new"
  echo "build-portable-stub: making the Debian 11 root in $root (from $mirror)"
  if ! command -v debootstrap >/dev/null; then
    apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends debootstrap >/dev/null
  fi
  debootstrap --variant=minbase --include="$packages" bullseye "$new" "$mirror" >"$cache/debootstrap.log" 2>&1 || {
    tail -n 20 "$cache/debootstrap.log" >&2
    exit 1
  }
  echo "deb-src ${mirror%/} bookworm main" >"$new/etc/apt/sources.list.d/sdl-source.list"
  cat >"$new/tmp/build-sdl.sh" <<EOF
set -e
# Downloads run as root: the root's _apt user cannot write here.
echo 'APT::Sandbox::User "root";' >/etc/apt/apt.conf.d/90sandbox
apt-get update -qq
mkdir -p /opt/src && cd /opt/src
apt-get download -qq libpulse-dev
dpkg -x libpulse-dev_*.deb /
apt-get source -qq libsdl2=$sdl_version
# Without the dynamic API's table of every SDL function, the linker can leave out what the
# player never calls (the renderer, YUV, game controllers...): about 0.4 MB less.
grep -q '^#define SDL_DYNAMIC_API 1$' libsdl2-*/src/dynapi/SDL_dynapi.h
sed -i 's/^#define SDL_DYNAMIC_API 1$/#define SDL_DYNAMIC_API 0/' libsdl2-*/src/dynapi/SDL_dynapi.h
mkdir -p /opt/src/sdl-build && cd /opt/src/sdl-build
# Only what the player uses: a window on X11 and sound through PulseAudio or ALSA, each loaded
# with dlopen when it is there. No unwind tables: no exception ever passes through SDL's C code
# (the player gives it no callbacks).
CFLAGS="-Os -ffunction-sections -fdata-sections -fno-asynchronous-unwind-tables -fno-unwind-tables" ../libsdl2-*/configure --prefix=/opt/sdl2 \\
  --disable-shared --enable-static --disable-rpath \\
  --disable-joystick --disable-haptic --disable-hidapi --disable-sensor --disable-power \\
  --disable-filesystem --disable-locale --disable-misc --disable-render \\
  --disable-video-opengl --disable-video-opengles --disable-video-opengles1 --disable-video-opengles2 \\
  --disable-video-vulkan --disable-video-wayland --disable-libdecor --disable-video-kmsdrm \\
  --disable-video-rpi --disable-video-vivante --disable-video-directfb --disable-video-dummy \\
  --disable-video-offscreen --enable-video-x11 --enable-x11-shared \\
  --enable-pulseaudio --enable-pulseaudio-shared --enable-alsa --enable-alsa-shared \\
  --disable-oss --disable-jack --disable-esd --disable-pipewire --disable-arts --disable-nas \\
  --disable-sndio --disable-fusionsound --disable-diskaudio --disable-dummyaudio \\
  --disable-libsamplerate --disable-libudev --disable-dbus --disable-ime --disable-ibus --disable-fcitx \\
  >configure.log
make -j2 >make.log 2>&1 || { tail -n 30 make.log; exit 1; }
make install >/dev/null
cd / && rm -rf /opt/src
EOF
  chroot "$new" bash /tmp/build-sdl.sh
  rm -f "$new/tmp/build-sdl.sh"
  rm -rf "$new/var/cache/apt/archives"/*.deb
  echo "$stamp" >"$new/.quorvane-stamp"
  rm -rf "$root"
  mv "$new" "$root"
}

if [ "$(cat "$root/.quorvane-stamp" 2>/dev/null)" != "$stamp" ]; then
  started=$SECONDS
  make_root
  echo "build-portable-stub: root and SDL2 ready in $((SECONDS - started)) s"
fi

# Nothing to do when the stub is newer than the root, this script and every source file.
if [ -f "$out/HeadFile.hdf" ] &&
  [ -z "$(find "$src/src" "$src/scripts/build-portable-stub.sh" "$root/.quorvane-stamp" -newer "$out/HeadFile.hdf" -print -quit)" ]; then
  echo "build-portable-stub: $out/HeadFile.hdf is up to date"
  exit 0
fi

# The stub, compiled in the root from this tree, which is bound into it for the build (in a
# mount namespace of its own, so nothing stays mounted whatever happens).
mkdir -p "$out"
cat >"$root/tmp/build-stub.sh" <<'EOF'
set -euo pipefail
cd /opt/quorvane-src
objects=/opt/quorvane-out/objects
rm -rf "$objects" && mkdir -p "$objects"
# The player (its list, src/player/sources.txt, is the one CMake reads) and the parts of the core
# it uses; unused code falls away at link time.
sources=()
while read -r group path; do
  case $group in logic | posix | program) sources+=("src/$path") ;; esac
done <src/player/sources.txt
sources+=(src/format/*.cpp src/util/*.cpp src/platform/posix/*.cpp)
flags=(-std=c++20 -Os -DNDEBUG -ffunction-sections -fdata-sections -Wall -Wextra -Isrc
  $(PKG_CONFIG_PATH=/opt/sdl2/lib/pkgconfig pkg-config --cflags sdl2))
printf '%s\n' "${sources[@]}" | xargs -P2 -I{} sh -c 'g++ "$@" -c {} -o '"$objects"'/$(echo {} | tr / _).o' _ "${flags[@]}"
lib=/usr/lib/x86_64-linux-gnu
g++ -o /opt/quorvane-out/HeadFile.hdf "$objects"/*.o /opt/sdl2/lib/libSDL2.a $lib/libpng16.a $lib/libgsm.a $lib/libz.a \
  -static-libstdc++ -static-libgcc -Wl,--gc-sections -Wl,--as-needed -s -lm -ldl -lpthread -lrt
rm -rf "$objects"
EOF
mkdir -p "$root/opt/quorvane-src" "$root/opt/quorvane-out"
unshare --mount --propagation private bash -c '
  set -e
  mount --bind -o ro "$1" "$2/opt/quorvane-src"
  mount --bind "$3" "$2/opt/quorvane-out"
  chroot "$2" bash /tmp/build-stub.sh' _ "$src" "$root" "$out"
rm -f "$root/tmp/build-stub.sh"
ln -sf HeadFile.hdf "$out/quorvane-play"
echo "build-portable-stub: $out/HeadFile.hdf ($(stat -c %s "$out/HeadFile.hdf") bytes)"
