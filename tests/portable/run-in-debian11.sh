#!/usr/bin/env bash
# Runs a command inside the Debian 11 root as on a Debian 11 desktop: the host's /tmp (the test's
# files and the sockets of its X server and PulseAudio server) and /dev are bound in, /proc is
# its own. All in a mount namespace of its own, so nothing stays mounted, and with exec all the
# way, so the command keeps this process's id (the tests stop it by that id).
#   run-in-debian11.sh ROOT COMMAND [ARG...]
set -eu
root=$1
shift
exec unshare --mount --propagation private bash -c '
  set -e
  root=$1
  shift
  mount --bind /tmp "$root/tmp"
  mount --rbind /dev "$root/dev"
  mount -t proc proc "$root/proc"
  exec chroot "$root" "$@"' _ "$root" "$@"
