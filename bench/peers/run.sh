#!/usr/bin/env bash
# The side-by-side benchmark: each side case of qdbench (under Wine) and its native peer
# program, run one after the other, several rounds; then per work the median over the
# rounds of ours, the peer and the floor, and the ratios, all from this one run. Peers are
# single-threaded and time only their work in-process, as our cases do.
#   bench/peers/run.sh [--i686] [rounds]   (x86_64 and 5 rounds by default: on a host that
#                                           emulates 32-bit programs the i686 figures
#                                           measure the emulator)
#   bench/peers/run.sh --table              the table of the last run's figures again
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
out=${QD_BUILD_DIR:-$here/build}/peers
log="$out/run.log"
table_only=0
[ "${1:-}" = --table ] && table_only=1
arch=x86_64
if [ "${1:-}" = --i686 ] || [ "${1:-}" = --x86_64 ]; then
  arch=${1#--}
  shift
fi
rounds=${1:-5}
if [ $table_only = 0 ]; then
libs="cairo pixman-1 libturbojpeg vips"
pkg-config --exists $libs 2>/dev/null || "$here/scripts/setup.sh" --bench
mkdir -p "$out"
for p in dabs:cairo polygon:cairo palette:pixman-1 jpeg:libturbojpeg png:vips; do
  name=${p%%:*}
  cc -O2 -std=c11 -D_POSIX_C_SOURCE=200809L -Wall -o "$out/$name" "$here/bench/peers/$name.c" \
    $(pkg-config --cflags --libs "${p#*:}")
done
QD_TARGET=qdbench "$here/scripts/build.sh" "$arch" >/dev/null
QD_TARGET=wineprefix "$here/scripts/build.sh" "$arch" >/dev/null

# Peers and ours on one processor each, so neither runs on several cores; both on the same
# one (the last), so that neither gets a faster or a less busy one.
export OMP_NUM_THREADS=1 VIPS_CONCURRENCY=1
pin=()
command -v taskset >/dev/null && pin=(taskset -c "$(($(nproc) - 1))")
: > "$log"
ours() { QD_BENCH_NO_BUILD=1 "${pin[@]}" "$here/scripts/bench.sh" "--$arch" "$1" 2>/dev/null | grep '^side-' >> "$log" || true; }
peer() { "${pin[@]}" "$out/$1" | grep '^side-' >> "$log" || true; }
for ((r = 1; r <= rounds; ++r)); do
  echo "round $r of $rounds" >&2
  ours side-dabs; peer dabs
  ours side-polygon; peer polygon
  ours side-palette; peer palette
  ours side-codecs; peer jpeg; peer png
  ours side-repaint
done
fi

# Per work the median over the rounds of the wall times, and of the processor times (each
# a mean over one program's runs: on a busy machine the wall time also holds the waits for
# a processor, which fall on ours and the peer's unevenly), then the ratios.
awk '
  /^side-/ {
    key = ""; wall = ""; cpu = ""
    for (i = 2; i <= NF; ++i) {
      if ($(i) == "ms" && wall == "") { for (k = 1; k < i - 1; ++k) key = key (k > 1 ? " " : "") $(k); wall = $(i - 1) }
      if ($(i) == "cpu") cpu = $(i + 1)
    }
    if (key == "") next
    w[key, ++n[key]] = wall; c[key, n[key]] = cpu
  }
  function med(arr, key,   m, i, j, t, a) {
    m = n[key]; if (!m) return 0
    for (i = 1; i <= m; ++i) a[i] = arr[key, i] + 0
    for (i = 1; i <= m; ++i) for (j = i + 1; j <= m; ++j) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return a[int((m + 1) / 2)]
  }
  function row(work, peerName, o, p, f,   ow, pw, fw, oc, pc, fc) {
    ow = med(w, o); pw = med(w, p); fw = med(w, f); oc = med(c, o); pc = med(c, p); fc = med(c, f)
    printf "| %s | %s | %.1f / %.1f | %.1f / %.1f | %.2f / %.2f | %.1f / %.1f | %.2f / %.2f |\n", work, peerName,
      ow, oc, pw, pc, (pw > 0 ? ow / pw : 0), (pc > 0 ? oc / pc : 0), fw, fc, (fw > 0 ? ow / fw : 0), (fc > 0 ? oc / fc : 0)
  }
  END {
    print "| work | peer | ours ms (wall / cpu) | peer ms | ours/peer | floor ms | ours/floor |"
    print "|---|---|---|---|---|---|---|"
    row("20,000 soft 50 x 50 dabs", "cairo masked paint", "side-dabs ours", "side-dabs peer", "side-dabs floor")
    row("1000-point polygon mask", "cairo A8 fill, no antialias", "side-polygon ours", "side-polygon peer", "side-polygon floor")
    row("1000-point polygon mask", "cairo A8 fill, antialiased", "side-polygon ours", "side-polygon peer antialiased", "side-polygon floor")
    row("rows into an 8-bit 216-colour image", "pixman to c8 (lossy table)", "side-palette ours", "side-palette peer", "side-palette floor")
    row("JPEG load", "libjpeg-turbo, in memory", "side-jpegload ours", "side-jpegload peer", "side-codecs floor")
    row("JPEG load", "libjpeg-turbo, new buffer each run", "side-jpegload ours", "side-jpegload peer new buffer", "side-codecs floor")
    row("PNG save, level 6, all filters", "libvips pngsave", "side-pngsave ours", "side-pngsave peer", "side-codecs floor")
    row("1:1 repaint of a 1000 x 800 view", "StretchDIBits", "side-repaint ours", "side-repaint peer", "side-repaint floor")
    print ""
    print "floors: the plain blend loop (dabs), clearing the mask (polygon), copying the bytes (the rest)"
    print "ours runs under Wine, whose thread times come in steps of the kernel tick (a mean over 5 runs)"
  }' "$log"
