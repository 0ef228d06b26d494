#!/usr/bin/env bash
# README's two collections, one of a tree in the source with COMPRESS gzip and one the build makes: each file's bytes by its name, its gzip'd bytes gunzip to it, and a file the step adds later is in the next build.
set -euo pipefail
cmake -S . -B build -G Ninja -DCMAKE_PREFIX_PATH="$HEXARRAY_PREFIX" > /dev/null
cmake --build build > /dev/null
check() {  # collection, folder
  (cd "$2" && find . -type f | sed 's|^\./||' | sort) > names
  while IFS= read -r name; do
    ./build/server "$1" "$name" > got.bin
    cmp got.bin "$2/$name" || { echo "$1 $name: other bytes than the file's" >&2; exit 1; }
    status=0; ./build/server "$1" "$name" gzip > got.gz || status=$?
    case $1:$status in
      web:0) gunzip -c < got.gz | cmp - "$2/$name" || { echo "web $name: its gzip'd bytes are another file's" >&2; exit 1; } ;;
      web:3) [ "$(gzip -9n < "$2/$name" | wc -c)" -ge "$(wc -c < "$2/$name")" ] ||
               { echo "web $name: no gzip'd bytes, though gzip makes it smaller" >&2; exit 1; } ;;
      app:3) ;;
      *) echo "$1 $name: the gzip'd bytes gave status $status" >&2; exit 1 ;;
    esac
  done < names
}
check web ui/dist
check app bundle
printf 'added\n' > bundle/js/late.js
cmake --build build > /dev/null
check app bundle
echo "web: $(find ui/dist -type f | wc -l) files with their gzip'd bytes; app: $(wc -l < names), one added by the step"
