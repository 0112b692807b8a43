#!/usr/bin/env bash
# Turns each hand-written hex listing here into its binary fixture: the text before each '#' is
# hex bytes. The fixtures are committed; run this after changing a listing.
set -eu
cd "$(dirname "$0")"
for listing in *.hex; do
  sed 's/#.*//' "$listing" | xxd -r -p >"${listing%.hex}.bin"
done
