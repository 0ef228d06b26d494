#!/usr/bin/env bash
# Builds this example against an installed hexarray package the way a user
# would, checks that it embeds the file's bytes, then changes the file and
# checks that a rebuild embeds the new ones.
#   examples/embed/check.sh PREFIX
set -euo pipefail
prefix=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$here/." "$work/src"

# The length and Adler-32 of a file, as the example prints them.
expect() {
  od -An -tu1 -v "$1" | awk -v n="$(wc -c < "$1")" '
    BEGIN { a = 1; b = 0 }
    { for (i = 1; i <= NF; ++i) { a = (a + $i) % 65521; b = (b + a) % 65521 } }
    END { printf "%d bytes, adler32 %08x\n", n, b * 65536 + a }'
}

# Strict C: clang flags an included file without a final newline.
CC=${CC:-clang} cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_FLAGS="-std=c11 -pedantic -Wall -Wextra -Werror" > /dev/null
cmake --build "$work/build" > /dev/null
got=$("$work/build/embed_example")
want=$(expect "$work/src/assets/greeting text.txt")
[ "$got" = "$want" ] || { echo "embedded: $got; file: $want" >&2; exit 1; }
echo "first build: $got"

# Nothing changed: nothing is generated again.
if cmake --build "$work/build" -- -d explain 2>&1 | grep -q 'Embedding'; then
  echo "the .inc was made again with no change to its input" >&2; exit 1
fi

head -c 5000 /dev/urandom > "$work/src/assets/greeting text.txt"
cmake --build "$work/build" > /dev/null
got=$("$work/build/embed_example")
want=$(expect "$work/src/assets/greeting text.txt")
[ "$got" = "$want" ] || { echo "after the change, embedded: $got; file: $want" >&2; exit 1; }
echo "after changing the input: $got"
