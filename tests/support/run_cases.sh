#!/bin/bash
# Runs one GoogleTest program under Wine where the 32-bit build runs on an emulated
# processor: the whole program first; when it fails or dies, every case that did not pass
# runs again as a process of its own, so that one case the emulator ends costs that case
# only. GTEST_FILTER (the cases left out there, "-A.b:C.d") applies to both passes.
#   run_cases.sh <program.exe> [arguments...]    (QD_WINE names the loader)
set -u
wine=${QD_WINE:?}
exe=$1; shift
out=$(mktemp)
trap 'rm -f "$out"' EXIT
leave_out=${GTEST_FILTER:-}
leave_out=${leave_out#-}

"$wine" "$exe" "$@" 2>&1 | tee "$out"
rc=${PIPESTATUS[0]}
if [ "$rc" = 0 ] && grep -q '^\[  PASSED  \]' "$out"; then
  exit 0
fi

# Every case the program holds (without the left-out ones), then those not passed.
cases=$(GTEST_FILTER="*${leave_out:+-$leave_out}" "$wine" "$exe" --gtest_list_tests 2>/dev/null | tr -d '\r' |
        awk '/^[^ ]/ {suite=$1} /^  [^ ]/ {print suite $1}')
# A case that skips itself counts with those that passed.
passed=$(tr -d '\r' <"$out" | sed -n 's/^\[  *\(OK\|SKIPPED\) *\] \([^ ]*\) .*/\2/p')
total=0 ok=0 failed=()
for c in $cases; do
  total=$((total + 1))
  if grep -qxF "$c" <<<"$passed"; then ok=$((ok + 1)); continue; fi
  echo "== $c, alone"
  if GTEST_FILTER="$c" "$wine" "$exe" "$@" 2>&1 | tee "$out" | tail -n 40 && grep -q '^\[  \(PASSED\|SKIPPED\) *\] 1 test' "$out"; then
    ok=$((ok + 1))
  else
    failed+=("$c")
  fi
done
skipped=0
[ -n "$leave_out" ] && skipped=$(tr ':' '\n' <<<"$leave_out" | grep -c .)
echo "== cases: $total ran, $ok passed, ${#failed[@]} failed, $skipped left out by tests/emulated-i686.skip"
for c in "${failed[@]}"; do echo "== failed: $c"; done
[ "$total" -gt 0 ] && [ ${#failed[@]} = 0 ]
