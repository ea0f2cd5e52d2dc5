#!/bin/sh
# Checks the DLLs of one build's output folder against the export tables, read from the
# files with objdump -p (not through our own loader): every named export present, and at
# its ordinal where the table fixes one. MINGW_TRIPLE names the build's tools.
bin=$1
tables=$2
status=0
checked=0
for table in "$tables"/*.exports; do
  while read -r dll name ord rest; do
    case "$dll" in ''|'#'*) continue ;; esac
    file=$(ls "$bin" | grep -i -x -F "$dll" | head -n 1)
    if [ -z "$file" ]; then echo "FAIL $dll: not in $bin"; status=1; continue; fi
    dump=$(${MINGW_TRIPLE:-i686-w64-mingw32}-objdump -p "$bin/$file")
    base=$(printf "%s\n" "$dump" | sed -n "s/^Ordinal Base[[:space:]]*\([0-9]*\).*/\1/p" | head -n 1)
    if [ "$name" != "-" ]; then
      # "[Ordinal/Name Pointer] Table" rows: [index] name, ordinal = base + index.
      idx=$(printf '%s\n' "$dump" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' \
            | sed -n "s/^[[:space:]]*\[ *\([0-9]*\)\] $name\$/\1/p" | head -n 1)
      if [ -z "$idx" ]; then echo "FAIL $dll: no export $name"; status=1; continue; fi
      got=$((base + idx))
      if [ -n "$ord" ] && [ "$ord" != "-" ] && [ "$got" != "$ord" ]; then
        echo "FAIL $dll: $name at ordinal $got, not $ord"; status=1; continue
      fi
    else
      # Exported by ordinal only: an address table entry "+base[ ord]".
      if ! printf '%s\n' "$dump" | grep -q "+base\[ *$ord\]"; then
        echo "FAIL $dll: nothing at ordinal $ord"; status=1; continue
      fi
    fi
    checked=$((checked + 1))
  done < "$table"
done
# Every module of the folder, the tests' fixtures included, exports plain names: the 32-bit
# loaders of drivers, filters and tools look names up without the stdcall argument size.
modules=0
for file in "$bin"/*.dll "$bin"/*.8bf "$bin"/*.DLL "$bin"/*.8BF; do
  [ -f "$file" ] || continue
  modules=$((modules + 1))
  decorated=$(${MINGW_TRIPLE:-i686-w64-mingw32}-objdump -p "$file" \
              | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' \
              | sed -n 's/^[[:space:]]*\[ *[0-9]*\] \(.*@[0-9][0-9]*\)$/\1/p' | head -n 3 | tr '\n' ' ')
  if [ -n "$decorated" ]; then echo "FAIL $(basename "$file"): decorated export names $decorated"; status=1; fi
done
echo "$modules modules checked for plain export names"
echo "$checked exports checked"
[ $checked -gt 0 ] || status=1
exit $status
