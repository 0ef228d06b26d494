#!/bin/sh
# Builds docs/make.md's rule for the text alone and checks the program's
# bytes against the file with od.
set -eu
PATH="$HEXARRAY_PREFIX/bin:$PATH"
make main
got=$(./main)
want=$(od -An -tx1 -v logo.png | tr -d ' \n')
[ "$got" = "$want" ] || { echo "embedded '$got', logo.png holds '$want'" >&2; exit 1; }
echo "make-inc: logo.png's bytes"
