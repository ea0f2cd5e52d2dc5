#!/bin/bash
# scripts/run.sh as a user meets it on a desktop with a window manager (openbox on a private
# X server): a photo given as a Linux path opens, the main window is decorated and Ctrl+N
# typed on the keyboard reaches it, and a second start with another file hands the file to
# the running copy and leaves it and its unsaved new image alone.
# Environment: QD_SOURCE_DIR, QD_BIN_DIR, QD_ARCH (set by the test registration).
set -u
src=${QD_SOURCE_DIR:?}
arch=${QD_ARCH:?}
product=$(dirname "${QD_BIN_DIR:?}")/product
work=$(mktemp -d /tmp/qdrun.XXXXXX)
xpid=
wmpid=
first=
fail=0
bad() { echo "FAIL $*"; fail=1; }
cleanup() {
  # Only this test's own prefix, server, window manager and display are stopped.
  WINEPREFIX="$work/prefix" /usr/lib/wine/wineserver64 -k >/dev/null 2>&1 || true
  WINEPREFIX="$work/prefix" timeout 30 /usr/lib/wine/wineserver64 -w >/dev/null 2>&1 || true
  [ -n "$first" ] && kill "$first" 2>/dev/null
  [ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A private display with a window manager.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "FAIL no X server"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
openbox --sm-disable >/dev/null 2>&1 &
wmpid=$!

# Waits for a window whose name matches $1 (a regular expression); prints its id.
wait_window() {
  local id
  for _ in $(seq $(( $2 * 5 ))); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}

# The product in a folder of its own (the program keeps its settings beside itself), past
# the first-run question; a photo and a second picture made by ImageMagick.
cp -r "$product" "$work/product"
printf '[INTERFACE]\r\nINTERFACE=2\r\n' >"$work/product/dravel.INI"
convert -size 64x48 gradient:red-blue "$work/photo.jpg"
convert -size 32x24 xc:green "PNG24:$work/other.png"   # truecolor: opens without the conversion question
export QD_PRODUCT_DIR="$work/product" QD_RUN_PREFIX="$work/prefix"
flag=--i686
[ "$arch" = x86_64 ] && flag=--x86_64

"$src/scripts/run.sh" --no-build "$flag" "$work/photo.jpg" >"$work/first.log" 2>&1 &
first=$!
# (A new prefix and the first start take minutes on an emulated processor.)
factor=${QD_TIMEOUT_FACTOR:-1}
first_wait=$((120 * factor)); [ $first_wait -gt 700 ] && first_wait=700
main=$(wait_window 'photo\.jpg' $first_wait) || { cat "$work/first.log"; echo "FAIL the photo did not open"; exit 1; }
echo "main window $main: $(xdotool getwindowname "$main")"

# Decorated: the window manager framed the window and published the frame's size.
extents=$(xprop -id "$main" _NET_FRAME_EXTENTS 2>/dev/null)
top=$(sed -n 's/.*= *[0-9]*, *[0-9]*, *\([0-9]*\), *[0-9]*.*/\1/p' <<<"$extents")
[ -n "$top" ] && [ "$top" -gt 0 ] || bad "main window not decorated ($extents)"

# Ctrl+N from the keyboard, through the X server and the window manager's focus.
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
sleep 1
xdotool key --clearmodifiers ctrl+n
if box=$(wait_window '^New image$' 60); then
  xdotool key --window "$box" Return
  sleep 2
else
  bad "Ctrl+N did not open the New image box"
fi

# A second start hands its file to the running copy and ends; the running copy opens the
# file and keeps its windows and its unsaved new image, and shows no box.
"$src/scripts/run.sh" --no-build "$flag" "$work/other.png" >"$work/second.log" 2>&1 &
second=$!
second_wait=$((60 * factor)); [ $second_wait -gt 300 ] && second_wait=300
for _ in $(seq $second_wait); do
  kill -0 "$second" 2>/dev/null || break
  sleep 1
done
if kill -0 "$second" 2>/dev/null; then
  bad "the second start did not end"
  kill "$second" 2>/dev/null
else
  wait "$second" || { cat "$work/second.log"; bad "the second start failed"; }
fi
if box=$(wait_window '^Image files$' 3); then
  bad "the running copy showed a box \"Image files\""
  xdotool key --window "$box" Return
fi
wait_window 'other\.png' 30 >/dev/null || bad "the running copy did not open the handed-over file"
kill -0 "$first" 2>/dev/null || bad "the first program ended"
# Ctrl+F6 steps through the image windows until the new image is the active one again.
found=0
for _ in 1 2 3; do
  title=$(xdotool getwindowname "$main" 2>/dev/null)
  case "$title" in *"QN Vazuduv1"*) found=1; break ;; esac
  xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
  xdotool key --clearmodifiers ctrl+F6
  sleep 1
done
[ $found = 1 ] || bad "the running copy lost its new image (main window: '$title')"

[ $fail = 0 ] && echo "run command: photo opened, decorated, Ctrl+N reached it, second start handed over"
exit $fail
