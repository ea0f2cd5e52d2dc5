#!/bin/sh
# The product folder as it ships (read from the files with objdump): every program and
# library of the suite and the runtime DLLs, the filter modules in Filters, nothing with
# debug sections, nothing that only the tests use, and in the 32-bit build every program
# large-address-aware.
#   check_product.sh PRODUCT_DIR   (MINGW_TRIPLE, QD_ARCH from the test registration)
dir=$1
objdump=${MINGW_TRIPLE:?}-objdump
status=0
for f in dravel.exe plugin.dll lumbro.dll kitvane.dll Qdwa.dll ioxfer32.dll libstdc++-6.dll Filters/DIRUDA.8bf Filters/ZENBOR.8bf; do
  [ -f "$dir/$f" ] || { echo "FAIL $f is not in the product"; status=1; }
done
for f in "$dir"/* "$dir"/Filters/*; do
  [ -f "$f" ] || continue
  name=$(basename "$f")
  case "$name" in
    TWAIN_32.DLL|*.ds|*_tests.exe|qdthrow_fixture.dll|fixture_*|plugin_testfilter.8bf|qdbench.exe)
      echo "FAIL $name is for the tests only"; status=1; continue ;;
  esac
  if $objdump -h "$f" | grep -q '\.debug_'; then echo "FAIL $name is not stripped"; status=1; fi
  case "$name" in
    *.exe)
      if [ "$QD_ARCH" = i686 ] && ! $objdump -p "$f" | grep -q 'large address aware'; then
        echo "FAIL $name is not large-address-aware"; status=1
      fi ;;
  esac
done
echo "$(ls "$dir" | wc -l) files, $(du -sk "$dir" | cut -f1) KB"
exit $status
