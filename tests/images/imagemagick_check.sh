#!/bin/sh
# Cross-check of ioxfer32 with an independent decoder and encoder (ImageMagick):
#  1. every kind written in every format by ioxfer32 is read by ImageMagick with the
#     pixels ioxconv wrote as PPM (exact; JPEG within 30 dB PSNR);
#  2. files made by ImageMagick (1/4/8-bit, RLE, OS/2 and alpha BMPs, interlaced, 16-bit,
#     grey and alpha PNGs, progressive, grey and CMYK JPEGs, GIFs with transparency) load
#     with the right kind and with the pixels ImageMagick decodes.
set -u
wine=${QD_WINE:-/usr/lib/wine/wine64}
bin=${QD_BIN_DIR:?}
work=$(mktemp -d /tmp/ioxim.XXXXXX)
trap 'rm -rf "$work"' EXIT
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
fail=0
checked=0
bad() { echo "FAIL $*"; fail=1; }

# Compares two images: exact (AE 0) or at least a PSNR
same() {  # file ref mode(exact|psnr:N)
  case "$3" in
    exact)
      ae=$(compare-im6.q16 -metric AE "$1" "$2" null: 2>&1)
      [ "$ae" = "0" ] || bad "$1: $ae pixels differ from $2"
      ;;
    psnr:*)
      min=${3#psnr:}
      p=$(compare-im6.q16 -metric PSNR "$1" "$2" null: 2>&1 | cut -d' ' -f1)
      case "$p" in inf) ;; *)
        awk -v p="$p" -v m="$min" 'BEGIN { exit !(p + 0 >= m) }' || bad "$1: PSNR $p below $min" ;;
      esac
      ;;
  esac
  checked=$((checked + 1))
}

# 1. ioxfer32 writes, ImageMagick reads.
mkdir "$work/ours"
$wine "$bin/ioxconv.exe" pattern "$(winpath "$work/ours")" >/dev/null 2>&1 || bad "ioxconv pattern"
for kind in bw pal4 pal8 grey true; do
  for f in "$work/ours/$kind".* "$work/ours/${kind}_plain".*; do
    case "$f" in *.ppm) continue ;; esac
    case "$f" in
      *.jpg) same "$f" "$work/ours/${kind}_smooth.ppm" psnr:30 ;;
      *) same "$f" "$work/ours/$kind.ppm" exact ;;
    esac
  done
done
# The options reached the files.
[ "$(identify-im6.q16 -format '%[png:IHDR.interlace_method]' "$work/ours/true.png" 2>/dev/null | cut -c1)" = "1" ] ||
  [ "$(identify-im6.q16 -verbose "$work/ours/true.png" | grep -c 'Interlace: PNG')" = "1" ] || bad "PNG not interlaced"
[ "$(identify-im6.q16 -format '%[interlace]' "$work/ours/pal8.gif")" = "GIF" ] || bad "GIF not interlaced"
[ "$(head -c 6 "$work/ours/pal4.gif")" = "GIF89a" ] || bad "GIF89a signature missing"

# 2. ImageMagick writes, ioxfer32 reads.
mkdir "$work/theirs"
t=$work/theirs
convert-im6.q16 -size 61x37 xc: -sparse-color Bilinear '0,0 red 60,0 lime 0,36 blue 60,36 white' -depth 8 "$t/base.png"
convert-im6.q16 "$t/base.png" -monochrome BMP3:"$t/bw.bmp"
convert-im6.q16 "$t/base.png" -colors 16 -type Palette BMP3:"$t/p4.bmp"
convert-im6.q16 "$t/base.png" -colors 200 -type Palette -compress None BMP3:"$t/p8.bmp"
convert-im6.q16 "$t/base.png" -colors 200 -type Palette -compress RLE BMP3:"$t/rle8.bmp"
convert-im6.q16 "$t/base.png" BMP3:"$t/true.bmp"
convert-im6.q16 "$t/base.png" -interlace PNG "$t/interlaced.png"
convert-im6.q16 "$t/base.png" -depth 16 PNG48:"$t/deep.png"
convert-im6.q16 "$t/base.png" -colorspace Gray -type Grayscale -depth 8 "$t/grey.png"
convert-im6.q16 "$t/base.png" -colors 16 PNG8:"$t/pal.png"
convert-im6.q16 "$t/base.png" -colorspace Gray -depth 4 -define png:bit-depth=4 -define png:color-type=0 "$t/grey4.png"
convert-im6.q16 "$t/base.png" -monochrome -define png:bit-depth=1 -define png:color-type=0 "$t/grey1.png"
convert-im6.q16 "$t/base.png" -colors 4 -define png:bit-depth=2 -define png:color-type=3 "$t/pal2.png"
convert-im6.q16 "$t/base.png" \( +clone -channel R -separate +channel \) -alpha off -compose copy_opacity -composite \
  -define png:color-type=6 "$t/rgba.png"
convert-im6.q16 "$t/base.png" -colorspace Gray \( +clone \) -alpha off -compose copy_opacity -composite \
  -define png:color-type=4 "$t/greyalpha.png"
# Interlaced files whose rows ioxfer32 places pixel by pixel (alpha, 2-bit indices).
convert-im6.q16 "$t/rgba.png" -interlace PNG -define png:color-type=6 "$t/rgba_interlaced.png"
convert-im6.q16 "$t/greyalpha.png" -interlace PNG -define png:color-type=4 "$t/greyalpha_interlaced.png"
convert-im6.q16 "$t/base.png" -colors 4 -interlace PNG -define png:bit-depth=2 -define png:color-type=3 \
  "$t/pal2_interlaced.png"
# A 32-bit BMP with alpha, and a bitmap with the OS/2 1.x header.
convert-im6.q16 "$t/rgba.png" -define bmp:format=bmp4 BMP:"$t/alpha.bmp"
convert-im6.q16 "$t/base.png" -colors 200 -type Palette BMP2:"$t/os2.bmp"
convert-im6.q16 "$t/base.png" -quality 90 -interlace JPEG "$t/progressive.jpg"
convert-im6.q16 "$t/base.png" -quality 90 -colorspace Gray "$t/grey.jpg"
convert-im6.q16 "$t/base.png" -quality 95 -colorspace CMYK "$t/cmyk.jpg"
convert-im6.q16 "$t/base.png" -colors 32 -fill none -fuzz 15% -opaque '#0000ff' "$t/transparent.gif"
convert-im6.q16 "$t/base.png" -colors 64 -interlace GIF "$t/interlaced.gif"

# name, kind expected, comparison, how ImageMagick makes the reference (alpha: laid over
# white as ioxfer32 does)
while read -r name kind mode ref; do
  [ -f "$t/$name" ] || { bad "ImageMagick did not make $name"; continue; }
  out=$($wine "$bin/ioxconv.exe" load "$(winpath "$t/$name")" "$(winpath "$t/$name.ours.ppm")" 2>/dev/null | tr -d '\r')
  got=$(printf '%s\n' "$out" | sed -n 's/^kind=\([0-9]*\).*/\1/p')
  [ "$got" = "$kind" ] || bad "$name: kind '$got' ($out), expected $kind"
  case "$ref" in
    over-white) convert-im6.q16 "$t/$name" -background white -alpha remove -alpha off -depth 8 "$t/$name.ref.ppm" ;;
    *) convert-im6.q16 "$t/$name" -alpha off -depth 8 "$t/$name.ref.ppm" ;;
  esac
  same "$t/$name.ours.ppm" "$t/$name.ref.ppm" "$mode"
done <<LIST
bw.bmp 1 exact
p4.bmp 2 exact
p8.bmp 4 exact
rle8.bmp 4 exact
true.bmp 16 exact
interlaced.png 16 exact
deep.png 16 psnr:45
grey.png 8 exact
pal.png 4 exact
grey4.png 8 exact
grey1.png 1 exact
pal2.png 2 exact
rgba.png 16 psnr:45 over-white
greyalpha.png 8 psnr:45 over-white
rgba_interlaced.png 16 psnr:45 over-white
greyalpha_interlaced.png 8 psnr:45 over-white
pal2_interlaced.png 2 exact
alpha.bmp 16 psnr:45 over-white
os2.bmp 4 exact
progressive.jpg 16 psnr:40
grey.jpg 8 psnr:40
cmyk.jpg 16 psnr:30
transparent.gif 4 exact
interlaced.gif 4 exact
LIST

echo "$checked comparisons"
[ $checked -gt 30 ] || fail=1
exit $fail
