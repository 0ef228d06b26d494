#!/usr/bin/env bash
# hexarray_embed() and its initializer with hexarray installed: the array holds logo.png's bytes and sizeof is its length, before and after a change.
set -euo pipefail
# The program's bytes against the file's, with od's listing of both where they differ.
same() {
  ./build/app > got.bin
  cmp got.bin "$1" || { diff <(od -An -tx1 -v "$1") <(od -An -tx1 -v got.bin) >&2; exit 1; }
}

cmake -S . -B build -G Ninja -DCMAKE_PREFIX_PATH="$HEXARRAY_PREFIX" > /dev/null
cmake --build build > /dev/null
same assets/logo.png
# A file that changes, and grows past a line of sixteen, must reach the program at the next build.
printf '\377\000 and seventeen more\n' >> assets/logo.png
cmake --build build > /dev/null
same assets/logo.png
echo "logo.png: $(wc -c < assets/logo.png) bytes, before and after a change"

