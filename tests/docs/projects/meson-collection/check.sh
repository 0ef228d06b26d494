#!/usr/bin/env bash
# Builds the page's first meson.build with its list of a collection's files against the installed hexarray, and checks the table (the files the list names, in memcmp's order, bytes as od reads them, no other file), and that the fast way writes no .inc of the collection while the text way (compiles through distcc) writes one for each file.
set -euo pipefail
export PKG_CONFIG_PATH="$HEXARRAY_PREFIX/share/pkgconfig"
# What the table must hold: "name size bytes" for each NAME=FILE, in the order given.
expected() {
  for pair; do
    printf '%s %s %s\n' "${pair%%=*}" "$(wc -c < "${pair#*=}" | tr -d ' ')" "$(od -An -tx1 -v "${pair#*=}" | tr -d ' \n')"
  done
}
# "css/..." sorts before "index.html" byte by byte; web/unlisted.txt is not in the list.
want=$(expected css/site.css=web/css/site.css index.html=web/index.html)
check() {
  meson setup "$1" "${@:2}" > "$1.log" || { cat "$1.log"; exit 1; }
  meson compile -C "$1" > "$1.compile.log" || { cat "$1.compile.log"; exit 1; }
  got=$("./$1/site")
  [ "$got" = "$want" ] || { printf '%s: the table holds\n%s\nthe files are\n%s\n' "$1" "$got" "$want" >&2; exit 1; }
  texts=$(find "$1" -name 'hexarray_web_*.inc' | wc -l)
}
check build
[ "$texts" -eq 0 ] || { echo "the fast way wrote $texts .inc files of the collection, where no unit reads one" >&2; exit 1; }
echo "fast way: the table holds its 2 files, and no .inc was written"
# A distcc of this check's own, which compiles here; the build must take it for distcc and write the text.
mkdir -p bin
printf '#!/bin/sh\nexec "$@"\n' > bin/distcc
chmod +x bin/distcc
CC="$PWD/bin/distcc ${CC:-cc}" check build-text
[ "$texts" -eq 2 ] || { echo "the text way wrote $texts .inc files of the collection, not one for each of its 2 files" >&2; exit 1; }
echo "text way: the table holds its 2 files, each with its .inc"
