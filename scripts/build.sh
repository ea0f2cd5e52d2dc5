#!/usr/bin/env bash
# Configures and builds the suite for the given targets (default: i686 and x86_64).
#   QD_BUILD_DIR  parent folder of the build trees (default: <clone>/build)
#   QD_ONLY       build only these folders, separated by ';' (default: all)
#   QD_JOBS       parallel compile jobs (default: the number of processors)
#   QD_TARGET     build only this target (for example: product)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cache=${QD_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/qdsuite}
builds=${QD_BUILD_DIR:-$here/build}
archs=("$@")
[ ${#archs[@]} -gt 0 ] || archs=(i686 x86_64)
deps_pattern=$(cat "$cache/current-deps" 2>/dev/null) || { echo "run scripts/setup.sh first" >&2; exit 1; }
jobs=${QD_JOBS:-$(nproc)}

for arch in "${archs[@]}"; do
  cmake -S "$here" -B "$builds/$arch" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-mingw-$arch.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DDEPS_PREFIX="${deps_pattern//%ARCH%/$arch}" -DQD_ONLY="${QD_ONLY:-}" >/dev/null
  cmake --build "$builds/$arch" -j "$jobs" ${QD_TARGET:+--target "$QD_TARGET"}
done
