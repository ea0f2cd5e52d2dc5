#!/usr/bin/env bash
# Runs the benchmark program under Wine (x86_64 build); arguments select cases by name.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
builds=${QD_BUILD_DIR:-$here/build}
"$here/scripts/build.sh" x86_64 >/dev/null
export WINEPREFIX="$builds/x86_64/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cd "$builds/x86_64/bin"
/usr/lib/wine/wine64 qdbench.exe "$@"
