#!/bin/sh
# Checks that a program imports every function of a DLL by ordinal, none by name, and only
# ordinals of the given range. Reads the import table with objdump -p.
#   check_ordinal_imports.sh <objdump> <program> <dll> <first ordinal> <last ordinal>
objdump=$1 exe=$2 dll=$3 first=$4 last=$5
[ -f "$exe" ] || { echo "FAIL $exe: missing"; exit 1; }
entries=$("$objdump" -p "$exe" | awk -v dll="$dll" '
  tolower($0) ~ "dll name: " tolower(dll) "$" { inside = 1; next }
  inside && /^[[:space:]]*$/ { exit }
  inside && /vma:/ { next }
  inside { print $2, $3 }')
[ -n "$entries" ] || { echo "FAIL $exe: no imports from $dll"; exit 1; }
status=0
count=0
echo "$entries" | {
  while read -r ord name; do
    count=$((count + 1))
    if [ "$name" != "<none>" ]; then
      echo "FAIL $exe: imports $name from $dll by name"; status=1
    elif [ "$ord" -lt "$first" ] || [ "$ord" -gt "$last" ]; then
      echo "FAIL $exe: imports ordinal $ord from $dll"; status=1
    fi
  done
  echo "$count imports from $dll checked"
  exit $status
}
