#!/usr/bin/env bash
# Makes the size tool benchmark's picture and times the peer on it: a 4000 x 3000 plasma
# fractal with a fixed seed as a 24-bit BMP, then ImageMagick's resize to 150% (its default
# filter) and, for the file reading and writing inside that figure, a plain copy. Median
# wall time of three runs each. Writes <bin>/toollibs-bench/peer.txt.
#   bench/toollibs_peer.sh [bin folder]   (default: $QD_BUILD_DIR or build, then x86_64/bin)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-${QD_BUILD_DIR:-$here/build}/x86_64/bin}
out="$bin/toollibs-bench"
mkdir -p "$out/policy"
cd "$out"
# Debian's policy caps memory at 256 MiB: the 6000 x 4500 result at 16 bits a sample needs more.
cat > policy/policy.xml <<'XML'
<policymap>
  <policy domain="resource" name="memory" value="2GiB"/>
  <policy domain="resource" name="map" value="4GiB"/>
  <policy domain="resource" name="area" value="1GP"/>
  <policy domain="resource" name="disk" value="8GiB"/>
</policymap>
XML
export MAGICK_CONFIGURE_PATH="$out/policy"
convert-im6.q16 -seed 1 -size 4000x3000 plasma:fractal -depth 8 -type TrueColor BMP3:photo.bmp

. "$here/bench/peer_lib.sh"

resize=$(median_ms convert-im6.q16 photo.bmp -resize 150% BMP3:resized.bmp)
copy=$(median_ms convert-im6.q16 photo.bmp BMP3:copy.bmp)
{
  echo "convert -resize 150%: $resize ms (file reading and writing included)"
  echo "convert copy only: $copy ms; resize alone about $((resize - copy)) ms"
} > peer.txt
cat peer.txt
