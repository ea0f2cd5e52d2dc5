#!/usr/bin/env bash
# Saves the X screen (or one window, by its title) as a PNG, to look at what a program shows.
#   screenshot.sh out.png            the whole screen of $DISPLAY
#   screenshot.sh out.png "Title"    the window whose name is Title
set -euo pipefail
out=$1
if [ $# -ge 2 ]; then
  id=$(xwininfo -root -tree | grep -F "\"$2\"" | head -n 1 | awk '{print $1}')
  [ -n "$id" ] || { echo "screenshot.sh: no window named $2" >&2; exit 1; }
  import -window "$id" "$out"
else
  import -window root "$out"
fi
