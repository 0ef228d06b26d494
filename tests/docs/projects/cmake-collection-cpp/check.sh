#!/usr/bin/env bash
# The C++ view's lines of the CMake page: find gives each file's bytes and SHA-256, list("css") the entries below css/ and no other, with their media types.
set -euo pipefail
cmake -S . -B build -G Ninja -DCMAKE_PREFIX_PATH="$HEXARRAY_PREFIX" > /dev/null
cmake --build build > /dev/null
(cd ui/dist && find . -type f | sed 's|^\./||' | sort) > names
while IFS= read -r name; do
  ./build/server "$name" > got.bin 2> said
  cmp got.bin "ui/dist/$name" || { echo "$name: other bytes than the file's" >&2; exit 1; }
  grep -qx "etag $(sha256sum < "ui/dist/$name" | cut -d' ' -f1)" said || { echo "$name: another tag than its SHA-256" >&2; exit 1; }
done < names
# The routes of css/ in the lookup's order, with the types the page's list names.
printf 'route %s\n' 'css/site.css text/css' 'css/site.css.map application/json' > want
./build/server missing > got.bin 2> said
grep '^route ' said | diff want - >&2
[ ! -s got.bin ] && ! grep -q '^etag' said || { echo "a name that is not there was served" >&2; exit 1; }
echo "$(wc -l < names) files found by name; list(\"css\") gives css/ alone"
