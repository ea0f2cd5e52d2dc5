#!/usr/bin/env bash
# Prepares a Debian 12 machine for building and testing the suite: packages, then the
# third-party libraries (zlib, libpng over it, libjpeg-turbo, giflib) built from the
# distribution's source packages for both Windows targets. Everything built lands in a
# cache outside the clone, keyed by target and source version, so a second run is quick.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
cache=${QD_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/qdsuite}
mkdir -p "$cache"

packages=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev
          cmake ninja-build nasm googletest dpkg-dev
          wine64 wine32:i386 wine32-preloader:i386 fonts-wine
          xvfb xauth x11-utils xdotool openbox imagemagick fonts-liberation pngquant locales
          time libvips-tools
          xclip)
# `scripts/setup.sh --bench` also installs what the side-by-side benchmark's native peers
# (bench/peers) are built against; neither the build nor the tests need them.
if [ "${1:-}" = --bench ]; then
  packages+=(gcc pkg-config libcairo2-dev libpixman-1-dev libturbojpeg0-dev libvips-dev libimagequant-dev
             libx11-dev mtpaint)
fi

sudo_() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
# A line as each step starts, so that a long first run shows where it is (later runs pass
# through every step in a few seconds).
step() { echo "setup: $*"; }

step "checking the packages (${#packages[@]}) and the i386 architecture"

# The shipped build is 32-bit: its tests run under 32-bit Wine, from the i386 architecture.
updated=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "setup: adding the i386 architecture"
  sudo_ dpkg --add-architecture i386
  sudo_ apt-get update -q
  updated=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  [ $updated = 1 ] || sudo_ apt-get update -q
  updated=1
  sudo_ env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

step "checking that 32-bit Windows programs run"
# Some hosts run 64-bit user code only (the kernel refuses 32-bit programs). There the
# 32-bit Wine loader and its helpers run through the user-mode emulator, registered for
# 32-bit x86 programs with the kernel (the registration lasts until the machine restarts).
if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  if [ ! -x /usr/bin/qemu-i386-static ]; then
    echo "setup: this host does not run 32-bit programs; installing the user-mode emulator"
    [ $updated = 1 ] || sudo_ apt-get update -q
    sudo_ env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends qemu-user-static
  fi
  binfmt=/proc/sys/fs/binfmt_misc
  [ -f $binfmt/register ] || sudo_ mount -t binfmt_misc binfmt_misc $binfmt
  if [ ! -f $binfmt/qemu-i386 ]; then
    sudo_ sh -c "printf '%s' ':qemu-i386:M::\\x7fELF\\x01\\x01\\x01\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x02\\x00\\x03\\x00:\\xff\\xff\\xff\\xff\\xff\\xfe\\xfe\\x00\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xfe\\xff\\xff\\xff:/usr/bin/qemu-i386-static:F' > $binfmt/register"
  fi
  /usr/lib/wine/wine --version >/dev/null 2>&1 || { echo "setup: 32-bit Wine does not start" >&2; exit 1; }
  echo "setup: 32-bit programs run through the user-mode emulator"
fi

step "choosing the compilers' posix thread model"
# The posix thread model: the win32 variant has no std::thread and GoogleTest needs it.
for t in x86_64-w64-mingw32 i686-w64-mingw32; do
  for c in gcc g++; do
    if [ -x /usr/bin/$t-$c-posix ] && [ "$(readlink -f /usr/bin/$t-$c)" != "/usr/bin/$t-$c-posix" ]; then
      sudo_ update-alternatives --set $t-$c /usr/bin/$t-$c-posix >/dev/null 2>&1 || true
    fi
  done
done

step "checking the Russian locale"
# Tests that switch the user interface to Russian need the glibc locale (Wine follows LANG).
if ! locale -a 2>/dev/null | grep -qi '^ru_RU.utf8$'; then
  sudo_ sh -c "sed -i 's/^# *ru_RU.UTF-8 UTF-8/ru_RU.UTF-8 UTF-8/' /etc/locale.gen; grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' >> /etc/locale.gen; locale-gen >/dev/null"
fi

# Source packages, one folder per exact version (a new revision of the same upstream version,
# such as a security fix, is a new folder and a new build). The deb-src entries are derived
# from the machine's own binary entries, so no package-server name is written anywhere in
# the project.
step "checking the source package lists"
src="$cache/sources"
mkdir -p "$src"
if [ -z "$(apt-cache showsrc libpng1.6 2>/dev/null | sed -n 's/^Version: //p')" ]; then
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

# Versions of a source package the package lists offer, newest first.
versions_of() {
  apt-cache showsrc "$1" | awk -v p="$1" '/^Package: /{ok = ($2 == p)} ok && /^Version: /{print $2}' | sort -u | sort -r -V
}
# The unpacked tree of package $1 at the newest version that can be fetched.
fetch_source() {
  local p=$1 newest v dir
  newest=$(versions_of "$p" | head -n 1)
  [ -n "$newest" ] || { echo "setup: no source package $p" >&2; return 1; }
  for v in $(versions_of "$p"); do
    dir="$src/$p-${v//[^A-Za-z0-9.+~-]/_}"
    if [ ! -f "$dir/.complete" ]; then
      rm -rf "$dir"
      mkdir -p "$dir"
      if ! (cd "$dir" && apt-get source -q "$p=$v" >"$dir.log" 2>&1); then
        echo "setup: $p $v could not be fetched" >&2
        rm -rf "$dir"
        continue
      fi
      touch "$dir/.complete"
    fi
    if [ "$v" != "$newest" ]; then
      echo "setup: $p: building the older revision $v (the newest, $newest, could not be fetched)" >&2
    fi
    tree=$(find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    echo "$v $tree"
    return 0
  done
  echo "setup: no version of $p could be fetched" >&2
  return 1
}

step "fetching the sources of zlib, libpng, libjpeg-turbo and giflib (into $src)"
read -r zlib_ver zlib_dir < <(fetch_source zlib)
read -r png_ver png_dir < <(fetch_source libpng1.6)
read -r jpeg_ver jpeg_dir < <(fetch_source libjpeg-turbo)
read -r gif_ver gif_dir < <(fetch_source giflib)
[ -n "${zlib_dir:-}" ] && [ -n "${png_dir:-}" ] && [ -n "${jpeg_dir:-}" ] && [ -n "${gif_dir:-}" ] || exit 1
key=zlib-${zlib_ver}_libpng1.6-${png_ver}_libjpeg-turbo-${jpeg_ver}_giflib-${gif_ver}_$(cat "$here/deps/CMakeLists.txt" "$here/deps/zlib/CMakeLists.txt" "$here/deps/giflib/CMakeLists.txt" | sha1sum | cut -c1-8)
key=${key//[^A-Za-z0-9._-]/_}

for arch in i686 x86_64; do
  prefix="$cache/deps-$arch-$key"
  if [ -f "$prefix/.complete" ]; then continue; fi
  step "building the third-party libraries for $arch (a few minutes; log: $cache/deps-build-$arch.log)"
  rm -rf "$prefix" "$cache/deps-build-$arch"
  cmake -S "$here/deps" -B "$cache/deps-build-$arch" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-mingw-$arch.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DDEPS_PREFIX="$prefix" \
    -DZLIB_SRC="$zlib_dir" -DPNG_SRC="$png_dir" -DJPEG_SRC="$jpeg_dir" -DGIF_SRC="$gif_dir" >/dev/null
  cmake --build "$cache/deps-build-$arch" >"$cache/deps-build-$arch.log" 2>&1 || {
    tail -n 40 "$cache/deps-build-$arch.log" >&2; exit 1; }
  touch "$prefix/.complete"
  rm -rf "$cache/deps-build-$arch"
done

echo "$cache/deps-%ARCH%-$key" > "$cache/current-deps"
echo "setup: ready: zlib $zlib_ver, libpng1.6 $png_ver, libjpeg-turbo $jpeg_ver, giflib $gif_ver (built in $cache)"
