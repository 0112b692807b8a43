#!/usr/bin/env bash
# Prints the Debian mirror apt is configured with (its first "debian" URI), for the build steps
# that fetch a Debian source package or make a Debian root. QUORVANE_DEBIAN_MIRROR overrides it.
set -euo pipefail
if [ -n "${QUORVANE_DEBIAN_MIRROR:-}" ]; then
  echo "${QUORVANE_DEBIAN_MIRROR%/}"
  exit 0
fi
mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
  grep -oE 'https?://[^ ]+/debian/?( |$)' | head -n 1 | tr -d ' ' || true)
if [ -z "$mirror" ]; then
  echo "debian-mirror: apt is configured with no Debian mirror; set QUORVANE_DEBIAN_MIRROR" >&2
  exit 1
fi
echo "${mirror%/}"
