#!/bin/sh
# Creates the private Wine prefix of one build tree: fonts the programs name, no window
# manager handling (under Xvfb none runs, and every hidden window would wait for one).
set -e
prefix=$1
stamp=$2
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
S=/usr/lib/wine/wineserver64
W=/usr/lib/wine/wine64
rm -rf "$prefix"
mkdir -p "$prefix"
$W wineboot -i >/dev/null 2>&1 </dev/null || true
fonts="$prefix/drive_c/windows/Fonts"
mkdir -p "$fonts"
cp /usr/share/wine/fonts/*.ttf "$fonts"/ 2>/dev/null || true
# Arial is named by the programs: its metric-compatible substitute keeps text metrics stable.
cp /usr/share/fonts/truetype/liberation/*.ttf "$fonts"/ 2>/dev/null || true
reg() { $W reg add "$@" /f >/dev/null 2>&1 </dev/null; }
reg 'HKCU\Software\Wine\X11 Driver' /v Managed /d N
reg 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /d 'Liberation Sans'
reg 'HKCU\Software\Wine\Fonts\Replacements' /v 'Times New Roman' /d 'Liberation Serif'
reg 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /d 'Liberation Mono'
reg 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0
$S -w
touch "$stamp"
