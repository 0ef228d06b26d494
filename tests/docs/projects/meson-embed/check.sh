#!/usr/bin/env bash
# Builds the page's first meson.build and main.c against the installed hexarray, found as the page says (PKG_CONFIG_PATH alone: the dependency names the program, so PATH needs no change), and checks that the program writes logo.png's and 8x8.bin's bytes, as od reads them.
set -euo pipefail
export PKG_CONFIG_PATH="$HEXARRAY_PREFIX/share/pkgconfig"
meson setup build > setup.log || { cat setup.log; exit 1; }
meson compile -C build > compile.log || { cat compile.log; exit 1; }
./build/app > out.bin
got=$(od -An -tx1 -v out.bin)
want=$(cat assets/logo.png assets/8x8.bin | od -An -tx1 -v)
[ "$got" = "$want" ] || { printf 'the program wrote\n%s\nthe files hold\n%s\n' "$got" "$want" >&2; exit 1; }
echo "logo.png and 8x8.bin embedded, $(wc -c < out.bin) bytes"
