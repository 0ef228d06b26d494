#!/usr/bin/env bash
# What hexarray's build-time steps cost, for one hexarray (BEFORE) or two
# side by side (BEFORE and AFTER, as a change moves the steps from shell
# scripts into hexarray-embed), against what a user would otherwise reach
# for: Go's embed for a tree, `ld -r -b binary` for one big file. All in one
# run on one machine, medians of a few runs, as a Markdown table:
#   a. a clean build, with configure, of hexarray_embed_collection() over
#      1,000 / 10,000 / 50,000 files of 1 KiB, and go build of //go:embed
#      of the same tree with a fresh GOCACHE;
#   b. one file of 16 and of 256 MiB (hexarray_embed_data()) changed by a
#      byte and rebuilt, and ld -r -b binary of it plus the link;
#   c. the seconds in hexarray's own steps (Ninja's log, the compiles left
#      out) of a clean build of a 5,000-file collection with
#      HEXARRAY_EMBED_MODE=TEXT;
#   d. a collection with DEPENDS: 10,000 files built with nothing changed;
#      20,000 files, the configure and a build after one file changed;
#   e. COMPRESS gzip over a ~4,000-file tree of text (or the tree that
#      --web-tree names, as the web UI's of docs/performance.md), and the
#      same without;
#   f. the peak memory (max RSS) of hexarray's steps at 50,000 files.
#
#   bench/embed_steps.sh --before SRC|PREFIX [--after SRC|PREFIX] [--runs N] [--big-runs N]
#                        [--jobs N] [--out DIR] [--quick] [--cases LETTERS] [--web-tree DIR]
#
# SRC is a hexarray source tree, which is built and installed with CMake
# into a prefix of its own; PREFIX an installed hexarray (bin/hexarray,
# lib/cmake/hexarray). --big-runs is the repetitions of the 50,000-file
# cases (--runs by default). --quick runs small trees once, which only
# proves the script still works. --cases runs only the cases of those
# letters (abcde by default; f comes with a), each as it runs in a whole run.
# --web-tree DIR: case e embeds a copy of DIR, so that the gzip row can be
# taken on the web UI's tree of real pages, scripts and fonts.
set -euo pipefail

before="" after=""
runs=3 big_runs="" jobs=4
out=bench/results
quick=0 cases=abcde web_from=""
usage="usage: $0 --before SRC|PREFIX [--after SRC|PREFIX] [--runs N] [--big-runs N] [--jobs N] [--out DIR] [--quick] [--cases LETTERS] [--web-tree DIR]"
while (($#)); do
  case "$1" in
    --before) before=$2; shift ;;
    --after) after=$2; shift ;;
    --runs) runs=$2; shift ;;
    --big-runs) big_runs=$2; shift ;;
    --jobs) jobs=$2; shift ;;
    --out) out=$2; shift ;;
    --quick) quick=1 ;;
    --cases) cases=$2; shift ;;
    --web-tree) web_from=$(realpath "$2"); shift ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  shift
done
[ -n "$before" ] || { echo "$usage" >&2; exit 2; }
[ -n "$big_runs" ] || big_runs=$runs
counts=(1000 10000 50000) big_count=50000
blobs=(16 256)
text_count=5000 depends_count=10000 configure_count=20000 web_count=4000
if ((quick)); then
  counts=(100 300) big_count=300 blobs=(1)
  text_count=200 depends_count=200 configure_count=300 web_count=100
  runs=1 big_runs=1
fi
for tool in go ld cc python3 /usr/bin/time; do
  command -v "$tool" > /dev/null || { echo "$0: $tool is missing (Go: apt-get install -y golang-go)" >&2; exit 1; }
done

mkdir -p "$out"
out=$(realpath "$out")
work=$(mktemp -d /tmp/bench-embed-steps.XXXXXX)
trap 'chmod -R u+w "$work" 2> /dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/timing.sh"
. "$(dirname "$0")/versions.sh"
started=$(date +%s)
load_at_start=$(cut -d' ' -f1-3 /proc/loadavg)

versions=(before)
declare -A prefix
prefix[before]=$(prefix_of before "$before")
if [ -n "$after" ]; then
  versions+=(after)
  prefix[after]=$(prefix_of after "$after")
fi
declare -A read_api
for version in "${versions[@]}"; do read_api[$version]=$(read_api_of "${prefix[$version]}"); done

# A web-like tree of text: CMake's help and the packages' documents where the
# machine has them (names hexarray and Go both take), else generated text.
web_tree() {
  local dir=$1 count=$2
  mkdir -p "$dir"
  (
    for base in /usr/share/cmake-*/Help /usr/share/doc; do
      [ -d "$base" ] && (cd "$base" && find . -type f ! -name '*.gz' -size -256k | sed "s|^\./|$base/|")
    done
  ) | grep -E '^[A-Za-z0-9/._+-]+$' | grep -vE '/[._]' | head -n "$count" > "$work/web.list" || true
  local n=0 file
  while IFS= read -r file; do
    mkdir -p "$dir/d$((n / 100))"
    cp "$file" "$dir/d$((n / 100))/$n-${file##*/}"
    n=$((n + 1))
  done < "$work/web.list"
  while ((n < count)); do
    mkdir -p "$dir/d$((n / 100))"
    for ((line = 0; line < 40; ++line)); do echo "<p>Paragraph $line of page $n, as a site's pages have them.</p>"; done \
      > "$dir/d$((n / 100))/$n.html"
    n=$((n + 1))
  done
}

# collection_project DIR: a CMake project in DIR/c embedding DIR/tree as
# web, with the options of BENCH_OPTIONS, and a Go module in DIR embedding
# the same tree (Go takes no C source beside its own).
collection_project() {
  mkdir -p "$1/c"
  cat > "$1/c/CMakeLists.txt" << 'EOF'
cmake_minimum_required(VERSION 3.18...4.2)
project(embed_steps LANGUAGES C)
find_package(hexarray CONFIG REQUIRED)
# For the peak memory: each custom step under /usr/bin/time, and each of
# hexarray's programs that CMake itself runs as it configures.
if(DEFINED BENCH_RSS)
  set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM "${BENCH_RSS}")
  foreach(program IN ITEMS hexarray::embed hexarray::hexarray)
    if(TARGET ${program})
      get_target_property(real ${program} LOCATION)
      string(REPLACE "::" "-" wrapper "${CMAKE_BINARY_DIR}/rss/${program}")
      file(WRITE "${wrapper}" "#!/bin/sh\nexec '${BENCH_RSS}' '${real}' \"$@\"\n")
      file(CHMOD "${wrapper}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
      set_target_properties(${program} PROPERTIES IMPORTED_LOCATION "${wrapper}" IMPORTED_LOCATION_RELEASE "${wrapper}")
    endif()
  endforeach()
endif()
add_executable(app main.c)
target_compile_definitions(app PRIVATE BENCH_READ_API=${BENCH_READ_API})
hexarray_embed_collection(app web DIRECTORY ../tree ${BENCH_OPTIONS})
EOF
  cat > "$1/c/main.c" << 'EOF'
#include <stdio.h>
#include "web.h"
int main(void) {
    size_t i, total = 0;
#if BENCH_READ_API
    hexarray_entry entry;
    for (i = 0; web_entry(i, &entry); ++i) total += entry.size;
#else
    for (i = 0; i < web_count; ++i) total += web_entries[i].size;
#endif
    printf("%lu %lu\n", (unsigned long)web_count, (unsigned long)total);
    return 0;
}
EOF
  printf 'module embedsteps\n\ngo 1.19\n' > "$1/go.mod"
  cat > "$1/main.go" << 'EOF'
package main

import (
	"embed"
	"fmt"
	"io/fs"
)

//go:embed tree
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

# configure VERSION SRC BIN ARG...: CMake configures SRC into BIN with
# VERSION's hexarray.
configure() {
  local version=$1 src=$2 bin=$3
  shift 3
  cmake -S "$src" -B "$bin" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="${prefix[$version]}" \
    -DBENCH_READ_API="${read_api[$version]}" "$@" \
    > "$bin.log" 2>&1 || { cat "$bin.log" >&2; exit 1; }
}
build() { cmake --build "$1" -j "$jobs" > "$1.build.log" 2>&1 || { cat "$1.build.log" >&2; exit 1; }; }
configure_and_build() { configure "$@" && build "$3"; }

# expect PROGRAM COUNT [BYTES]: the program found COUNT files (of BYTES in
# all), so what was timed embedded the tree.
expect() {
  local got
  got=$("$1")
  [ "${got%% *}" = "$2" ] && { [ -z "${3:-}" ] || [ "${got#* }" = "$3" ]; } ||
    { echo "$0: $1 printed '$got', not $2 files ${3:+of $3 bytes}" >&2; exit 1; }
}

# go_build SRC CACHE: go build of SRC with CACHE as its build cache.
go_build() {
  (cd "$1" && GOCACHE=$2 GOPATH=$work/gopath GOFLAGS=-mod=mod GOTOOLCHAIN=local go build -p "$jobs" -o app-go .)
}

# step_seconds BIN: the seconds of hexarray's steps in Ninja's last build of
# BIN, from its log: every command but the compiles, the link and CMake's
# own, counted once however many outputs it has.
step_seconds() {
  awk -F '\t' '!/^#/ { outputs[$5] = outputs[$5] " " $4; took[$5] = ($2 - $1) / 1000 }
    END {
      for (h in took)
        if (outputs[h] !~ /\.o( |$)/ && outputs[h] !~ /(^| )(app|build\.ninja)( |$)/) total += took[h]
      printf "%.2f", total
    }' "$1/.ninja_log"
}

# The rows, in order: the case, then a value for each version and the
# other tool's, "-" where there is none.
declare -a rows
declare -A cell
row() { rows+=("$1"); }

# change_byte FILE AT: one byte of FILE changes, as an edited file would.
change_byte() { printf '%02x' $((RANDOM % 256)) | xxd -r -p | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }

# For the peak memory: a command run under /usr/bin/time, its max RSS added
# to the file BENCH_RSS_LOG names, and an sh on PATH that runs so, since
# the shell scripts of a hexarray are run as sh SCRIPT.
cat > "$work/rss.sh" << 'EOF'
#!/bin/sh
exec /usr/bin/time -f '%M' -a -o "$BENCH_RSS_LOG" "$@"
EOF
mkdir -p "$work/rss-path"
cat > "$work/rss-path/sh" << 'EOF'
#!/bin/sh
exec /usr/bin/time -f '%M' -a -o "$BENCH_RSS_LOG" /bin/sh "$@"
EOF
chmod +x "$work/rss.sh" "$work/rss-path/sh"
# peak LOG: the largest max RSS in LOG, in MiB, or - where nothing ran.
peak() { sort -n "$1" | tail -n 1 | awk '{ printf "%.1f", $1 / 1024 } END { if (NR == 0) printf "-" }'; }

# Whether the case of this letter is to run.
wanted() { [[ $cases == *"$1"* ]]; }

# a. Clean builds of a collection, against Go's embed.
wanted a && for count in "${counts[@]}"; do
  src="$work/a-$count"
  mkdir -p "$src"
  random_tree "$src/tree" "$count" 1024
  collection_project "$src"
  n=$runs
  ((count == big_count)) && n=$big_runs
  label="a. collection of $count × 1 KiB: configure + clean build, -j$jobs (s)"
  row "$label"
  for version in "${versions[@]}"; do
    times=()
    for ((r = 0; r < n; ++r)); do
      bin="$work/a-$count-$version-$r"
      times+=("$(seconds configure_and_build "$version" "$src/c" "$bin")")
      expect "$bin/app" "$count" $((count * 1024))
      rm -rf "$bin"
    done
    cell[$label,$version]=$(median "${times[@]}")
  done
  times=()
  for ((r = 0; r < n; ++r)); do
    rm -rf "$work/gocache"
    times+=("$(seconds go_build "$src" "$work/gocache")")
    expect "$src/app-go" "$count" $((count * 1024))
  done
  cell[$label,other]=$(median "${times[@]}") cell[$label,tool]=Go
  # f. One more configure and build at the largest count, each of
  # hexarray's steps under /usr/bin/time (apart from the timed runs, which
  # the wrappers would slow).
  if ((count == big_count)); then
    label="f. collection of $count files: peak memory of hexarray's steps at configure, the largest (MiB)"
    label2="f. collection of $count files: peak memory of hexarray's steps at build, the largest (MiB)"
    row "$label"
    row "$label2"
    for version in "${versions[@]}"; do
      bin="$work/f-$version"
      : > "$bin-configure.rss" && : > "$bin-build.rss"
      BENCH_RSS_LOG=$bin-configure.rss PATH=$work/rss-path:$PATH \
        configure "$version" "$src/c" "$bin" -DBENCH_RSS="$work/rss.sh"
      BENCH_RSS_LOG=$bin-build.rss PATH=$work/rss-path:$PATH build "$bin"
      expect "$bin/app" "$count" $((count * 1024))
      cell[$label,$version]=$(peak "$bin-configure.rss")
      cell[$label2,$version]=$(peak "$bin-build.rss")
      rm -rf "$bin"
    done
  fi
  rm -rf "$src" "$work/gocache"
done

if wanted b; then
# b. One big file changed by a byte, against ld -r -b binary and the link.
for mib in "${blobs[@]}"; do
  src="$work/b-$mib"
  mkdir -p "$src"
  head -c $((mib * 1048576)) /dev/urandom > "$src/blob.bin"
  cat > "$src/CMakeLists.txt" << 'EOF'
cmake_minimum_required(VERSION 3.18...4.2)
project(embed_steps LANGUAGES C)
find_package(hexarray CONFIG REQUIRED)
add_executable(app main.c)
hexarray_embed_data(app blob.bin)
EOF
  cat > "$src/main.c" << 'EOF'
#include <stdio.h>
#include "blob_bin.h"
int main(void) {
    printf("1 %lu\n", (unsigned long)blob_bin_size);
    return 0;
}
EOF
  cat > "$src/main_ld.c" << 'EOF'
#include <stdio.h>
extern const unsigned char _binary_blob_bin_start[], _binary_blob_bin_end[];
int main(void) {
    printf("1 %lu\n", (unsigned long)(_binary_blob_bin_end - _binary_blob_bin_start));
    return 0;
}
EOF
  label="b. one file of $mib MiB: changed by a byte, rebuilt (s)"
  row "$label"
  for version in "${versions[@]}"; do
    bin="$work/b-$mib-$version"
    configure_and_build "$version" "$src" "$bin"
    times=()
    for ((r = 0; r < runs; ++r)); do
      change_byte "$src/blob.bin" $((mib * 524288))
      times+=("$(seconds build "$bin")")
    done
    expect "$bin/app" 1 $((mib * 1048576))
    cell[$label,$version]=$(median "${times[@]}")
    rm -rf "$bin"
  done
  # The object of the file, named as ld names it from the path given.
  ld_link() {
    (cd "$src" && ld -r -b binary -z noexecstack -o blob.o blob.bin && cc -z noexecstack -o app-ld main_ld.o blob.o)
  }
  (cd "$src" && cc -O2 -c main_ld.c -o main_ld.o)
  times=()
  for ((r = 0; r < runs; ++r)); do
    change_byte "$src/blob.bin" $((mib * 524288))
    times+=("$(seconds ld_link 2> /dev/null)")
  done
  expect "$src/app-ld" 1 $((mib * 1048576))
  cell[$label,other]=$(median "${times[@]}") cell[$label,tool]=ld
  # The same ld -r -b binary as a user's build runs it: a custom command of a
  # CMake project rebuilt by cmake --build, whose own start both rows pay.
  label2="b. one file of $mib MiB, against ld -r -b binary as a custom command of a CMake project, rebuilt by cmake --build (s)"
  row "$label2"
  for version in "${versions[@]}"; do cell[$label2,$version]=${cell[$label,$version]}; done
  mkdir -p "$src/ld"
  cp "$src/main_ld.c" "$src/ld/"
  cat > "$src/ld/CMakeLists.txt" << 'EOF2'
cmake_minimum_required(VERSION 3.18...4.2)
project(embed_steps_ld LANGUAGES C)
set(blob "${CMAKE_CURRENT_BINARY_DIR}/blob.o")
# ld names the symbols after the path it is given, so it reads blob.bin from its folder.
add_custom_command(OUTPUT "${blob}" COMMAND ld -r -b binary -z noexecstack -o "${blob}" blob.bin
                   WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/.." DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/../blob.bin")
set_source_files_properties("${blob}" PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
add_executable(app main_ld.c "${blob}")
target_link_options(app PRIVATE -z noexecstack)
EOF2
  bin="$work/b-$mib-ld"
  configure_and_build before "$src/ld" "$bin"
  times=()
  for ((r = 0; r < runs; ++r)); do
    change_byte "$src/blob.bin" $((mib * 524288))
    times+=("$(seconds build "$bin")")
  done
  expect "$bin/app" 1 $((mib * 1048576))
  cell[$label2,other]=$(median "${times[@]}") cell[$label2,tool]="ld in CMake"
  rm -rf "$bin"
  rm -rf "$src"
done

fi

if wanted c; then
# c. The text way: the seconds of hexarray's steps alone.
src="$work/c"
mkdir -p "$src"
random_tree "$src/tree" "$text_count" 1024
collection_project "$src"
label="c. collection of $text_count × 1 KiB, HEXARRAY_EMBED_MODE=TEXT: hexarray's steps in a clean build, summed (s)"
label2="c. the same: configure + clean build, -j$jobs (s)"
row "$label"
row "$label2"
for version in "${versions[@]}"; do
  steps=() whole=()
  for ((r = 0; r < runs; ++r)); do
    bin="$work/c-$version-$r"
    whole+=("$(seconds configure_and_build "$version" "$src/c" "$bin" -DHEXARRAY_EMBED_MODE=TEXT)")
    steps+=("$(step_seconds "$bin")")
    expect "$bin/app" "$text_count" $((text_count * 1024))
    rm -rf "$bin"
  done
  cell[$label,$version]=$(median "${steps[@]}")
  cell[$label2,$version]=$(median "${whole[@]}")
done
rm -rf "$src"

fi

if wanted d; then
# d. A tree the build may change (DEPENDS): listed in every build.
for count in "$depends_count" "$configure_count"; do
  src="$work/d-$count"
  mkdir -p "$src"
  random_tree "$src/tree" "$count" 1024
  : > "$src/tree.stamp"
  collection_project "$src"
  if ((count == depends_count)); then
    label="d. DEPENDS, $count files: a build with nothing changed (s)"
    row "$label"
  else
    label="d. DEPENDS, $count files: configure (s)"
    label2="d. DEPENDS, $count files: one file changed, rebuilt (s)"
    row "$label"
    row "$label2"
  fi
  for version in "${versions[@]}"; do
    first=() second=()
    for ((r = 0; r < runs; ++r)); do
      bin="$work/d-$count-$version-$r"
      if ((count == depends_count)); then
        ((r == 0)) && configure_and_build "$version" "$src/c" "$bin" -DBENCH_OPTIONS="DEPENDS;../tree.stamp"
        first+=("$(seconds build "$work/d-$count-$version-0")")
      else
        mkdir -p "$bin"
        first+=("$(seconds configure "$version" "$src/c" "$bin" -DBENCH_OPTIONS="DEPENDS;../tree.stamp")")
        build "$bin"
        change_byte "$src/tree/d0/f0.bin" 512
        second+=("$(seconds build "$bin")")
        expect "$bin/app" "$count" $((count * 1024))
        rm -rf "$bin"
      fi
    done
    cell[$label,$version]=$(median "${first[@]}")
    ((count == depends_count)) || cell[$label2,$version]=$(median "${second[@]}")
    rm -rf "$work/d-$count-$version-0"
  done
  # Go against the same: its cache kept warm, as in an edit loop.
  rm -rf "$work/gocache"
  go_build "$src" "$work/gocache"
  first=() second=()
  for ((r = 0; r < runs; ++r)); do
    if ((count == depends_count)); then
      first+=("$(seconds go_build "$src" "$work/gocache")")
    else
      change_byte "$src/tree/d0/f0.bin" 512
      second+=("$(seconds go_build "$src" "$work/gocache")")
    fi
  done
  if ((count == depends_count)); then
    cell[$label,other]=$(median "${first[@]}") cell[$label,tool]="Go, warm cache"
  else
    cell[$label2,other]=$(median "${second[@]}") cell[$label2,tool]="Go, warm cache"
  fi
  expect "$src/app-go" "$count" $((count * 1024))
  rm -rf "$src" "$work/gocache"
done

fi

if wanted e; then
# e. COMPRESS gzip against the same tree without it.
src="$work/e"
mkdir -p "$src"
if [ -n "$web_from" ]; then
  mkdir -p "$src/tree"
  cp -rL "$web_from/." "$src/tree/"
else
  web_tree "$src/tree" "$web_count"
fi
collection_project "$src"
web_files=$(find "$src/tree" -type f | wc -l)
web_bytes=$(find "$src/tree" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%.1f", s / 1048576 }')
label="e. $web_files files of text ($web_bytes MiB), without COMPRESS: configure + clean build, -j$jobs (s)"
label2="e. the same with COMPRESS gzip (s)"
label3="e. COMPRESS gzip ÷ without"
row "$label"
row "$label2"
row "$label3"
for version in "${versions[@]}"; do
  plain=() gzip=()
  for ((r = 0; r < runs; ++r)); do
    bin="$work/e-$version-$r"
    plain+=("$(seconds configure_and_build "$version" "$src/c" "$bin")")
    expect "$bin/app" "$web_files"
    rm -rf "$bin"
    gzip+=("$(seconds configure_and_build "$version" "$src/c" "$bin" -DBENCH_OPTIONS="COMPRESS;gzip")")
    expect "$bin/app" "$web_files"
    rm -rf "$bin"
  done
  cell[$label,$version]=$(median "${plain[@]}")
  cell[$label2,$version]=$(median "${gzip[@]}")
  cell[$label3,$version]=$(awk -v a="${cell[$label2,$version]}" -v b="${cell[$label,$version]}" \
    'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
done
rm -rf "$src"

fi

# The table: a ratio of after to before, and of the newest column to the
# other tool's, where both are there.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }
elapsed=$(($(date +%s) - started))
table="$out/embed_steps.md"
{
  echo "Medians of $runs runs ($big_runs at $big_count files) of \`bench/embed_steps.sh\`, all in one run on one machine:" \
    "$(nproc) cores, $(cc --version | head -n 1), $(go version | cut -d' ' -f3), $(ld --version | head -n 1)," \
    "CMake $(cmake --version | head -n 1 | cut -d' ' -f3), Ninja $(ninja --version), -j$jobs; the whole run took ${elapsed} s."
  echo "The machine is shared with other work and noisy (load average $load_at_start at the start," \
    "$(cut -d' ' -f1-3 /proc/loadavg) at the end): take a difference of less than about 20% for noise."
  echo "The Go builds start from an empty GOCACHE, but Debian's Go 1.19 ships its standard library compiled," \
    "so they compile only the program and its embedded tree."
  echo
  echo "| case | before | after | Go / ld | ratio |"
  echo "|---|---|---|---|---|"
  for label in "${rows[@]}"; do
    b=${cell[$label,before]:--} a=${cell[$label,after]:--} o=${cell[$label,other]:--}
    tool=${cell[$label,tool]:-}
    newest=before
    [ "$a" != - ] && newest=after
    ratios=""
    [ "$a" != - ] && [[ $label != *÷* ]] && ratios="after/before $(ratio "$a" "$b")"
    if [ "$o" != - ]; then
      [ -n "$ratios" ] && ratios+=", "
      ratios+="$newest/${tool%%,*} $(ratio "${cell[$label,$newest]}" "$o")"
      o="$o ($tool)"
    fi
    echo "| $label | $b | $a | $o | ${ratios:--} |"
  done
} > "$table"
cat "$table"
