#!/bin/sh
# The web export's files read by an independent decoder (ImageMagick): GIFs, PNGs and JPEGs
# written by webconv.exe against the PPMs of the pixels they should hold (exact; JPEG at
# 30 dB PSNR at least), and what the headers say (palette sizes, interlace, tRNS,
# components and sampling, progressive, resolution).
set -u
wine=${QD_WINE:-/usr/lib/wine/wine64}
bin=${QD_BIN_DIR:?}
work=$(mktemp -d /tmp/webim.XXXXXX)
trap 'rm -rf "$work"' EXIT
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
fail=0
bad() { echo "FAIL $*"; fail=1; }
same() {  # file ref exact|psnr:N
  case "$3" in
    exact)
      ae=$(compare-im6.q16 -metric AE "$1" "$2" null: 2>&1)
      [ "$ae" = "0" ] || bad "$1: $ae pixels differ from $2" ;;
    psnr:*)
      p=$(compare-im6.q16 -metric PSNR "$1" "$2" null: 2>&1 | cut -d' ' -f1)
      awk -v p="$p" -v m="${3#psnr:}" 'BEGIN { exit !(p == "inf" || p + 0 >= m) }' || bad "$1: PSNR $p below ${3#psnr:}" ;;
  esac
}
fmt() { identify-im6.q16 -format "$1" "$2" 2>/dev/null; }

$wine "$bin/webconv.exe" "$(winpath "$work")" >/dev/null 2>&1 || bad "webconv"
for f in bw pal4 pal8; do same "$work/$f.gif" "$work/$f.ppm" exact; done
# The colours under the transparency are the image's own.
for f in png_bw png_pal4 png_pal8; do
  convert-im6.q16 "$work/$f.png" -alpha off "$work/$f.opaque.ppm" && same "$work/$f.opaque.ppm" "$work/$f.ppm" exact
done
for f in colour progressive grey; do same "$work/$f.jpg" "$work/$f.ppm" psnr:30; done

[ "$(fmt '%[colors]' "$work/bw.gif")" -le 2 ] || bad "bw.gif has more than 2 colours"
[ "$(fmt '%[interlace]' "$work/pal8.gif")" = "GIF" ] || bad "pal8.gif not interlaced"
[ "$(fmt '%[interlace]' "$work/pal4.gif")" = "None" ] || bad "pal4.gif interlaced"
[ "$(fmt '%[png:IHDR.bit-depth-orig]' "$work/png_pal4.png")" = "4" ] || bad "png_pal4.png not 4-bit"
[ "$(fmt '%[png:IHDR.color-type-orig]' "$work/png_pal4.png")" = "3" ] || bad "png_pal4.png not paletted"
[ "$(fmt '%[png:IHDR.interlace_method]' "$work/png_pal4.png" | cut -c1)" = "1" ] || bad "png_pal4.png not interlaced"
[ "$(fmt '%A' "$work/png_pal4.png")" != "False" ] || bad "png_pal4.png has no transparency"
[ "$(fmt '%A' "$work/png_pal8.png")" = "False" ] || bad "png_pal8.png has transparency"
[ "$(fmt '%[jpeg:sampling-factor]' "$work/colour.jpg")" = "2x2,1x1,1x1" ] || bad "colour.jpg sampling $(fmt '%[jpeg:sampling-factor]' "$work/colour.jpg")"
[ "$(fmt '%[colorspace]' "$work/grey.jpg")" = "Gray" ] || bad "grey.jpg not one component"
[ "$(fmt '%[interlace]' "$work/progressive.jpg")" = "JPEG" ] || bad "progressive.jpg not progressive"
[ "$(fmt '%[interlace]' "$work/colour.jpg")" = "None" ] || bad "colour.jpg progressive"
[ "$(fmt '%x %U' "$work/colour.jpg")" = "72 PixelsPerInch" ] || bad "colour.jpg resolution $(fmt '%x %U' "$work/colour.jpg")"
# Not upside down: the top left of the colour picture is dark (no red, no green).
[ "$(convert-im6.q16 "$work/colour.jpg" -crop 1x1+2+2 -format '%[fx:int(255*g)]' info:)" -lt 20 ] || bad "colour.jpg upside down"
[ "$fail" = 0 ] && echo "web codecs: every file read back by ImageMagick"
exit $fail
