#!/bin/sh
# Creates a private Wine prefix for one architecture's build (i686: a 32-bit prefix run by
# the 32-bit loader; x86_64: wine64) with the fonts the programs name.
#   make-wineprefix.sh ARCH PREFIX STAMP [managed]
# The tests' prefixes leave windows to no window manager (under Xvfb none runs, and every
# hidden window would wait for one); "managed" (the run command's prefix) lets a window
# manager decorate the windows and give them the keyboard.
set -e
arch=$1
prefix=$2
stamp=$3
managed=${4:-}
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" QEMU_CPU=max
if [ "$arch" = i686 ]; then
  export WINEARCH=win32
  W=/usr/lib/wine/wine
else
  export WINEARCH=win64
  W=/usr/lib/wine/wine64
fi
S=/usr/lib/wine/wineserver64
rm -rf "$prefix"
mkdir -p "$prefix"
$W wineboot -i >/dev/null 2>&1 </dev/null || true
fonts="$prefix/drive_c/windows/Fonts"
mkdir -p "$fonts"
cp /usr/share/wine/fonts/*.ttf "$fonts"/ 2>/dev/null || true
# Arial is named by the programs: its metric-compatible substitute keeps text metrics stable.
cp /usr/share/fonts/truetype/liberation/*.ttf "$fonts"/ 2>/dev/null || true
reg() { $W reg add "$@" /f >/dev/null 2>&1 </dev/null; }
if [ "$managed" != managed ]; then
  reg 'HKCU\Software\Wine\X11 Driver' /v Managed /d N
fi
reg 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /d 'Liberation Sans'
reg 'HKCU\Software\Wine\Fonts\Replacements' /v 'Times New Roman' /d 'Liberation Serif'
reg 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /d 'Liberation Mono'
reg 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0
# No debugger is started for a crashing program (the command names no program): it ends
# at once (the debugger can hang under the emulated processor, holding the test's output open).
reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d 'qd-no-debugger.exe'
# Under the emulated processor a crash during the first start can leave its debugger waiting
# for ever, and the server with it: after five minutes the prefix's processes are ended.
timeout 300 $S -w || $S -k || true
touch "$stamp"
