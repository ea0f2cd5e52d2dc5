#!/usr/bin/env bash
# Prepares a Debian 12 machine for building and testing the suite: packages, then the
# third-party libraries (libpng over zlib, libjpeg-turbo, giflib) built from the
# distribution's source packages for both Windows targets. Everything built lands in a
# cache outside the clone, keyed by target and source version, so a second run is quick.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
cache=${QD_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/qdsuite}
mkdir -p "$cache"

packages=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev
          cmake ninja-build nasm googletest dpkg-dev
          wine64 fonts-wine xvfb xauth x11-utils imagemagick fonts-liberation pngquant locales
          libvips-tools)

sudo_() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_ apt-get update -q
  sudo_ env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The posix thread model: the win32 variant has no std::thread and GoogleTest needs it.
for t in x86_64-w64-mingw32 i686-w64-mingw32; do
  for c in gcc g++; do
    if [ -x /usr/bin/$t-$c-posix ] && [ "$(readlink -f /usr/bin/$t-$c)" != "/usr/bin/$t-$c-posix" ]; then
      sudo_ update-alternatives --set $t-$c /usr/bin/$t-$c-posix >/dev/null 2>&1 || true
    fi
  done
done

# Tests that switch the user interface to Russian need the glibc locale (Wine follows LANG).
if ! locale -a 2>/dev/null | grep -qi '^ru_RU.utf8$'; then
  sudo_ sh -c "sed -i 's/^# *ru_RU.UTF-8 UTF-8/ru_RU.UTF-8 UTF-8/' /etc/locale.gen; grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' >> /etc/locale.gen; locale-gen >/dev/null"
fi

# Source packages. The deb-src entries are derived from the machine's own binary entries,
# so no package-server name is written anywhere in the project.
src="$cache/src"
mkdir -p "$src"
need_src=0
for p in libpng1.6 libjpeg-turbo giflib; do
  ls -d "$src"/"${p%1.6}"*-*/ >/dev/null 2>&1 || need_src=1
done
if [ $need_src = 1 ]; then
  if ! apt-get source --print-uris libpng1.6 >/dev/null 2>&1; then
    made=0
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      grep -q '^Types: deb$' "$f" || continue
      sudo_ sh -c "sed 's/^Types: deb\$/Types: deb-src/' '$f' > '/etc/apt/sources.list.d/qdsuite-src-$(basename "$f")'"
      made=1
    done
    if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list; then
      sudo_ sh -c "sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > /etc/apt/sources.list.d/qdsuite-src.list"
      made=1
    fi
    [ $made = 1 ] || { echo "setup: no package sources to derive deb-src entries from" >&2; exit 1; }
    sudo_ apt-get update -q
  fi
  ( cd "$src"
    for p in libpng1.6 libjpeg-turbo giflib; do
      # One package per call: a missing file aborts everything named in the same call.
      if ! apt-get source -q "$p"; then
        prev=$(apt-cache showsrc "$p" | sed -n 's/^Version: //p' | sort -V | tail -n 2 | head -n 1)
        apt-get source -q "$p=$prev"
      fi
    done )
fi

png_dir=$(ls -d "$src"/libpng1.6-*/ | sort -V | tail -n 1)
jpeg_dir=$(ls -d "$src"/libjpeg-turbo-*/ | sort -V | tail -n 1)
gif_dir=$(ls -d "$src"/giflib-*/ | sort -V | tail -n 1)
key=$(basename "$png_dir")_$(basename "$jpeg_dir")_$(basename "$gif_dir")_$(cat "$here/deps/CMakeLists.txt" "$here/deps/giflib/CMakeLists.txt" | sha1sum | cut -c1-8)

for arch in i686 x86_64; do
  prefix="$cache/deps-$arch-$key"
  if [ -f "$prefix/.complete" ]; then continue; fi
  echo "setup: building third-party libraries for $arch"
  rm -rf "$prefix" "$cache/deps-build-$arch"
  cmake -S "$here/deps" -B "$cache/deps-build-$arch" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-mingw-$arch.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DDEPS_PREFIX="$prefix" \
    -DPNG_SRC="$png_dir" -DJPEG_SRC="$jpeg_dir" -DGIF_SRC="$gif_dir" >/dev/null
  cmake --build "$cache/deps-build-$arch" >"$cache/deps-build-$arch.log" 2>&1 || {
    tail -n 40 "$cache/deps-build-$arch.log" >&2; exit 1; }
  touch "$prefix/.complete"
  rm -rf "$cache/deps-build-$arch"
done

echo "$cache/deps-%ARCH%-$key" > "$cache/current-deps"
echo "setup: ready (third-party libraries in $cache)"
