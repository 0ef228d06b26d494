#!/usr/bin/env bash
# Builds the page's first meson.build with its collection stored compressed against the installed hexarray, and checks every entry, read back with web_read, against the tree's file with od, and that a file gzip -9n makes smaller is stored compressed and the others not.
set -euo pipefail
export PKG_CONFIG_PATH="$HEXARRAY_PREFIX/share/pkgconfig"
meson setup build > setup.log || { cat setup.log; exit 1; }
meson compile -C build > compile.log || { cat compile.log; exit 1; }
want=""
for name in a-b a.b a/b a/b.c index.html long.txt; do
  how=stored
  [ "$(gzip -9n -c "web/$name" | wc -c)" -lt "$(wc -c < "web/$name")" ] && how=compressed
  want+="$name $(wc -c < "web/$name" | tr -d ' ') $(od -An -tx1 -v "web/$name" | tr -d ' \n') $how"$'\n'
done
got=$(./build/site)
[ "$got" = "${want%$'\n'}" ] || { printf 'the table holds\n%s\nthe tree holds\n%s' "$got" "$want" >&2; exit 1; }
grep -q ' compressed$' <<< "$got" || { echo "no entry is stored compressed" >&2; exit 1; }
echo "meson-compressed: every entry read back as its file, long.txt stored compressed"
