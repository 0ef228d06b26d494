#!/usr/bin/env bash
# The command page's data.inc included into an initializer: compiled as C, the array holds logo.png's bytes and sizeof is its length.
set -euo pipefail
export PATH=$HEXARRAY_PREFIX/bin:$PATH
bash make-inc.sh
cc -std=c11 -pedantic -Wall -Wextra -o app main.c
./app > got.bin
cmp got.bin logo.png || { diff <(od -An -tx1 -v logo.png) <(od -An -tx1 -v got.bin) >&2; exit 1; }
echo "data.inc: $(wc -c < logo.png) bytes"
