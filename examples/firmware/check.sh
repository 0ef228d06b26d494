#!/usr/bin/env bash
# Builds the Z80 example with SDCC through CMake, hexarray in the same build,
# and checks that the Intel HEX image holds the font's bytes as they are in
# the file, and that the project needed no C++ compiler.
#   examples/firmware/check.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$here" -B "$work" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/sdcc-z80.cmake" > /dev/null
cmake --build "$work" > /dev/null
if grep -q '^CMAKE_CXX_COMPILER' "$work/CMakeCache.txt"; then
  echo "the firmware project enabled a C++ compiler" >&2; exit 1
fi

# Bytes as " 3c 66 ...", so that a match falls on byte boundaries.
bytes() { od -An -tx1 -v "$1" | tr -s ' \n' '  ' | sed 's/^ //; s/ $//'; }
objcopy -I ihex -O binary "$work/firmware.ihx" "$work/firmware.bin"
font="$here/assets/digits8x8.bin"
case " $(bytes "$work/firmware.bin") " in
  *" $(bytes "$font") "*) ;;
  *) echo "the image does not hold the font's $(wc -c < "$font") bytes" >&2; exit 1 ;;
esac
echo "firmware.ihx holds the $(wc -c < "$font") bytes of the font"
