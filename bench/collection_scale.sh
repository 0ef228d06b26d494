#!/usr/bin/env bash
# What a collection costs as it grows: a CMake project that embeds one
# directory with hexarray_embed_collection(), for 100 to 50,000
# files of 1 KiB and for one file of 16 and of 64 MiB. For each, the
# seconds of the first configure, of a clean build with 4 jobs, and of the
# rebuild after one file changed, and after one file was added (which
# configures again); medians of a few runs, with Ninja and the C compiler
# named, as a Markdown table.
#
#   bench/collection_scale.sh [--quick] [--build DIR] [--out DIR] [--runs N] [--cc CC] [--generator GEN]
#                             [--case "COUNT BYTES"]...
#
# --quick runs 100 files and one 1 MiB file once, which only proves the
# script still works.
set -euo pipefail

build=build
out=bench/results
runs=3
quick=0
only=()
cc=cc
generator=Ninja
while (($#)); do
  case "$1" in
    --quick) quick=1 ;;
    --build) build=$2; shift ;;
    --out) out=$2; shift ;;
    --runs) runs=$2; shift ;;
    --cc) cc=$2; shift ;;
    --generator) generator=$2; shift ;;
    --case) only+=("$2"); shift ;;
    *) echo "usage: $0 [--quick] [--build DIR] [--out DIR] [--runs N] [--cc CC] [--generator GEN] [--case \"COUNT BYTES\"]..." >&2
       exit 2 ;;
  esac
  shift
done
cases=("100 1024" "1000 1024" "10000 1024" "20000 1024" "50000 1024" "1 16777216" "1 67108864")
((quick)) && { cases=("100 1024" "1 1048576"); runs=1; }
((${#only[@]})) && cases=("${only[@]}")

root=$(cd "$(dirname "$0")/.." && pwd)
hexarray=$(realpath "$build/hexarray")
embed=$(realpath "$build/hexarray-embed")
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/timing.sh"

table="$out/collection_scale.md"
{
  echo "| files | each | configure | clean build, -j4 | one file changed | one file added |"
  echo "|---|---|---|---|---|---|"
} > "$table"
for case in "${cases[@]}"; do
  read -r count size <<< "$case"
  src="$work/src-$count-$size"
  mkdir -p "$src/site"
  # Files in folders of 100, as a real tree has them.
  for ((i = 0; i < count; ++i)); do
    dir="$src/site/d$((i / 100))"
    mkdir -p "$dir"
    head -c "$size" /dev/urandom > "$dir/f$i.bin"
  done
  cat > "$src/CMakeLists.txt" << EOF
cmake_minimum_required(VERSION 3.18...4.2)
project(collection_scale LANGUAGES C)
add_executable(hexarray::hexarray IMPORTED)
set_target_properties(hexarray::hexarray PROPERTIES IMPORTED_LOCATION "$hexarray")
# The build's own hexarray-embed, as an installed package names its own:
# else each configure of a new build tree would build one first.
set(HEXARRAY_EMBED_EXECUTABLE "$embed" CACHE FILEPATH "")
include("$root/cmake/hexarrayEmbed.cmake")
add_executable(app main.c)
hexarray_embed_collection(app site DIRECTORY site)
EOF
  cat > "$src/main.c" << 'EOF'
#include <stdio.h>
#include "site.h"
int main(void) {
    size_t i, total = 0;
    hexarray_entry entry;
    for (i = 0; site_entry(i, &entry); ++i) total += entry.size;
    printf("%lu %lu\n", (unsigned long)site_count, (unsigned long)total);
    return 0;
}
EOF
  configure=() clean=() changed=() added=()
  for ((r = 0; r < runs; ++r)); do
    bin="$work/build-$count-$size-$r"
    configure+=("$(seconds cmake -S "$src" -B "$bin" -G "$generator" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER="$cc")")
    clean+=("$(seconds cmake --build "$bin" -j 4)")
    [ "$("$bin/app")" = "$count $((count * size))" ] || { echo "$0: the collection holds the wrong files" >&2; exit 1; }
    # One byte of one file changes.
    printf 'x' | dd of="$src/site/d0/f0.bin" bs=1 seek=$((size / 2)) conv=notrunc status=none
    changed+=("$(seconds cmake --build "$bin" -j 4)")
    head -c "$size" /dev/urandom > "$src/site/d0/added.bin"
    added+=("$(seconds cmake --build "$bin" -j 4)")
    [ "$("$bin/app")" = "$((count + 1)) $(((count + 1) * size))" ] || { echo "$0: the added file is missing" >&2; exit 1; }
    rm "$src/site/d0/added.bin"
    rm -rf "$bin"
  done
  label=$(awk -v b="$size" 'BEGIN { if (b < 1048576) printf "%d KiB", b / 1024; else printf "%d MiB", b / 1048576 }')
  echo "| $count | $label | $(median "${configure[@]}") | $(median "${clean[@]}") | $(median "${changed[@]}") |" \
    "$(median "${added[@]}") |" >> "$table"
  rm -rf "$src"
done
cat "$table"
