#!/usr/bin/env bash
# What a collection costs in the program, for one hexarray (BEFORE) or two
# side by side (BEFORE and AFTER), against Go's embed of the same trees, in
# one run on one machine, as Markdown tables:
#   1. trees of 10,000 and 50,000 files of 1 KiB (random bytes, in folders
#      of 100): the program's bytes, stripped and not (a PIE with the
#      compiler's default flags, Release), the cost of each entry beyond its
#      file's bytes, the table's own object, `readelf -r | wc -l`, and the
#      configure + clean build;
#   2. the web tree (CMake's manual as Debian's cmake-doc has it, with the
#      Bootstrap, jQuery, highlight.js and Font Awesome folders: 4,119 files
#      on Debian 12) without compression, with COMPRESS gzip and with
#      COMPRESS gzip-only: the program's bytes, the configure, the clean
#      build, and the build after one file changed by a byte;
#   3. over each program of 2 (and of 1 at 10,000 files): one pass that
#      reads every entry's bytes into a buffer (NAME_entry then NAME_read:
#      inflated where the entry is stored gzip'd; a hexarray before them
#      copies NAME_entries[i] and its bytes), the lookups of that pass
#      alone, and open, read(2) and close of the same files from the page
#      cache, warm.
# Times are medians of --runs runs (each a process; each read figure is
# itself the median of --passes passes in its process).
#
#   bench/collection_size.sh --before SRC|PREFIX [--after SRC|PREFIX] [--runs N] [--passes N]
#                            [--jobs N] [--out DIR] [--web DIR] [--quick]
#
# SRC is a hexarray source tree, built and installed with CMake into a
# prefix of its own; PREFIX an installed hexarray. --web names a web tree
# already made; without it the script makes one from Debian's packages
# (apt-get install -y cmake-doc libjs-bootstrap libjs-jquery libjs-highlight.js
# fonts-font-awesome). --quick runs small trees once, which only proves the
# script still works.
set -euo pipefail

before="" after="" web=""
runs=5 passes=21 jobs=4
out=bench/results
quick=0
usage="usage: $0 --before SRC|PREFIX [--after SRC|PREFIX] [--runs N] [--passes N] [--jobs N] [--out DIR] [--web DIR] [--quick]"
while (($#)); do
  case "$1" in
    --before) before=$2; shift ;;
    --after) after=$2; shift ;;
    --runs) runs=$2; shift ;;
    --passes) passes=$2; shift ;;
    --jobs) jobs=$2; shift ;;
    --out) out=$2; shift ;;
    --web) web=$2; shift ;;
    --quick) quick=1 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  shift
done
[ -n "$before" ] || { echo "$usage" >&2; exit 2; }
counts=(10000 50000) web_limit=""
if ((quick)); then
  counts=(100 300) web_limit=200 runs=1 passes=3
fi
for tool in go cc cmake ninja python3 readelf strip; do
  command -v "$tool" > /dev/null || { echo "$0: $tool is missing (Go: apt-get install -y golang-go)" >&2; exit 1; }
done

here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
out=$(realpath "$out")
work=$(mktemp -d /tmp/bench-collection-size.XXXXXX)
trap 'chmod -R u+w "$work" 2> /dev/null; rm -rf "$work"' EXIT
. "$here/timing.sh"
. "$here/versions.sh"
started=$(date +%s)
load_at_start=$(cut -d' ' -f1-3 /proc/loadavg)

versions=(before)
declare -A prefix read_api
prefix[before]=$(prefix_of before "$before")
if [ -n "$after" ]; then
  versions+=(after)
  prefix[after]=$(prefix_of after "$after")
fi
# Each hexarray as the results name it: its path, and its commit where it
# is a source tree, taken before this run writes its results into one.
declare -A described
for version in "${versions[@]}"; do
  read_api[$version]=$(read_api_of "${prefix[$version]}")
  described[$version]=${!version}
  if commit=$(git -C "${!version}" describe --always --dirty 2> /dev/null); then
    described[$version]+=" at $commit"
  fi
done

# web_tree DIR [LIMIT]: the web tree of docs/performance.md's web UI, from
# Debian's packages; its first LIMIT files only where LIMIT is given.
web_tree() {
  local dir=$1 limit=${2:-}
  local sources=(/usr/share/doc/cmake-data/html /usr/share/javascript/bootstrap /usr/share/javascript/jquery
                 /usr/share/javascript/highlight.js /usr/share/fonts-font-awesome)
  for source in "${sources[@]}"; do
    [ -d "$source" ] || { echo "$0: $source is missing: apt-get install -y cmake-doc libjs-bootstrap libjs-jquery" \
                            "libjs-highlight.js fonts-font-awesome, or --web DIR" >&2; exit 1; }
  done
  mkdir -p "$dir/javascript" "$dir/fonts"
  cp -rL /usr/share/doc/cmake-data/html "$dir/cmake"
  cp -rL /usr/share/javascript/{bootstrap,jquery,highlight.js} "$dir/javascript/"
  cp -rL /usr/share/fonts-font-awesome "$dir/fonts/font-awesome"
  if [ -n "$limit" ]; then
    find "$dir" -type f | sort | tail -n +$((limit + 1)) | while IFS= read -r file; do rm "$file"; done
  fi
}

# project DIR: a CMake project in DIR/c embedding DIR/tree as web, with the
# options of BENCH_OPTIONS, its program bench/collection_read.c; and a Go
# module in DIR embedding the same tree, every name in it (all:).
project() {
  mkdir -p "$1/c"
  cp "$here/collection_read.c" "$1/c/main.c"
  cat > "$1/c/CMakeLists.txt" << 'EOF'
cmake_minimum_required(VERSION 3.18...4.2)
project(collection_size LANGUAGES C)
find_package(hexarray CONFIG REQUIRED)
add_executable(app main.c)
target_compile_definitions(app PRIVATE BENCH_READ_API=${BENCH_READ_API})
hexarray_embed_collection(app web DIRECTORY ../tree ${BENCH_OPTIONS})
EOF
  printf 'module collectionsize\n\ngo 1.19\n' > "$1/go.mod"
  cat > "$1/main.go" << 'EOF'
package main

import (
	"embed"
	"fmt"
	"io/fs"
)

//go:embed all:tree
var tree embed.FS

func main() {
	count, total := 0, int64(0)
	fs.WalkDir(tree, ".", func(path string, d fs.DirEntry, err error) error {
		if err == nil && !d.IsDir() {
			info, _ := d.Info()
			count++
			total += info.Size()
		}
		return nil
	})
	fmt.Println(count, total)
}
EOF
}

configure() {
  local version=$1 src=$2 bin=$3
  shift 3
  cmake -S "$src" -B "$bin" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="${prefix[$version]}" \
    -DBENCH_READ_API="${read_api[$version]}" "$@" > "$bin.log" 2>&1
}
build() { cmake --build "$1" -j "$jobs" > "$1.build.log" 2>&1 || { cat "$1.build.log" >&2; exit 1; }; }
configure_and_build() { { configure "$@" || { cat "$3.log" >&2; exit 1; }; } && build "$3"; }
# go_build SRC OUT ARG...: go build of SRC's module into OUT, a fresh cache.
go_build() {
  local src=$1 program=$2
  shift 2
  rm -rf "$work/gocache"
  (cd "$src" && GOCACHE=$work/gocache GOPATH=$work/gopath GOFLAGS=-mod=mod GOTOOLCHAIN=local \
    go build -p "$jobs" "$@" -o "$program" .)
}

# expect PROGRAM COUNT BYTES: the program holds COUNT files of BYTES in all.
expect() {
  local got
  got=$("$@")
  [ "$got" = "$tree_count $tree_bytes" ] || { echo "$0: $* printed '$got', not $tree_count files of $tree_bytes bytes" >&2; exit 1; }
}

# elf FILE: the bytes of FILE's allocated sections that hold data, and of
# those that hold code.
elf() {
  readelf -S -W "$1" | python3 -c '
import re, sys
data = code = 0
for line in sys.stdin:
    m = re.match(r"\s*\[\s*\d+\]\s+(\S+)\s+(\S+)\s+[0-9a-f]+\s+[0-9a-f]+\s+([0-9a-f]+)\s+[0-9a-f]+\s+(\S*)", line)
    if not m:
        continue
    name, kind, size, flags = m.group(1), m.group(2), int(m.group(3), 16), m.group(4)
    if "A" in flags and kind != "NOBITS":
        if "X" in flags:
            code += size
        else:
            data += size
print(data, code)'
}

# table_object BIN: the object of the collection's table in BIN (its
# objects but main.c's and the units', web_files_N).
table_object() { find "$1/CMakeFiles/app.dir" -name '*.o' ! -name 'main.c.o' ! -name '*_files_*' | head -n 1; }

# step_seconds BIN OUTPUT: the seconds of the step that made OUTPUT in
# Ninja's last build of BIN, from its log.
step_seconds() {
  awk -F '\t' -v output="$2" '$4 == output { took = ($2 - $1) / 1000 } END { printf "%.2f", took }' "$1/.ninja_log"
}

# The rows, in order, and their cells by row and column: before, after, go.
declare -a rows
declare -A cell
row() { rows+=("$1"); }
put() { cell[$1,$2]=$3; }
# times LABEL COLUMN VALUE...: the median, then every run, in the cell.
times() {
  local label=$1 column=$2
  shift 2
  put "$label" "$column" "$(median "$@") ($(echo "$@" | tr ' ' ','))"
}
bytes_of() { stat -c %s "$1"; }
stripped_bytes() { strip -o "$work/stripped" "$1" && stat -c %s "$work/stripped"; }
relocations() { readelf -r "$1" | wc -l; }
# relocation_entries FILE: the dynamic relocations the loader applies.
relocation_entries() { readelf -r "$1" | awk '/^Relocation section/ { n += $(NF - 1) } END { print n + 0 }'; }
per_entry() { awk -v p="$1" -v p0="$2" -v b="$3" -v b0="$4" -v n="$5" -v n0="$6" 'BEGIN { printf "%.1f", (p - p0 - (b - b0)) / (n - n0) }'; }
# Read figures: the median over runs of each process's median pass.
read_figures() {
  local program=$1 label=$2 column=$3 dir=$4 entries=() lookups=() files=()
  local stored
  stored=$("$program" check "$dir") || exit 1
  put "$label, entries stored gzip'd alone" "$column" "${stored% *}"
  put "$label, the files' bytes held, as they are and gzip'd" "$column" "${stored#* }"
  for ((r = 0; r < runs; ++r)); do
    entries+=("$("$program" read "$passes")")
    lookups+=("$("$program" entries "$passes")")
    files+=("$("$program" files "$dir" "$passes")")
  done
  times "$label, NAME_read of every entry (µs)" "$column" "${entries[@]}"
  times "$label, of which the lookup of every entry, NAME_entry (µs)" "$column" "${lookups[@]}"
  times "$label, open + read(2) + close of every file, warm (µs)" "$column" "${files[@]}"
}

# 1. Trees of 1 KiB files: each count beside a collection of one file, so
# that what the table and the units add for each entry is the difference.
declare -A base
for count in 1 "${counts[@]}"; do
  src="$work/size-$count"
  mkdir -p "$src"
  random_tree "$src/tree" "$count" 1024
  project "$src"
  tree_count=$count tree_bytes=$((count * 1024))
  label="1. $count × 1 KiB"
  row "$label: program (bytes)"
  row "$label: stripped (bytes)"
  if ((count > 1)); then
    row "$label: each entry beyond its bytes, program (bytes)"
    row "$label: each entry beyond its bytes, stripped (bytes)"
    row "$label: the table's object, data sections, each entry (bytes)"
    row "$label: dynamic relocations"
    row "$label: \`readelf -r \| wc -l\`"
    row "$label: configure + clean build, -j$jobs (s)"
    row "$label: the table's compile, the last clean build (s)"
    row "$label: the link, the last clean build (s)"
    if ((count == counts[0])); then
      row "$label, NAME_read of every entry (µs)"
      row "$label, of which the lookup of every entry, NAME_entry (µs)"
      row "$label, open + read(2) + close of every file, warm (µs)"
    fi
  fi
  for version in "${versions[@]}"; do
    clean=()
    for ((r = 0; r < runs; ++r)); do
      bin="$work/size-$count-$version-$r"
      mkdir -p "$bin"
      clean+=("$(seconds configure_and_build "$version" "$src/c" "$bin")")
      expect "$bin/app"
      ((r == runs - 1)) || rm -rf "$bin"
    done
    program=$bin/app
    p=$(bytes_of "$program") s=$(stripped_bytes "$program")
    table_o=$(table_object "$bin")
    read -r table_data _ < <(elf "$table_o")
    if ((count == 1)); then
      base[$version]="$p $s"
      put "$label: program (bytes)" "$version" "$p"
      put "$label: stripped (bytes)" "$version" "$s"
    else
      read -r p0 s0 <<< "${base[$version]}"
      put "$label: program (bytes)" "$version" "$p"
      put "$label: stripped (bytes)" "$version" "$s"
      put "$label: each entry beyond its bytes, program (bytes)" "$version" "$(per_entry "$p" "$p0" "$tree_bytes" 1024 "$count" 1)"
      put "$label: each entry beyond its bytes, stripped (bytes)" "$version" "$(per_entry "$s" "$s0" "$tree_bytes" 1024 "$count" 1)"
      put "$label: the table's object, data sections, each entry (bytes)" "$version" \
        "$(awk -v t="$table_data" -v n="$count" 'BEGIN { printf "%.1f", t / n }')"
      put "$label: dynamic relocations" "$version" "$(relocation_entries "$program")"
      put "$label: \`readelf -r \| wc -l\`" "$version" "$(relocations "$program")"
      times "$label: configure + clean build, -j$jobs (s)" "$version" "${clean[@]}"
      put "$label: the table's compile, the last clean build (s)" "$version" "$(step_seconds "$bin" "${table_o#"$bin"/}")"
      put "$label: the link, the last clean build (s)" "$version" "$(step_seconds "$bin" app)"
      ((count == counts[0])) && read_figures "$program" "$label" "$version" "$src/tree"
    fi
    rm -rf "$bin"
  done
  # Go, as it builds by default (no PIE on amd64) and as a PIE.
  for mode in exe pie; do
    column=go
    [ "$mode" = pie ] && column=gopie
    clean=()
    for ((r = 0; r < runs; ++r)); do
      clean+=("$(seconds go_build "$src" "$src/app-go" -buildmode="$mode")")
    done
    expect "$src/app-go"
    p=$(bytes_of "$src/app-go") s=$(stripped_bytes "$src/app-go")
    if ((count == 1)); then
      base[$column]="$p $s"
      put "$label: program (bytes)" "$column" "$p"
      put "$label: stripped (bytes)" "$column" "$s"
    else
      read -r p0 s0 <<< "${base[$column]}"
      put "$label: program (bytes)" "$column" "$p"
      put "$label: stripped (bytes)" "$column" "$s"
      put "$label: each entry beyond its bytes, program (bytes)" "$column" "$(per_entry "$p" "$p0" "$tree_bytes" 1024 "$count" 1)"
      put "$label: each entry beyond its bytes, stripped (bytes)" "$column" "$(per_entry "$s" "$s0" "$tree_bytes" 1024 "$count" 1)"
      put "$label: dynamic relocations" "$column" "$(relocation_entries "$src/app-go")"
      put "$label: \`readelf -r \| wc -l\`" "$column" "$(relocations "$src/app-go")"
      times "$label: configure + clean build, -j$jobs (s)" "$column" "${clean[@]}"
    fi
  done
  rm -rf "$src" "$work/gocache"
done

# 2. and 3. The web tree, three ways.
src="$work/web"
mkdir -p "$src"
if [ -n "$web" ]; then
  cp -r "$web" "$src/tree"
else
  web_tree "$src/tree" "$web_limit"
fi
project "$src"
tree_count=$(find "$src/tree" -type f | wc -l)
tree_bytes=$(find "$src/tree" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
# The file that changes: the largest HTML page (of any file where a
# --quick tree has none), one byte in its middle,
# put back after each run so that every run builds the same bytes.
changed=$(find "$src/tree" -type f -name '*.html' -printf '%s %p\n' | sort -n | tail -n 1 | cut -d' ' -f2-)
[ -n "$changed" ] || changed=$(find "$src/tree" -type f -printf '%s %p\n' | sort -n | tail -n 1 | cut -d' ' -f2-)
cp "$changed" "$work/changed.orig"
label="2. web tree, $tree_count files, $tree_bytes bytes"
for kind in none gzip gzip-only; do
  row "$label, COMPRESS $kind: program (bytes)"
  row "$label, COMPRESS $kind: stripped (bytes)"
  row "$label, COMPRESS $kind: \`readelf -r \| wc -l\`"
  row "$label, COMPRESS $kind: configure (s)"
  row "$label, COMPRESS $kind: clean build, -j$jobs (s)"
  row "$label, COMPRESS $kind: one file changed, rebuilt (s)"
  row "3. web tree, COMPRESS $kind, entries stored gzip'd alone"
  row "3. web tree, COMPRESS $kind, the files' bytes held, as they are and gzip'd"
  row "3. web tree, COMPRESS $kind, NAME_read of every entry (µs)"
  row "3. web tree, COMPRESS $kind, of which the lookup of every entry, NAME_entry (µs)"
  row "3. web tree, COMPRESS $kind, open + read(2) + close of every file, warm (µs)"
  options=()
  [ "$kind" = none ] || options=(-DBENCH_OPTIONS="COMPRESS;$kind")
  for version in "${versions[@]}"; do
    conf=() clean=() edit=() refused=0
    for ((r = 0; r < runs; ++r)); do
      bin="$work/web-$kind-$version-$r"
      mkdir -p "$bin"
      start=$(date +%s.%N)
      # A hexarray without the option refuses it at configure: no figures.
      configure "$version" "$src/c" "$bin" "${options[@]}" || { refused=1; break; }
      conf+=("$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')")
      clean+=("$(seconds build "$bin")")
      expect "$bin/app"
      change_at=$(($(stat -c %s "$changed") / 2))
      printf 'X' | dd of="$changed" bs=1 seek="$change_at" conv=notrunc status=none
      edit+=("$(seconds build "$bin")")
      cp "$work/changed.orig" "$changed"
      ((r == runs - 1)) || rm -rf "$bin"
    done
    if ((refused)); then
      put "$label, COMPRESS $kind: configure (s)" "$version" "refused"
      rm -rf "$bin"
      continue
    fi
    build "$bin"
    expect "$bin/app"
    program=$bin/app
    put "$label, COMPRESS $kind: program (bytes)" "$version" "$(bytes_of "$program")"
    put "$label, COMPRESS $kind: stripped (bytes)" "$version" "$(stripped_bytes "$program")"
    put "$label, COMPRESS $kind: \`readelf -r \| wc -l\`" "$version" "$(relocations "$program")"
    times "$label, COMPRESS $kind: configure (s)" "$version" "${conf[@]}"
    times "$label, COMPRESS $kind: clean build, -j$jobs (s)" "$version" "${clean[@]}"
    times "$label, COMPRESS $kind: one file changed, rebuilt (s)" "$version" "${edit[@]}"
    read_figures "$program" "3. web tree, COMPRESS $kind" "$version" "$src/tree"
    rm -rf "$bin"
  done
done
# Go has no compression: its program beside the row without.
go_build "$src" "$src/app-go"
expect "$src/app-go"
put "$label, COMPRESS none: program (bytes)" go "$(bytes_of "$src/app-go")"
put "$label, COMPRESS none: stripped (bytes)" go "$(stripped_bytes "$src/app-go")"
put "$label, COMPRESS none: \`readelf -r \| wc -l\`" go "$(relocations "$src/app-go")"
clean=()
for ((r = 0; r < runs; ++r)); do clean+=("$(seconds go_build "$src" "$src/app-go")"); done
times "$label, COMPRESS none: clean build, -j$jobs (s)" go "${clean[@]}"
gzip_bytes=$(find "$src/tree" -type f -exec sh -c 'for f; do gzip -9n < "$f" | wc -c; done' sh {} + | awk '{ s += $1 } END { print s }')
rm -rf "$src" "$work/gocache"

elapsed=$(($(date +%s) - started))
table="$out/collection_size.md"
{
  echo "\`bench/collection_size.sh\`, all in one run on one machine: $(nproc) cores, $(cc --version | head -n 1)," \
    "$(go version | cut -d' ' -f3), CMake $(cmake --version | head -n 1 | cut -d' ' -f3), Ninja $(ninja --version)," \
    "Release, -j$jobs; the whole run took ${elapsed} s. Load average $load_at_start at the start," \
    "$(cut -d' ' -f1-3 /proc/loadavg) at the end."
  for version in "${versions[@]}"; do echo "$version: ${described[$version]}."; done
  echo "Times: the median of $runs runs, then each run. A read figure is the median over $runs processes of each" \
    "one's median of $passes passes, after one untimed pass; before NAME_entry and NAME_read, the lookup is a copy" \
    "of NAME_entries[i] and the read a memcpy of its bytes. \"Each entry beyond its bytes\" is" \
    "(program(N) − program(1) − (N − 1) × 1024) / (N − 1), with program(1) the same project over one file." \
    "Go builds start from an empty GOCACHE; go is Go's default (no PIE on amd64), go -buildmode=pie a PIE." \
    "gzip -9n of each file of the web tree comes to $gzip_bytes bytes in all."
  echo
  echo "| case | before | after | go | go -buildmode=pie |"
  echo "|---|---|---|---|---|"
  for label in "${rows[@]}"; do
    echo "| $label | ${cell[$label,before]:--} | ${cell[$label,after]:--} | ${cell[$label,go]:--} | ${cell[$label,gopie]:--} |"
  done
} > "$table"
cat "$table"
