#!/usr/bin/env bash
# Starts the paint program under Wine on this machine's display: the i686 build (the
# product) by default, the x86_64 build with --x86_64. Builds only the product first (no
# test programs); --no-build starts what is built.
#   scripts/run.sh [--x86_64] [--no-build] [file ...]
# Files are handed to the program as Windows paths. The program runs in a Wine prefix of its
# own, apart from the tests' (QD_RUN_PREFIX, default ~/.local/share/qdsuite/wine-<arch>),
# where a window manager decorates the windows and gives them the keyboard. A second start
# while the program runs hands its files to the running copy (the program does that itself);
# nothing here stops a Wine server or a program.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
builds=${QD_BUILD_DIR:-$here/build}
arch=i686
build=1
while [ $# -gt 0 ]; do
  case "$1" in
    --x86_64) arch=x86_64 ;;
    --i686) arch=i686 ;;
    --no-build) build=0 ;;
    --) shift; break ;;
    *) break ;;
  esac
  shift
done
if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: no DISPLAY; start it inside an X session (or: xvfb-run -a $0)" >&2
  exit 1
fi
if [ $build = 1 ]; then
  "$here/scripts/setup.sh"
  echo "run.sh: building the product ($arch)"
  QD_TARGET=product "$here/scripts/build.sh" "$arch"
fi
product=${QD_PRODUCT_DIR:-$builds/$arch/product}
if [ ! -f "$product/dravel.exe" ]; then
  echo "run.sh: the paint program is not built ($product/dravel.exe)" >&2
  exit 1
fi

if [ "$arch" = i686 ]; then
  wine=/usr/lib/wine/wine
  export WINEARCH=win32
else
  wine=/usr/lib/wine/wine64
  export WINEARCH=win64
fi
prefix=${QD_RUN_PREFIX:-${XDG_DATA_HOME:-$HOME/.local/share}/qdsuite/wine-$arch}
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" QEMU_CPU=max
if [ ! -f "$prefix/.qd-stamp" ]; then
  echo "run.sh: creating the Wine prefix $prefix"
  "$here/cmake/make-wineprefix.sh" "$arch" "$prefix" "$prefix/.qd-stamp" managed
fi

args=()
for a in "$@"; do
  if [ -e "$a" ]; then
    args+=("$("$wine" winepath -w "$(realpath "$a")" 2>/dev/null | tr -d '\r')")
  else
    args+=("$a")
  fi
done
cd "$product"
echo "run.sh: starting $product/dravel.exe ($arch)"
exec "$wine" "$product/dravel.exe" "${args[@]}"
