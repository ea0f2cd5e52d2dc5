#!/bin/sh
# The files quillet_dialog_tests converted, read back with ImageMagick: each one against
# the colours worked out by hand (written beside it as PPM), with the depth its format
# stores (BMP bit count, PNG bit depth and colour type, GIF colours), the colours a
# dithered file uses, JPEG by PSNR, and the transparency the export options asked for.
# The test program leaves them in C:\quillet-readback and lists them in C:\quillet-checks.txt.
set -u
dir=${WINEPREFIX:?}/drive_c/quillet-readback
checks=${WINEPREFIX}/drive_c/quillet-checks.txt
[ -f "$checks" ] || { echo "FAIL no list of files: run quillet_dialog_tests first"; exit 1; }
fail=0
checked=0
bad() { echo "FAIL $*"; fail=1; }

# Bytes of a file as unsigned decimals: offset count
bytes() { od -An -tu1 -j "$2" -N "$3" "$1" | tr -s ' ' | sed 's/^ //;s/ $//'; }
alpha_at() { convert-im6.q16 "$1" -alpha extract -format "%[fx:p{$2,$3}]" info: 2>/dev/null; }

while IFS='|' read -r file ref mode kind; do
  [ -n "$file" ] || continue
  f="$dir/$file"
  [ -f "$f" ] || { bad "$file: missing"; continue; }
  checked=$((checked + 1))
  case "$mode" in
    exact)
      ae=$(compare-im6.q16 -metric AE "$f" "$dir/$ref" null: 2>&1)
      [ "$ae" = "0" ] || bad "$file: $ae pixels differ from $ref"
      ;;
    psnr:*)
      min=${mode#psnr:}
      p=$(compare-im6.q16 -metric PSNR "$f" "$dir/$ref" null: 2>&1 | cut -d' ' -f1)
      awk -v p="$p" -v m="$min" 'BEGIN { exit !(p == "inf" || p + 0 >= m) }' || bad "$file: PSNR $p below $min"
      ;;
    dither:*)
      most=${mode#dither:}
      n=$(identify-im6.q16 -format '%k' "$f")
      [ "$n" -gt 1 ] && [ "$n" -le "$most" ] || bad "$file: $n colours, expected 2..$most"
      ;;
    gif-transparent)
      # Palette entry 3 (yellow) is transparent: the yellow pixel at (1,1), not black (0,0).
      [ "$(alpha_at "$f" 1 1)" = "0" ] || bad "$file: yellow is not transparent"
      [ "$(alpha_at "$f" 0 0)" = "1" ] || bad "$file: black is transparent"
      [ "$(head -c 6 "$f")" = "GIF89a" ] || bad "$file: no GIF89a signature"
      ;;
    gif-opaque)
      [ "$(identify-im6.q16 -format '%[opaque]' "$f" | tr A-Z a-z)" = "true" ] || bad "$file: not opaque"
      [ "$(identify-im6.q16 -format '%[interlace]' "$f")" = "GIF" ] || bad "$file: not interlaced"
      ;;
    png-transparent|png-truecolor-transparent)
      grep -q tRNS "$f" || bad "$file: no transparency chunk"
      ;;
    png-opaque)
      ! grep -q tRNS "$f" || bad "$file: transparency chunk left from an earlier run"
      ;;
    *) bad "$file: unknown check $mode" ;;
  esac
  # The depth the format stores for the image kind.
  case "$kind:$file" in
    1:*.BMP|2:*.BMP|4:*.BMP|16:*.BMP)
      want=$(case $kind in 1) echo 1;; 2) echo 4;; 4) echo 8;; 16) echo 24;; esac)
      got=$(bytes "$f" 28 1)
      [ "$got" = "$want" ] || bad "$file: $got bits per pixel, expected $want"
      ;;
    1:*.PNG|2:*.PNG|4:*.PNG|16:*.PNG)
      want=$(case $kind in 1) echo "1 3";; 2) echo "4 3";; 4) echo "8 3";; 16) echo "8 2";; esac)
      got=$(bytes "$f" 24 2)
      [ "$got" = "$want" ] || bad "$file: PNG depth and colour type $got, expected $want"
      ;;
    1:*.GIF|2:*.GIF|4:*.GIF)
      most=$(case $kind in 1) echo 2;; 2) echo 16;; 4) echo 256;; esac)
      n=$(identify-im6.q16 -format '%k' "$f")
      [ "$n" -le "$most" ] || bad "$file: $n colours in a file of $most"
      ;;
  esac
done < "$checks"

[ "$checked" -ge 20 ] || bad "only $checked files checked"
echo "$checked files checked"
exit $fail
