#!/usr/bin/env bash
# Makes the web benchmark's picture and measures the peer on it: a 4000 x 3000 plasma
# fractal with a fixed seed (a raw PPM for qdbench, the peer's own format for vips), saved
# as PNG by vips at compression 6 with every row filter (libpng's choice for truecolor):
# median wall time of three runs and the file size. Writes <bin>/web-bench/peer.txt.
#   bench/web_peer.sh [bin folder]   (default: $QD_BUILD_DIR or build, then x86_64/bin)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-${QD_BUILD_DIR:-$here/build}/x86_64/bin}
out="$bin/web-bench"
mkdir -p "$out"
cd "$out"
convert-im6.q16 -seed 7 -size 4000x3000 plasma:fractal -depth 8 -type TrueColor photo.png
convert-im6.q16 photo.png -depth 8 PPM:photo.ppm
vips copy photo.png photo.v

. "$here/bench/peer_lib.sh"
ms=$(median_ms vips pngsave photo.v vips.png --compression 6 --filter all)
cpu=$(median_cpu_ms vips pngsave photo.v vips.png --compression 6 --filter all)
echo "png $ms $cpu $(stat -c %s vips.png)" > peer.txt
cat peer.txt
