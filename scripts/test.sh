#!/usr/bin/env bash
# The whole test suite from a fresh machine: set-up, both builds, then every test under
# wine64 inside a private Xvfb and a private Wine prefix in the build tree.
#   Extra arguments go to ctest (for example -R export to run some tests only).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
builds=${QD_BUILD_DIR:-$here/build}
"$here/scripts/setup.sh"
"$here/scripts/build.sh" i686 x86_64
cd "$builds/x86_64"
# No display is needed from outside: xvfb-run starts its own server on a free number.
unset DISPLAY
exec xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure -j "$(nproc)" --timeout 600 "$@"
