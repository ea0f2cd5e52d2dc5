#!/usr/bin/env bash
# The whole test suite from a fresh machine: set-up, both builds, then every test of each
# build under Wine (i686: the 32-bit loader; x86_64: wine64), each build in its own X server
# and its own Wine prefix, the two side by side. Output lines carry the build's name.
#   Extra arguments go to both ctest runs (for example -R export to run some tests only).
#   QD_TEST_ARCHS  the builds to test (default: "i686 x86_64")
#   QD_EMULATED_BUDGET  seconds the i686 tests may take on a host that emulates the 32-bit
#                  processor and does not count their failures (default 900; 0: no limit)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
builds=${QD_BUILD_DIR:-$here/build}
read -r -a archs <<<"${QD_TEST_ARCHS:-i686 x86_64}"
"$here/scripts/setup.sh"
"$here/scripts/build.sh" "${archs[@]}"

# Runs ctest in one build tree under a private X server (the server picks a free display
# number itself, so two of them never race for one).
run_tests() {
  local arch=$1; shift
  local dfile xpid num rc=0
  dfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dfile" >/dev/null 2>&1 &
  xpid=$!
  for _ in $(seq 200); do [ -s "$dfile" ] && break; sleep 0.05; done
  num=$(head -n 1 "$dfile")
  rm -f "$dfile"
  if [ -z "$num" ]; then echo "no X server could be started"; kill "$xpid" 2>/dev/null; return 1; fi
  local budget=() counted=1
  rm -f "$builds/$arch/first-failed.log"
  if [ "$arch" = i686 ] && emulated_uncounted; then
    # Emulated, the 32-bit run is many times slower and only informs: it gets a time budget
    # and yields the processors to the counted run.
    counted=0
    budget=(nice -n 19)
    [ "${QD_EMULATED_BUDGET:-900}" != 0 ] && budget+=(timeout --kill-after=30 "${QD_EMULATED_BUDGET:-900}")
  fi
  (cd "$builds/$arch" && DISPLAY=":$num" "${budget[@]}" ctest --output-on-failure -j "$(nproc)" --timeout 1800 "$@") || rc=$?
  # Window tests under Wine on a busy machine can miss a deadline: the failed tests run once
  # more, alone. A test that passes then is named as flaky in the summary; one that fails
  # again counts.
  local failed_list="$builds/$arch/Testing/Temporary/LastTestsFailed.log"
  if [ $rc != 0 ] && [ $counted = 1 ] && [ -s "$failed_list" ]; then
    cp "$failed_list" "$builds/$arch/first-failed.log"
    echo "== the failed tests once more: $(cut -d: -f2 "$failed_list" | paste -sd, -)"
    rc=0
    (cd "$builds/$arch" && DISPLAY=":$num" ctest --output-on-failure --rerun-failed --timeout 1800) || rc=$?
  fi
  kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null || true
  return $rc
}

# The 32-bit build runs on an emulated processor here and its failures are shown, not counted.
emulated_uncounted() {
  [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ] && [ "${QD_STRICT_EMULATED:-0}" != 1 ]
}

unset DISPLAY
pids=()
for arch in "${archs[@]}"; do
  run_tests "$arch" "$@" > >(sed -u "s/^/[$arch] /" | tee "$builds/$arch/ctest.log") 2>&1 &
  pids+=($!)
done
status=0
for i in "${!archs[@]}"; do
  wait "${pids[$i]}" || status=1
done
sleep 0.2
# The lines ctest lists under "The following tests FAILED" ("12 - name (Failed)"), from the
# second run of the failed tests when there was one.
last_failures() {
  local log="$builds/$1/ctest.log" from
  from=$(grep -n "^\[$1\] == the failed tests once more" "$log" | tail -n 1 | cut -d: -f1) || true
  tail -n +"${from:-1}" "$log" | grep -E "^\[$1\][[:space:]]+[0-9]+ - " | sed "s/^\[$1\][[:space:]]*//" | tr -s '\t ' ' ' || true
}
# On one line: the summary is the part of a long run's output that is always read.
failed_names() { last_failures "$1" | paste -sd, -; }
# The tests that failed the first time and passed alone.
flaky_names() {
  local first="$builds/$1/first-failed.log"
  [ -s "$first" ] || return 0
  cut -d: -f2 "$first" | grep -vxF -f <(last_failures "$1" | sed -E 's/^[0-9]+ - ([^ ]+).*/\1/'; echo) | paste -sd, - || true
}
passed=0
failed=0
for arch in "${archs[@]}"; do
  first=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$builds/$arch/ctest.log" | head -n 1) || true
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$builds/$arch/ctest.log" | tail -n 1) || true
  if [ -z "$line" ]; then
    if [ "$arch" = i686 ] && emulated_uncounted; then
      echo "$arch (emulated processor): stopped at its time budget or gave no result, not counted"
      emulated_failed=1
      continue
    fi
    echo "$arch: ctest gave no result"; status=1; failed=$((failed + 1)); continue
  fi
  f=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
  n=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$first")
  flaky=$(flaky_names "$arch")
  [ -z "$flaky" ] || echo "$arch: failed once, then passed when run again (flaky): $flaky"
  if [ "$arch" = i686 ] && emulated_uncounted && [ "$f" != 0 ]; then
    # This host runs the 32-bit build on an emulated processor, where Wine itself still fails
    # some runs (README): those failures are shown but do not fail the run, unless
    # QD_STRICT_EMULATED=1. On a host that runs 32-bit programs they count as any other.
    echo "$arch (emulated processor): $((n - f)) passed, $f failed, not counted: $(failed_names "$arch")"
    passed=$((passed + n - f))
    emulated_failed=1
    continue
  fi
  if [ "$f" != 0 ]; then
    echo "$arch: $((n - f)) passed, $f failed: $(failed_names "$arch")"
    # What the failed checks said, again here where it is read.
    grep -E -A6 "^\[$arch\] .*(: Failure$|\*\*\*(Failed|Timeout|Exception))" "$builds/$arch/ctest.log" | head -n 80 || true
  else
    echo "$arch: $((n - f)) passed, $f failed"
  fi
  passed=$((passed + n - f))
  failed=$((failed + f))
done
echo "total: $passed passed, $failed failed"
if [ "$failed" = 0 ] && [ "${emulated_failed:-0}" = 1 ]; then
  status=0   # the only failures were the emulated 32-bit build's, shown above
fi
[ "$failed" = 0 ] || status=1
exit $status
