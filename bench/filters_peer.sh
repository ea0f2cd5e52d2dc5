#!/usr/bin/env bash
# The distortion filters' benchmark with its peer in one run: makes a 4000 x 3000 picture
# (plasma fractal, fixed seed), times ImageMagick's -swirl, -implode and -wave on it with one
# thread (median of three wall times and of three processor times of reading a memory-mapped
# cache and writing nothing, less the same command without the operation), writes
# <bin>/filter-bench/peer.txt, then
# runs the benchmark program's filter cases, which report ours against those figures.
#   bench/filters_peer.sh [bin folder]   (default: $QD_BUILD_DIR or build, then x86_64/bin)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-${QD_BUILD_DIR:-$here/build}/x86_64/bin}
out="$bin/filter-bench"
mkdir -p "$out"
cd "$out"
export MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1
if [ ! -f photo.mpc ]; then
  convert-im6.q16 -seed 1 -size 4000x3000 plasma:fractal -depth 8 -type TrueColor photo.png
  convert-im6.q16 photo.png -type TrueColor BMP3:photo.bmp
  convert-im6.q16 photo.png photo.mpc
fi

. "$here/bench/peer_lib.sh"
im() { convert-im6.q16 -limit thread 1 photo.mpc "$@" null:; }
base=$(median_ms im)
cbase=$(median_cpu_ms convert-im6.q16 -limit thread 1 photo.mpc null:)
peer() {
  echo "$1 $(( $(median_ms im "${@:2}") - base )) $(( $(median_cpu_ms convert-im6.q16 -limit thread 1 photo.mpc "${@:2}" null:) - cbase ))"
}
{
  peer swirl -swirl 360
  peer implode -implode 0.5
  peer wave -wave 25x300
} > peer.txt
cat peer.txt
export WINEPREFIX="$bin/../wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cd "$bin"
/usr/lib/wine/wine64 qdbench.exe filters
