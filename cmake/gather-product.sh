#!/bin/sh
# Copies the product's files into its folder:
#   gather-product.sh FOLDER [--into=SUBFOLDER] [--keep | --replace] FILE...
# --into= names the folder inside FOLDER that the files after it go to ("." for FOLDER
# itself). A file is replaced only when it changed, and then by a new file renamed over the
# old one, so that a program running from the folder keeps the files it has open. After
# --keep (until --replace) a file is copied only where none is there: settings files the
# programs write into are never overwritten.
set -e
dir=$1
shift
into=$dir
keep=0
mkdir -p "$dir"
for f in "$@"; do
  case "$f" in
    --into=*) into=$dir/${f#--into=}; mkdir -p "$into"; continue ;;
    --keep) keep=1; continue ;;
    --replace) keep=0; continue ;;
  esac
  to="$into/$(basename "$f")"
  if [ $keep = 1 ]; then
    [ -e "$to" ] && continue
  elif cmp -s "$f" "$to"; then
    continue
  fi
  cp "$f" "$to.new"
  mv -f "$to.new" "$to"
done
