#!/usr/bin/env bash
# Configures and builds everything into build/ (programs land in build/bin). Under CI every
# warning is an error.
set -euo pipefail
cd "$(dirname "$0")/.."
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_WERROR=$werror
cmake --build build -j"$(nproc)"
# The portable player stub that recordings carry to other desktops (build/portable/HeadFile.hdf),
# built in a Debian 11 root kept in /var/cache/quorvane. It needs root (debootstrap, chroot); its
# tests fail without it.
if [ "$(id -u)" = 0 ]; then
  bash scripts/build-portable-stub.sh build/portable
else
  echo "build.sh: not root, so no portable player stub (scripts/build-portable-stub.sh)" >&2
fi
