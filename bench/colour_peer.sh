#!/usr/bin/env bash
# Makes the colour benchmark's picture and measures the peer on it: a 2000 x 1500 plasma
# fractal with a fixed seed (PNG for pngquant, 24-bit BMP for qdbench), then pngquant to
# 256 colours without and with dithering: median wall time of three runs (PNG reading and
# writing included) and PSNR against the original. Writes <bin>/colour-bench/peer.txt.
#   bench/colour_peer.sh [bin folder]   (default: $QD_BUILD_DIR or build, then x86_64/bin)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-${QD_BUILD_DIR:-$here/build}/x86_64/bin}
out="$bin/colour-bench"
mkdir -p "$out"
cd "$out"
convert-im6.q16 -seed 1 -size 2000x1500 plasma:fractal -depth 8 -type TrueColor photo.png
convert-im6.q16 photo.png -type TrueColor BMP3:photo.bmp

. "$here/bench/peer_lib.sh"
psnr() { compare-im6.q16 -metric PSNR photo.png "$1" null: 2>&1 | awk '{print $1}'; }

nofs=$(median_ms pngquant 256 --nofs -f -o q_nofs.png photo.png)
fs=$(median_ms pngquant 256 -f -o q_fs.png photo.png)
{
  echo "nofs $nofs $(psnr q_nofs.png)"
  echo "fs $fs $(psnr q_fs.png)"
} > peer.txt
cat peer.txt
