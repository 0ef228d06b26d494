#!/usr/bin/env bash
# The install page's build and cmake --install in a clone of hexarray, into DESTDIR: the installed tool writes a file's bytes as od reads them, and the package's files are where the page says.
set -euo pipefail
git clone -q "$HEXARRAY_SOURCE" hexarray
root=$PWD/root
# DESTDIR keeps the page's default prefix, /usr/local, inside this project.
(cd hexarray && DESTDIR=$root bash ../install.sh > /dev/null)
prefix=$root/usr/local
for file in bin/hexarray lib/cmake/hexarray/hexarrayConfig.cmake share/pkgconfig/hexarray.pc \
            bin/hexarray-embed lib/cmake/hexarray/hexarrayTargets.cmake share/hexarray/hexarray/collection.hpp; do
  [ -e "$prefix/$file" ] || { echo "cmake --install left no $file under /usr/local" >&2; exit 1; }
done
[ -e "$prefix/share/man/man1/hexarray.1.gz" ] || [ -e "$prefix/share/man/man1/hexarray.1" ] ||
  { echo "cmake --install left no man page" >&2; exit 1; }
# The text by its rule: a newline ahead of every sixteenth byte from the first, each byte as 0x, two digits, a comma and a blank.
od -An -tx1 -v sample.bin | tr -s ' \n' '\n\n' | sed '/^$/d' |
  awk '{ if ((NR - 1) % 16 == 0) printf "\n"; printf "0x%s, ", $1 }' > want.txt
"$prefix/bin/hexarray" sample.bin > got.txt
cmp got.txt want.txt
echo "installed under DESTDIR/usr/local; hexarray writes sample.bin's $(wc -c < sample.bin) bytes as od reads them"
