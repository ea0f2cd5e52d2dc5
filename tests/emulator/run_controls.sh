#!/bin/bash
# Runs the control programs of tests/emulated-i686.skip (named as arguments). Where the
# 32-bit build runs on an emulated processor (QD_EMULATED=1) each control that an entry of
# the list names must fail: one that passes shows that its entries fail for another reason
# and must come off the list. Everywhere else every control must pass.
# Environment: QD_SOURCE_DIR, QD_BIN_DIR, QD_WINE, QD_EMULATED, QD_TIMEOUT_FACTOR.
set -u
list=${QD_SOURCE_DIR:?}/tests/emulated-i686.skip
bin=${QD_BIN_DIR:?}
wine=${QD_WINE:?}
emulated=${QD_EMULATED:-0}
# A control ends in seconds; one the emulator leaves hanging counts as failed.
limit=$((12 * ${QD_TIMEOUT_FACTOR:-1}))
[ $limit -ge 60 ] || limit=60
fail=0

# Entries: <test program> <case pattern> <control> <why>.
entries=$(grep -v '^#' "$list" | awk 'NF { print $3 " " $1 " " $2 }')
named() { awk -v c="$1" '$1 == c' <<<"$entries"; }

for name in $(awk '{ print $1 }' <<<"$entries" | sort -u); do
  case " $* " in
    *" $name "*) ;;
    *) echo "FAIL tests/emulated-i686.skip names $name, which is not a control program"; fail=1 ;;
  esac
done

for control in "$@"; do
  out=$(cd "$bin" && timeout -k 10 "$limit" "$wine" "$control.exe" 2>&1)
  rc=$?
  if [ $rc -eq 0 ]; then result=passed; elif [ $rc -eq 124 ]; then result="failed (no end in $limit s)"; else result="failed (exit code $rc)"; fi
  echo "== $control: $result"
  grep -v '^[0-9a-f]*:fixme:' <<<"$out" | tail -n 12 | sed 's/^/   /'
  entries_of=$(named "$control")
  if [ "$emulated" = 1 ]; then
    if [ -z "$entries_of" ]; then
      echo "   (no entry of the list names it)"
    elif [ $rc -eq 0 ]; then
      echo "FAIL $control passes on the emulated processor: take its entries off tests/emulated-i686.skip:"
      awk '{ print "     " $2 " " $3 }' <<<"$entries_of"
      fail=1
    fi
  elif [ $rc -ne 0 ]; then
    echo "FAIL $control fails on a processor that runs the build itself"
    fail=1
  fi
done
exit $fail
