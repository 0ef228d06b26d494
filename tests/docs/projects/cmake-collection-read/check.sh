#!/usr/bin/env bash
# The CMake page's read of an entry, on a collection stored with COMPRESS gzip-only: every file comes back whole, those gzip shrinks inflated and the rest copied, and the program holds no raw copy of a shrunk file.
set -euo pipefail
cmake -S . -B build -G Ninja -DCMAKE_PREFIX_PATH="$HEXARRAY_PREFIX" > /dev/null
cmake --build build > /dev/null
(cd ui/dist && find . -type f | sed 's|^\./||' | sort) > names
shrunk=0
while IFS= read -r name; do
  ./build/server "$name" > got.bin
  cmp got.bin "ui/dist/$name" || { echo "$name: other bytes than the file's" >&2; exit 1; }
  [ "$(gzip -9n < "ui/dist/$name" | wc -c)" -lt "$(wc -c < "ui/dist/$name")" ] && shrunk=$((shrunk + 1))
done < names
[ "$shrunk" -ge 3 ] || { echo "only $shrunk files shrink with gzip, too few to show the inflating read" >&2; exit 1; }
# index.html's last line is in the file once, and in the program only where the collection holds it raw.
if LC_ALL=C grep -qaF "$(tail -n 1 ui/dist/index.html)" build/server; then
  echo "the program holds index.html's raw bytes, though gzip-only keeps its gzip'd bytes alone" >&2; exit 1
fi
for name in missing index.htm css ''; do
  if ./build/server "$name" > /dev/null 2>&1; then echo "'$name' was found" >&2; exit 1; fi
done
echo "$(wc -l < names) files read back whole, $shrunk of them smaller gzip'd; no raw copy of index.html in the program"
