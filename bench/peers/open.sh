#!/usr/bin/env bash
# Opening and start-up beside native programs, on one private X server without a window
# manager: the time from starting dravel with a 4000 x 3000 JPEG until the picture is on the
# screen, beside a native paint program (mtPaint) opening the same file; and the time until
# dravel's main window shows, beside Wine's own notepad (the floor of any program under
# Wine). Each program is started and ended several times in turn; the Wine server stays up
# between starts, as the system would on Windows. Prints the medians and the ratios.
#   bench/peers/open.sh [rounds]     (the x86_64 build; 5 rounds by default; QD_BENCH_NO_BUILD=1
#                                     takes the product as it is built)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
out=${QD_BUILD_DIR:-$here/build}/peers
rounds=${1:-5}
mkdir -p "$out"
command -v mtpaint >/dev/null && pkg-config --exists x11 2>/dev/null || "$here/scripts/setup.sh" --bench
cc -O2 -std=c11 -Wall -o "$out/onscreen" "$here/bench/peers/onscreen.c" $(pkg-config --cflags --libs x11)
[ -n "${QD_BENCH_NO_BUILD:-}" ] || QD_TARGET=product "$here/scripts/build.sh" x86_64 >/dev/null

# The picture: green all over with a texture, darker towards the bottom.
picture="$out/open_photo.jpg"
[ -f "$picture" ] || convert -size 4000x3000 gradient:'rgb(30,210,40)-rgb(40,150,50)' \
  -attenuate 0.25 +noise Gaussian -quality 90 "$picture"
# The program in a folder of its own, its settings file saying that it has been used before
# (no first-start questions) and that its window is maximised.
product="$out/open_product"
rm -rf "$product"
cp -r "${QD_BUILD_DIR:-$here/build}/x86_64/product" "$product"
printf '[INTERFACE]\r\nINTERFACE=2\r\n[MAINWNDPOS]\r\nMAXIMIZED=1\r\n' > "$product/dravel.INI"

export WINEPREFIX="$out/open_prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
[ -f "$WINEPREFIX/.qd-stamp" ] || "$here/cmake/make-wineprefix.sh" x86_64 "$WINEPREFIX" "$WINEPREFIX/.qd-stamp"
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver64
winpicture=$("$wine" winepath -w "$picture" 2>/dev/null | tr -d '\r')

# A private X server: it writes its display number into a file once it takes connections.
numfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numfile" 2>/dev/null &
xvfb=$!
trap '"$server" -k 2>/dev/null || true; pkill -f "mtpaint $picture" 2>/dev/null || true; kill $xvfb 2>/dev/null || true; rm -f "$numfile"' EXIT
for _ in $(seq 100); do [ -s "$numfile" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$numfile")"
"$server" -p 2>/dev/null || true   # the server the winepath call started may still be up

# onscreen's arguments: the rectangle lies over the picture in both programs' windows.
grid=(green 150 170 500 330)
log="$out/open.log"
: > "$log"
measure() {   # name, what to wait for..., -- command...
  local name=$1; shift
  local result
  result=$("$out/onscreen" 60000 "$@") || result="onscreen failed"
  echo "$name ${result#onscreen }" >> "$log"
}
# A Wine program is asked to close as a user would close it (its window gets WM_CLOSE), and
# waited for; only one that does not end in five seconds is killed.
end_wine() {
  "$wine" taskkill /im "$1" >/dev/null 2>&1 || true
  for _ in $(seq 50); do pgrep -f "$1" >/dev/null || break; sleep 0.1; done
  pkill -f "$1" 2>/dev/null || true
  sleep 0.5
}
end_native() { pkill -f "$1" 2>/dev/null || true; sleep 0.5; }

for ((r = 0; r <= rounds; ++r)); do
  [ $r = 0 ] && echo "warm-up round" >&2 || echo "round $r of $rounds" >&2
  measure open-ours "${grid[@]}" "$wine" "$product/dravel.exe" "$winpicture"; end_wine dravel.exe
  measure open-peer "${grid[@]}" mtpaint "$picture"; end_native "mtpaint $picture"
  measure start-ours title "Vazuduv" "$wine" "$product/dravel.exe"; end_wine dravel.exe
  measure start-peer title "Notepad" "$wine" notepad.exe; end_wine notepad.exe
  [ $r = 0 ] && : > "$log"
done

awk '
  { v[$1, ++n[$1]] = $2 }
  function med(k,   m, i, j, t, a) {
    m = n[k]; if (!m) return 0
    for (i = 1; i <= m; ++i) a[i] = v[k, i] + 0
    for (i = 1; i <= m; ++i) for (j = i + 1; j <= m; ++j) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return a[int((m + 1) / 2)]
  }
  END {
    print "| work | peer | ours ms | peer ms | ours/peer |"
    print "|---|---|---|---|---|"
    printf "| start with a 4000 x 3000 JPEG until it is on screen | mtPaint | %.0f | %.0f | %.2f |\n", med("open-ours"), med("open-peer"), med("open-ours") / med("open-peer")
    printf "| start to the main window | Wine notepad | %.0f | %.0f | %.2f |\n", med("start-ours"), med("start-peer"), med("start-ours") / med("start-peer")
  }' "$log"
