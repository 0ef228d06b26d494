#!/usr/bin/env bash
# The cross page's Z80 firmware build in a clone of hexarray: the Intel HEX image holds the font's bytes as they are in the file.
set -euo pipefail
command -v sdcc > /dev/null || { echo "skipped: no sdcc on this machine (apt-get install sdcc)"; exit 77; }
git clone -q "$HEXARRAY_SOURCE" hexarray
# The page installs sdcc as root; here it is on the machine, which a
# stand-in apt-get checks for each package the page names.
mkdir bin
cat > bin/apt-get <<'STUB'
#!/bin/sh
[ "$1" = install ] || exit 1
shift
for p in "$@"; do
  case $p in -*) ;; *) dpkg-query -W -f='${Status}\n' "$p" 2> /dev/null | grep -q 'ok installed$' || exit 1 ;; esac
done
STUB
chmod +x bin/apt-get
(cd hexarray && PATH=$PWD/../bin:$PATH bash ../build.sh > /dev/null)
image=hexarray/build-z80/firmware.ihx
[ -s "$image" ] || { echo "no $image" >&2; exit 1; }
# The data records' bytes in address order, against the font's, both as hex digits.
font=hexarray/examples/firmware/assets/digits8x8.bin
want=$(od -An -tx1 -v "$font" | tr -d ' \n')
got=$(tr -d '\r' < "$image" | awk '/^:/ && substr($0, 8, 2) == "00" { print substr($0, 4, 4), substr($0, 10, length($0) - 11) }' |
  sort | awk '{ printf "%s", tolower($2) }')
case $got in *"$want"*) ;; *) echo "the image does not hold the $(wc -c < "$font") bytes of $font" >&2; exit 1 ;; esac
echo "firmware.ihx holds the $(wc -c < "$font") bytes of digits8x8.bin"
