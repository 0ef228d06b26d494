#!/usr/bin/env bash
# Builds the page's first meson.build with its --directory collection against the installed hexarray, and checks the table against the tree (names in memcmp's order, the shorter first, bytes as od reads them), and that a file added and a file removed change it at the next build.
set -euo pipefail
export PKG_CONFIG_PATH="$HEXARRAY_PREFIX/share/pkgconfig"
expected() {
  for name; do
    printf '%s %s %s\n' "$name" "$(wc -c < "web/$name" | tr -d ' ')" "$(od -An -tx1 -v "web/$name" | tr -d ' \n')"
  done
}
# check WHEN NAME...: the table after a build holds the files NAME... of web/, in that order.
check() {
  local when=$1
  shift
  meson compile -C build > compile.log || { cat compile.log; exit 1; }
  got=$(./build/site)
  want=$(expected "$@")
  [ "$got" = "$want" ] || { printf '%s: the table holds\n%s\nthe tree holds\n%s\n' "$when" "$got" "$want" >&2; exit 1; }
  echo "$when: the table holds $# files"
}
meson setup build > setup.log || { cat setup.log; exit 1; }
# '-' (0x2d) < '.' < '/', and a/b before a/b.c, which it starts.
check "first build" a-b a.b a/b a/b.c index.html
printf '\377\000' > web/a/b.b
check "after adding a/b.b" a-b a.b a/b a/b.b a/b.c index.html
rm web/a.b
check "after removing a.b" a-b a/b a/b.b a/b.c index.html
