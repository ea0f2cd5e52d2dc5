#!/bin/sh
# Copies the product's files into its folder: gather-product.sh FOLDER FILE...
# A file is replaced only when it changed, and then by a new file renamed over the old one,
# so that a program running from the folder keeps the files it has open.
set -e
dir=$1
shift
mkdir -p "$dir"
for f in "$@"; do
  to="$dir/$(basename "$f")"
  if ! cmp -s "$f" "$to"; then
    cp "$f" "$to.new"
    mv -f "$to.new" "$to"
  fi
done
