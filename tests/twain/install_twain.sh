#!/bin/sh
# Installs the suite's TWAIN source manager where lumbro looks for it (the Windows folder
# of the test prefix) with two copies of the test data source in its source folder, and
# keeps Wine's built-in manager of the same name out with a DLL override. Starts every
# run from a known default source (the first one).
set -e
bin=$1
win="$WINEPREFIX/drive_c/windows"
# The built-in manager is looked up by base name whatever the path: "native" keeps ours.
"${QD_WINE:-/usr/lib/wine/wine64}" reg add 'HKCU\Software\Wine\DllOverrides' /v twain_32 /d native /f >/dev/null 2>&1 </dev/null
"${QD_WINE:-/usr/lib/wine/wine64}" reg delete 'HKCU\Software\QdSuite\TWAIN' /f >/dev/null 2>&1 </dev/null || true
rm -f "$win"/twain_32.dll "$win"/TWAIN_32.DLL
cp "$bin/TWAIN_32.DLL" "$win/TWAIN_32.DLL"
rm -rf "$win/twain_32/qdtest"
mkdir -p "$win/twain_32/qdtest"
cp "$bin/qdtestsrc.ds" "$win/twain_32/qdtest/qdtest_a.ds"
cp "$bin/qdtestsrc.ds" "$win/twain_32/qdtest/qdtest_b.ds"
echo "installed into $win"
