#!/usr/bin/env bash
# Builds the suite and starts the paint program under Wine on this machine's display.
# (The shipped build is 32-bit; this machine's Wine runs the x86_64 build of the same code.)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
builds=${QD_BUILD_DIR:-$here/build}
"$here/scripts/setup.sh"
"$here/scripts/build.sh" x86_64
bin="$builds/x86_64/bin"
export WINEPREFIX="$builds/x86_64/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: no DISPLAY; start it inside an X session (or: xvfb-run -a $0)" >&2
  exit 1
fi
# The prefix's server may have been started without a display by the tests: restart it.
/usr/lib/wine/wineserver64 -k 2>/dev/null || true
for program in dravel.exe qdhost.exe; do
  if [ -f "$bin/$program" ]; then
    echo "run.sh: starting $program"
    exec /usr/lib/wine/wine64 "$bin/$program" "$@"
  fi
done
echo "run.sh: the paint program is not built yet" >&2
exit 1
