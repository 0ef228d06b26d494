#!/usr/bin/env bash
# hexarray_embed_collection() of a tree and the page's lookup: each file's name gives its bytes and SHA-256, names that only start like one give nothing.
set -euo pipefail
cmake -S . -B build -G Ninja -DCMAKE_PREFIX_PATH="$HEXARRAY_PREFIX" > /dev/null
cmake --build build > /dev/null
(cd ui/dist && find . -type f | sed 's|^\./||' | sort) > names
while IFS= read -r name; do
  ./build/server "$name" > got.bin 2> tag
  cmp got.bin "ui/dist/$name" || { echo "$name: other bytes than the file's" >&2; exit 1; }
  [ "$(cat tag)" = "$(sha256sum < "ui/dist/$name" | cut -d' ' -f1)" ] || { echo "$name: another tag than its SHA-256" >&2; exit 1; }
done < names
# A folder, a leading /, a name cut short or run on, and one that is not there.
for name in a css /index.html index.htm index.html.gz 'fonts/grün' missing ''; do
  if ./build/server "$name" > /dev/null 2>&1; then echo "'$name' was found" >&2; exit 1; fi
done
echo "$(wc -l < names) files found by name with their bytes and SHA-256"
