#!/usr/bin/env bash
# The art filters' benchmark with its peers in one run: makes a 4000 x 3000 picture
# (plasma fractal, fixed seed), times libvips' integer 3 x 3 convolution with an emboss
# kernel (the pipeline's own time as vips reports it, reading its mapped native file and
# writing one: the operation costs less than the noise of a plain copy) and ImageMagick's
# -emboss and -paint (median wall time less the same command without the operation), each
# with one thread, writes <bin>/zenbor-bench/peer.txt, then runs the benchmark program's
# art filter cases, which report ours through the suite's host against those figures.
#   bench/zenbor_peer.sh [bin folder]   (default: $QD_BUILD_DIR or build, then x86_64/bin)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-${QD_BUILD_DIR:-$here/build}/x86_64/bin}
out="$bin/zenbor-bench"
mkdir -p "$out"
cd "$out"
export MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1 VIPS_CONCURRENCY=1
if [ ! -f photo.v ]; then
  convert-im6.q16 -seed 1 -size 4000x3000 plasma:fractal -depth 8 -type TrueColor photo.png
  convert-im6.q16 photo.png -type TrueColor BMP3:photo.bmp
  convert-im6.q16 photo.png photo.mpc
  vips copy photo.png photo.v
fi
# The emboss kernel of the filter at 45 degrees, in whole numbers, offset to mid grey.
printf '3 3 1 128\n0 -1 0\n-1 0 1\n0 1 0\n' > emboss.mat

. "$here/bench/peer_lib.sh"
im() { convert-im6.q16 -limit thread 1 photo.mpc "$@" null:; }
im_base=$(median_ms im)
# "vips out.v: done in 0.101s" -> milliseconds; median of five.
vips_ms() {
  for i in 1 2 3 4 5; do
    vips conv photo.v out.v emboss.mat --precision integer --vips-progress 2>&1 |
      grep -o 'out.v: done in [0-9.]*' | awk '{printf "%d\n", $4 * 1000}'
  done | sort -n | sed -n 3p
}
{
  echo "vips-conv $(vips_ms)"
  echo "im-emboss $(( $(median_ms im -emboss 1) - im_base ))"
  echo "im-paint $(( $(median_ms im -paint 5) - im_base ))"
} > peer.txt
rm -f out.v
cat peer.txt
export WINEPREFIX="$bin/../wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cd "$bin"
/usr/lib/wine/wine64 qdbench.exe zenbor
