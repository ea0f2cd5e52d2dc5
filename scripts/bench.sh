#!/usr/bin/env bash
# Runs the benchmark program under Wine: the i686 build (the product's figures) by default,
# the x86_64 build with --x86_64; other arguments select cases by name.
#   scripts/bench.sh [--x86_64] [case ...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# Cases that make windows need an X server: without one, run under a private Xvfb.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
builds=${QD_BUILD_DIR:-$here/build}
arch=i686
if [ "${1:-}" = --x86_64 ] || [ "${1:-}" = --i686 ]; then
  arch=${1#--}
  shift
fi
# QD_BENCH_NO_BUILD=1 runs what is built (bench/peers/run.sh builds once, then runs often).
if [ -z "${QD_BENCH_NO_BUILD:-}" ]; then
  QD_TARGET=qdbench "$here/scripts/build.sh" "$arch" >/dev/null
  QD_TARGET=wineprefix "$here/scripts/build.sh" "$arch" >/dev/null
fi
if [ "$arch" = i686 ]; then
  wine=/usr/lib/wine/wine
  export WINEARCH=win32
else
  wine=/usr/lib/wine/wine64
  export WINEARCH=win64
fi
export WINEPREFIX="$builds/$arch/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" QEMU_CPU=max
cd "$builds/$arch/bin"
"$wine" qdbench.exe "$@"
