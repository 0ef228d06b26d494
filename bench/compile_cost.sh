#!/usr/bin/env bash
# What embedding a file costs at build time: hexarray's own run, then the
# compile of the included text with each C compiler found here (gcc, clang,
# tcc), beside a compiler's C23 #embed where one has it (clang-19) and the
# linker's binary input (ld -r -b binary). Time and peak memory of each,
# median of a few runs, as a Markdown table.
#
#   bench/compile_cost.sh [--quick] [--build DIR] [--out DIR] [--sizes "1 4 8 16"]
#
# Sizes are in MiB. --quick compiles one 64 KiB file once with each tool,
# which only proves the script still works.
set -euo pipefail

build=build
out=bench/results
sizes="1 4 8 16"
runs=3
quick=0
while (($#)); do
  case "$1" in
    --quick) quick=1 ;;
    --build) build=$2; shift ;;
    --out) out=$2; shift ;;
    --sizes) sizes=$2; shift ;;
    *) echo "usage: $0 [--quick] [--build DIR] [--out DIR] [--sizes \"MIB ...\"]" >&2; exit 2 ;;
  esac
  shift
done
((quick)) && { sizes=0.0625; runs=1; }

hexarray=$(realpath "$build/hexarray")
[ -x /usr/bin/time ] || { echo "$0: needs /usr/bin/time (Debian package time)" >&2; exit 1; }

# Each tool: a name for the table and the command that compiles main.c (or
# links the data) into an object, run in the work directory.
tools=()
add() { command -v "$2" > /dev/null && tools+=("$1|$2 ${*:3}"); return 0; }
add "gcc -O2" gcc -O2 -c main.c -o main.o
add "clang -O2" clang -O2 -c main.c -o main.o
add "tcc" tcc -c main.c -o main.o
# Only a compiler that really has #embed: the probe compiles one.
probe=$(mktemp -d)
printf 'x' > "$probe/e.bin"
printf 'static const unsigned char e[] = {\n#embed "e.bin"\n};\nint main(void) { return e[0]; }\n' > "$probe/e.c"
for cc in clang-19 clang gcc; do
  if command -v "$cc" > /dev/null && (cd "$probe" && "$cc" -std=c23 -c e.c -o e.o 2> /dev/null); then
    tools+=("$cc #embed|$cc -std=c23 -O2 -c embed.c -o embed.o")
    break
  fi
done
rm -rf "$probe"
add "ld -r -b binary" ld -r -b binary data.bin -o data.o

mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cat > main.c << 'EOF'
static const unsigned char data[] = {
#include "data.inc"
};
int main(void) { return data[sizeof data - 1]; }
EOF
cat > embed.c << 'EOF'
static const unsigned char data[] = {
#embed "data.bin"
};
int main(void) { return data[sizeof data - 1]; }
EOF

# measure COMMAND...: median seconds and median peak RSS in MiB over $runs runs.
measure() {
  local times=() mems=() line
  for ((i = 0; i < runs; ++i)); do
    /usr/bin/time -f '%e %M' -o time.txt "$@" > /dev/null
    read -r t m < time.txt
    times+=("$t"); mems+=("$m")
  done
  t=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  m=$(printf '%s\n' "${mems[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  printf '%s %s\n' "$t" "$(awk -v k="$m" 'BEGIN { printf "%.0f", k / 1024 }')"
}

table="$out/compile_cost.md"
{
  echo "| input | tool | seconds | peak MiB |"
  echo "|---|---|---|---|"
} > "$table"
for s in $sizes; do
  bytes=$(awk -v s="$s" 'BEGIN { printf "%d", s * 1048576 }')
  head -c "$bytes" /dev/urandom > data.bin
  read -r t m < <(measure sh -c "'$hexarray' data.bin > data.inc && echo >> data.inc")
  if ((bytes < 1048576)); then label="$((bytes / 1024)) KiB"; else label="$s MiB"; fi
  echo "| $label | hexarray | $t | $m |" >> "$table"
  for tool in "${tools[@]}"; do
    name=${tool%%|*}
    read -ra cmd <<< "${tool#*|}"
    read -r t m < <(measure "${cmd[@]}")
    echo "| $label | $name | $t | $m |" >> "$table"
  done
done
cat "$table"
