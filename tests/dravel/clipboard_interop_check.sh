#!/bin/bash
# The clipboard between the paint program and the X side of the desktop: a PNG put on the
# X clipboard by xclip opens as a new image with the same pixels, and a picture copied in
# the program is read back by xclip and matches the file it came from. Runs on the tests'
# own display and Wine prefix; the program is a copy of the product in a folder of its own.
# Environment: QD_SOURCE_DIR, QD_BIN_DIR, QD_WINE, WINEPREFIX (set by the test registration).
set -u
bin=${QD_BIN_DIR:?}
wine=${QD_WINE:?}
product=$(dirname "$bin")/product
work=$(mktemp -d /tmp/qdclip.XXXXXX)
app=
xc=
fail=0
bad() { echo "FAIL $*"; fail=1; }
cleanup() {
  [ -n "$xc" ] && kill "$xc" 2>/dev/null
  [ -n "$app" ] && kill "$app" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
command -v xclip >/dev/null || { echo "FAIL xclip is not installed (scripts/setup.sh installs it)"; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "FAIL no X display"; exit 1; }

cp -r "$product" "$work/product"
printf '[INTERFACE]\r\nINTERFACE=2\r\n' >"$work/product/dravel.INI"
cp "$bin/clipcmd.exe" "$work/"
# With it the runtime libraries it imports that are not the system's (the 32-bit build's
# compiler runtime).
for dll in $(${MINGW_TRIPLE:-i686-w64-mingw32}-objdump -p "$bin/clipcmd.exe" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
  [ -f "$bin/$dll" ] && cp "$bin/$dll" "$work/"
done
factor=${QD_TIMEOUT_FACTOR:-1}

# Pixels of an image as text, one line per pixel, for comparing exactly.
pixels() { convert "$1" -alpha off -depth 8 txt:- | tail -n +2 | sed 's/ *#\([0-9A-F]*\).*/ \1/' | cut -d' ' -f1,2; }

# A PNG on the X clipboard (xclip serves it until another program takes the clipboard).
convert -size 13x7 xc: -sparse-color bilinear '0,0 red 12,0 yellow 0,6 blue 12,6 white' -depth 8 -define png:color-type=2 "$work/in.png"
xclip -selection clipboard -t image/png -i "$work/in.png" &
xc=$!
sleep 1

"$wine" "$work/product/dravel.exe" >"$work/app.log" 2>&1 &
app=$!
# Paste As New Image (57637), then Copy (57634) of that image.
"$wine" "$work/clipcmd.exe" 57637 1 || { "$wine" "$work/clipcmd.exe" formats; bad "the PNG of the X clipboard did not open as an image"; }
kill "$xc" 2>/dev/null; xc=
if [ $fail = 0 ]; then
  "$wine" "$work/clipcmd.exe" 57634 || bad "no main window for Copy"
  sleep 2
  targets=$(xclip -selection clipboard -o -t TARGETS 2>/dev/null)
  type=
  for t in image/png image/bmp; do grep -qx "$t" <<<"$targets" && { type=$t; break; }; done
  if [ -z "$type" ]; then
    bad "the copied picture is not offered as an image (targets: $(tr '\n' ' ' <<<"$targets"))"
  else
    ext=${type#image/}
    xclip -selection clipboard -o -t "$type" >"$work/out.$ext"
    if [ "$(pixels "$work/in.png")" = "$(pixels "$work/out.$ext")" ]; then
      echo "pasted PNG and copied $type match pixel for pixel"
    else
      bad "the picture read back as $type differs from the PNG pasted"
      identify "$work/in.png" "$work/out.$ext"
      diff <(pixels "$work/in.png") <(pixels "$work/out.$ext") | head -n 6
    fi
  fi
fi
[ $fail = 0 ] && echo "clipboard interop: xclip's PNG pasted as a new image, dravel's copy read by xclip"
exit $fail
