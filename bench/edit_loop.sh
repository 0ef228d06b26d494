#!/usr/bin/env bash
# The edit loop of a project that embeds one asset, three ways: the asset's
# text included into main.c (hexarray_embed()), the asset in a unit of its
# own on hexarray's text (hexarray_embed_data() with
# HEXARRAY_EMBED_MODE=TEXT), and the unit on the fastest path the compiler
# has (hexarray_embed_data(), the default). For each C compiler named (gcc,
# clang and clang-19 where found), the seconds of a clean build (serial and
# parallel), a rebuild after a one-line change to main.c, a rebuild after a
# change to the asset, and the compile of the asset's own unit within it
# (from Ninja's log); medians of a few runs, as a Markdown table with the
# path each unit took.
#
#   bench/edit_loop.sh [--quick] [--build DIR] [--out DIR] [--size MIB] [--runs N] [--compilers "CC..."]
#
# --quick builds a 64 KiB asset once each way, which only proves the script
# still works.
set -euo pipefail

build=build
out=bench/results
size=4
runs=3
quick=0
wanted="gcc clang clang-19"
while (($#)); do
  case "$1" in
    --quick) quick=1 ;;
    --build) build=$2; shift ;;
    --out) out=$2; shift ;;
    --size) size=$2; shift ;;
    --runs) runs=$2; shift ;;
    --compilers) wanted=$2; shift ;;
    *) echo "usage: $0 [--quick] [--build DIR] [--out DIR] [--size MIB] [--runs N] [--compilers \"CC...\"]" >&2
       exit 2 ;;
  esac
  shift
done
((quick)) && { size=0.0625; runs=1; }

root=$(cd "$(dirname "$0")/.." && pwd)
hexarray=$(realpath "$build/hexarray")
jobs=$(nproc)
((jobs > 4)) && jobs=4
compilers=()
for cc in $wanted; do
  command -v "$cc" > /dev/null && compilers+=("$cc")
done

mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One project, two ways of embedding, chosen by WAY; a second small source
# stands for the rest of a program.
mkdir -p "$work/src"
bytes=$(awk -v s="$size" 'BEGIN { printf "%d", s * 1048576 }')
head -c "$bytes" /dev/urandom > "$work/src/asset.bin"
cat > "$work/src/CMakeLists.txt" << EOF
cmake_minimum_required(VERSION 3.18...4.2)
project(edit_loop LANGUAGES C)
add_executable(hexarray::hexarray IMPORTED)
set_target_properties(hexarray::hexarray PROPERTIES IMPORTED_LOCATION "$hexarray")
include("$root/cmake/hexarrayEmbed.cmake")
add_executable(app main.c util.c)
if(WAY STREQUAL "include")
  hexarray_embed(app asset.bin)
else()
  hexarray_embed_data(app asset.bin)
  target_compile_definitions(app PRIVATE UNIT)
endif()
# The path the unit took, as its preprocessed source shows it.
file(WRITE "\${CMAKE_BINARY_DIR}/path.cmake" [[
execute_process(COMMAND "\${CC}" -E -I "\${DIR}" "\${DIR}/asset_bin.c" OUTPUT_VARIABLE text)
if(text MATCHES "[.]incbin")
  message("the assembler's include")
elseif(text MATCHES "asset[.]bin[.]inc")
  message("hexarray's text")
else()
  message("#embed")
endif()
]])
EOF
cat > "$work/src/util.c" << 'EOF'
int util(int x) { return x * 3 + 1; }
EOF
write_main() {
  cat > "$work/src/main.c" << EOF
#include <stdio.h>
int util(int x);
#ifdef UNIT
#include "asset_bin.h"
#else
static const unsigned char asset_bin[] = {
#include "asset.bin.inc"
};
static const size_t asset_bin_size = sizeof asset_bin;
#endif
int main(void) {
    int edit = $1;
    printf("%lu %d\n", (unsigned long)asset_bin_size, asset_bin[0] + util(edit));
    return 0;
}
EOF
}

. "$(dirname "$0")/timing.sh"

table="$out/edit_loop.md"
{
  echo "| compiler | asset | path | clean, -j1 | clean, -j$jobs | main.c changed | asset changed | the asset's unit |"
  echo "|---|---|---|---|---|---|---|---|"
} > "$table"
edit=0
label=$(awk -v b="$bytes" 'BEGIN { if (b < 1048576) printf "%d KiB", b / 1024; else printf "%g MiB", b / 1048576 }')
# unit_seconds BIN: how long Ninja's last run took to compile the asset's
# unit, from its log (the object's name ends in asset_bin.c.o).
unit_seconds() {
  awk '$4 ~ /asset_bin\.c\.o$/ { t = ($2 - $1) / 1000 } END { printf "%.2f", t }' "$1/.ninja_log"
}
for cc in "${compilers[@]}"; do
  for way in include text auto; do
    bin="$work/build-$cc-$way"
    write_main "$edit"
    mode=()
    [ $way = text ] && mode=(-DHEXARRAY_EMBED_MODE=TEXT)
    cmake -S "$work/src" -B "$bin" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER="$cc" \
      -DWAY=$way "${mode[@]}" > /dev/null
    serial=() parallel=() main=() asset=() unit=()
    for ((i = 0; i < runs; ++i)); do
      cmake --build "$bin" --target clean > /dev/null
      serial+=("$(seconds cmake --build "$bin" -j 1)")
      cmake --build "$bin" --target clean > /dev/null
      parallel+=("$(seconds cmake --build "$bin" -j "$jobs")")
      edit=$((edit + 1))
      write_main "$edit"
      main+=("$(seconds cmake --build "$bin" -j "$jobs")")
      # One byte of the asset changes, as an edited image or table would.
      printf '%02x' $((edit % 256)) | xxd -r -p | dd of="$work/src/asset.bin" bs=1 seek=1000 conv=notrunc status=none
      asset+=("$(seconds cmake --build "$bin" -j "$jobs")")
      [ $way = include ] || unit+=("$(unit_seconds "$bin")")
    done
    [ "$("$bin/app" | cut -d' ' -f1)" = "$bytes" ] || { echo "$0: $cc/$way embedded the wrong size" >&2; exit 1; }
    case $way in
      include) name="hexarray_embed(), included into main.c" path="hexarray's text"; unit=("-") ;;
      text) name="hexarray_embed_data(), TEXT" ;;
      auto) name="hexarray_embed_data()" ;;
    esac
    [ $way = include ] ||
      path=$(cmake -DCC="$cc" -DDIR="$bin/hexarray_embed_data/app" -P "$bin/path.cmake" 2>&1)
    echo "| $cc | $label, $name | $path | $(median "${serial[@]}") | $(median "${parallel[@]}") |" \
      "$(median "${main[@]}") | $(median "${asset[@]}") | $(median "${unit[@]}") |" >> "$table"
  done
done
cat "$table"
