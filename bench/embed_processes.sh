#!/usr/bin/env bash
# The programs one collection's build runs, counted by name: a CMake project
# (Ninja) with one hexarray_embed_collection() of 20 small files, its clean
# configure, its first build and a second build with nothing changed, each
# under strace -ff -e trace=execve. One column per installed hexarray given.
#
#   bench/embed_processes.sh NAME=PREFIX... [--out FILE]
set -euo pipefail

out=bench/results/embed_processes.md
declare -a names prefixes
while (($#)); do
  case "$1" in
    --out) out=$2; shift ;;
    *=*) names+=("${1%%=*}"); prefixes+=("$(realpath "${1#*=}")") ;;
    *) echo "usage: $0 NAME=PREFIX... [--out FILE]" >&2; exit 2 ;;
  esac
  shift
done
((${#names[@]})) || { echo "usage: $0 NAME=PREFIX... [--out FILE]" >&2; exit 2; }
command -v strace > /dev/null || { echo "$0: strace is missing" >&2; exit 1; }

work=$(mktemp -d /tmp/bench-processes.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/assets"
# Sizes from 100 bytes to 2,000, random bytes, as small assets are.
for i in $(seq 1 20); do head -c $((i * 100)) /dev/urandom > "$work/src/assets/f$i.bin"; done
cat > "$work/src/CMakeLists.txt" << 'EOF'
cmake_minimum_required(VERSION 3.18...4.2)
project(processes LANGUAGES C)
find_package(hexarray CONFIG REQUIRED)
add_executable(app main.c)
hexarray_embed_collection(app assets DIRECTORY assets)
EOF
cat > "$work/src/main.c" << 'EOF'
#include <stdio.h>
#include "assets.h"
int main(void) {
    printf("%lu\n", (unsigned long)assets_count);
    return 0;
}
EOF

# counted LOG: "name count, ..." of the programs LOG's successful execve calls
# ran, the most first, then the total. LOG is one file a process (strace
# -ff), since in one file a call that another process's line interrupts is
# split in two and its result is not on its line.
counted() {
  local programs
  programs=$(cat "$1".* | grep 'execve(' | grep ' = 0$' | sed -E 's/^execve\("([^"]*)".*/\1/' | sed 's|.*/||')
  printf '%s\n' "$programs" | sort | uniq -c | sort -k1,1nr -k2 | awk '{ printf "%s%s %s", (NR > 1 ? ", " : ""), $2, $1 }'
  printf ' (%s in all)' "$(printf '%s\n' "$programs" | grep -c .)"
  # hexarray-embed's runs by subcommand (a collection's by its step too).
  local steps
  steps=$(cat "$1".* | grep ' = 0$' | grep -E '^execve\("[^"]*/hexarray-embed"' |
    sed -E 's/^[^[]*\["[^"]*"(\.\.\.)?, "([a-z]+)"(, "(plan|all|header|unit|table)")?.*/\2 \4/; s/ $//' |
    sort | uniq -c | sort -k1,1nr -k2 | awk '{ n = $1; $1 = ""; printf "%s%s %s", (NR > 1 ? ", " : ""), substr($0, 2), n }')
  [ -z "$steps" ] || printf '; hexarray-embed: %s' "$steps"
}

declare -A cell
for i in "${!names[@]}"; do
  name=${names[$i]} bin="$work/build-${names[$i]}"
  strace -ff -e trace=execve -o "$work/$name.configure" \
    cmake -S "$work/src" -B "$bin" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="${prefixes[$i]}" \
    > "$work/$name.log" 2>&1 || { cat "$work/$name.log" >&2; exit 1; }
  strace -ff -e trace=execve -o "$work/$name.build" cmake --build "$bin" >> "$work/$name.log" 2>&1
  strace -ff -e trace=execve -o "$work/$name.again" cmake --build "$bin" >> "$work/$name.log" 2>&1
  [ "$("$bin/app")" = 20 ] || { echo "$0: $name's program did not hold 20 files" >&2; exit 1; }
  for step in configure build again; do cell[$name,$step]=$(counted "$work/$name.$step"); done
done

{
  echo "The programs one collection's build runs: a CMake project (Ninja) with one"
  echo "\`hexarray_embed_collection(app assets DIRECTORY assets)\` of 20 files of 100 to 2,000 bytes,"
  echo "each step under \`strace -ff -e trace=execve\`, successful calls counted by the program's name"
  echo "(\`bench/embed_processes.sh\`; CMake $(cmake --version | head -n 1 | cut -d' ' -f3), Ninja $(ninja --version),"
  echo "$(cc --version | head -n 1)). The build and the second build count \`cmake --build\` and Ninja themselves;"
  echo "Ninja runs each custom step through \`/bin/sh -c\`."
  echo
  for step in configure build again; do
    case $step in
      configure) echo "### Clean configure" ;;
      build) echo "### First build, after the configure" ;;
      again) echo "### A second build, nothing changed" ;;
    esac
    echo
    echo "| hexarray | programs run |"
    echo "|---|---|"
    for name in "${names[@]}"; do echo "| $name | ${cell[$name,$step]} |"; done
    echo
  done
} > "$out"
cat "$out"
