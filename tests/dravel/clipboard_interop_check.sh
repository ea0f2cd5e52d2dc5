#!/bin/bash
# The clipboard between the paint program and the X side of the desktop: a PNG and a BMP
# put on the X clipboard by xclip open as new images with the same pixels (a picture copied
# in the program is read back by xclip and matches the file it came from), a damaged PNG is
# refused with the damaged-file message and a large one is read with the progress box. Runs on the tests'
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

# Puts a file on the X clipboard as the MIME type $1: xclip serves it, in the foreground
# so that it can be ended here, until another program takes the clipboard.
offer() {
  [ -n "$xc" ] && kill "$xc" 2>/dev/null
  xclip -quiet -selection clipboard -t "$1" -i "$2" >/dev/null 2>&1 &
  xc=$!
  sleep 1
}
# Copy (57634) of the active image, read back by xclip and compared with file $1.
copied_matches() {
  "$wine" "$work/clipcmd.exe" 57634 || { bad "no main window for Copy"; return; }
  sleep 2
  local targets type ext
  targets=$(xclip -selection clipboard -o -t TARGETS 2>/dev/null)
  type=
  for t in image/png image/bmp; do grep -qx "$t" <<<"$targets" && { type=$t; break; }; done
  if [ -z "$type" ]; then
    bad "the copied picture is not offered as an image (targets: $(tr '\n' ' ' <<<"$targets"))"
    return
  fi
  ext=${type#image/}
  xclip -selection clipboard -o -t "$type" >"$work/out.$ext"
  if [ "$(pixels "$1")" = "$(pixels "$work/out.$ext")" ]; then
    echo "pasted $(basename "$1") and copied $type match pixel for pixel"
  else
    bad "the picture read back as $type differs from $(basename "$1") pasted"
    identify "$1" "$work/out.$ext"
    diff <(pixels "$1") <(pixels "$work/out.$ext") | head -n 6
  fi
}

"$wine" "$work/product/dravel.exe" >"$work/app.log" 2>&1 &
app=$!
images=0   # image windows open

# A PNG and a BMP (the X side's bitmaps reach the program as 32-bit packed bitmaps): each
# pasted with Paste As New Image (57637), then copied back.
convert -size 13x7 xc: -sparse-color bilinear '0,0 red 12,0 yellow 0,6 blue 12,6 white' -depth 8 -define png:color-type=2 "$work/in.png"
convert -size 13x7 xc: -sparse-color bilinear '0,0 lime 12,0 navy 0,6 orange 12,6 black' -depth 8 -type truecolor "$work/in.bmp"
for ext in png bmp; do
  offer "image/$ext" "$work/in.$ext"
  if "$wine" "$work/clipcmd.exe" 57637 $((images + 1)); then
    images=$((images + 1))
    copied_matches "$work/in.$ext"
  else
    "$wine" "$work/clipcmd.exe" formats; bad "the $ext picture of the X clipboard did not open as an image"
  fi
done

# A damaged PNG (cut inside its pixel data): the damaged-file message, no new image.
head -c 70 "$work/in.png" >"$work/damaged.png"
offer image/png "$work/damaged.png"
said=$("$wine" "$work/clipcmd.exe" box 57637 | tr -d '\r')
echo "damaged PNG: $(tr '\n' '|' <<<"$said")"
# The message of a damaged file, naming the file the clipboard's data was read from.
expected='^The file ".*\\Clipboard\.png" is damaged or incomplete and cannot be opened\.$'
if [ -z "$said" ]; then
  bad "a damaged PNG on the clipboard showed no message"
elif ! grep -qE "$expected" <<<"$said"; then
  bad "the damaged PNG's message is not the damaged-file message"
fi
sleep 1
"$wine" "$work/clipcmd.exe" windows $images || bad "the damaged PNG opened an image window"

# A large PNG reads with the progress box of a file load.
convert -size 4096x4096 gradient:red-blue -depth 8 -define png:color-type=2 "$work/large.png"
offer image/png "$work/large.png"
shown=$("$wine" "$work/clipcmd.exe" progress 57637 $((images + 1)) | tr -d '\r')
echo "large PNG: ${shown:-no progress box}"
grep -qx "progress: Reading file..." <<<"$shown" || bad "the large PNG pasted without the progress box"

kill "$xc" 2>/dev/null; xc=
[ $fail = 0 ] && echo "clipboard interop: xclip's PNG and BMP pasted as new images, dravel's copies read by xclip, a damaged PNG refused with its message, a large PNG read with the progress box"
exit $fail
