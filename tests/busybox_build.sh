#!/bin/sh
# busybox_build.sh SOURCE HEXARRAY HEXARRAY_EMBED WORK
#
# Builds small projects with hexarray's CMake functions (Ninja and Unix
# Makefiles), the Make rules of examples/make and, where Meson is here, a
# meson.build calling hexarray-embed, on a machine whose sh, find, awk,
# sed, sort, xargs and grep are BusyBox's, as in an Alpine container: each
# is BusyBox bind-mounted over the real file in a mount namespace of this
# test's own. Each program's bytes are checked against the files with cmp
# (od shows a difference), and a second build must compile nothing.
set -eu
source_dir=$1 hexarray=$2 embed=$3 work=$4
# The tools a build rule of hexarray might once have run, all of them BusyBox's here.
tools="sh dash find awk sed sort xargs grep"

case ${BUSYBOX_BUILD_STAGE-outside} in
outside)
  [ "$(id -u)" = 0 ] || { echo "skipped: not root, which a mount namespace of the test's own needs"; exit 0; }
  command -v unshare > /dev/null || { echo "skipped: no unshare (util-linux)"; exit 0; }
  [ -x /bin/busybox ] || { echo "skipped: no /bin/busybox (apt-get install busybox)"; exit 0; }
  # Each link (sh, awk through /etc/alternatives) resolved to the file it
  # names, which is what a bind mount replaces.
  targets=""
  for tool in $tools; do
    path=$(command -v "$tool" 2> /dev/null) || continue
    real=$(realpath "$path")
    case " $targets " in *" $real "*) ;; *) targets="$targets $real" ;; esac
  done
  for path in /bin/sh /usr/bin/sh /bin/dash; do
    [ -e "$path" ] || continue
    real=$(realpath "$path")
    case " $targets " in *" $real "*) ;; *) targets="$targets $real" ;; esac
  done
  BUSYBOX_BUILD_STAGE=mount BUSYBOX_BUILD_TARGETS=$targets
  export BUSYBOX_BUILD_STAGE BUSYBOX_BUILD_TARGETS
  if ! unshare --mount --propagation private true 2> /dev/null; then
    # A chroot's / is no mount point, whose propagation unshare cannot set.
    echo "skipped: unshare --mount --propagation private is refused here (no CAP_SYS_ADMIN, or a chroot)"
    exit 0
  fi
  exec unshare --mount --propagation private /bin/sh "$0" "$@"
  ;;
mount)
  busybox=$(realpath /bin/busybox)
  for real in $BUSYBOX_BUILD_TARGETS; do
    mount --bind "$busybox" "$real"
  done
  # From here on this script itself runs in BusyBox's sh.
  BUSYBOX_BUILD_STAGE=build
  export BUSYBOX_BUILD_STAGE
  exec /bin/sh "$0" "$@"
  ;;
esac

# Each tool is BusyBox now, or the test proves nothing.
for tool in $tools; do
  path=$(command -v "$tool" 2> /dev/null) || continue
  cmp -s /bin/busybox "$path" || { echo "$path is not BusyBox in the test's namespace" >&2; exit 1; }
done
echo "BusyBox's: $BUSYBOX_BUILD_TARGETS"

rm -rf "$work"
mkdir -p "$work"
cd "$work"
work=$(pwd -P)

# The files: text, bytes above 0x7f (each byte value once), and a folder
# whose names prefix one another, one name in UTF-8, with a one-byte file
# and an empty one.
mkdir -p src/tree/dir src/tree/dir-a src/tree/dir2
printf 'plain text\n' > src/plain.txt
i=0 octal=""
while [ "$i" -lt 256 ]; do
  octal="$octal\\$(printf '%03o' "$i")"
  i=$((i + 1))
done
printf "$octal\\377\\200" > src/high.bin
printf 'a\n' > src/tree/a
printf 'ab\n' > src/tree/ab
printf '\351t\351\n' > src/tree/a-b.txt
printf 'x' > src/tree/dir/x
printf '' > src/tree/dir2/x
printf 'dir-a\n' > src/tree/dir-a/x
printf '\303\251\n' > "src/tree/$(printf '\303\251').txt"
tree_names="a ab a-b.txt dir/x dir2/x dir-a/x $(printf '\303\251').txt"

# The program: `prog NAME` writes the bytes of plain.txt or high.bin,
# `prog tree PATH` those of the collection's entry, or exits 2 without one.
cat > src/main.c << 'EOF'
#include <stdio.h>
#include <string.h>

#include "high_bin.h"
#include "plain_txt.h"
#include "tree.h"

int main(int argc, char **argv) {
    const unsigned char *data = NULL;
    size_t size = 0;
    if (argc == 2 && strcmp(argv[1], "plain.txt") == 0) {
        data = plain_txt, size = plain_txt_size;
    } else if (argc == 2 && strcmp(argv[1], "high.bin") == 0) {
        data = high_bin, size = high_bin_size;
    } else if (argc == 3 && strcmp(argv[1], "tree") == 0) {
        hexarray_entry entry;
        if (!tree_find(argv[2], strlen(argv[2]), &entry)) return 2;
        data = entry.data, size = entry.size;
    } else {
        return 3;
    }
    return fwrite(data, 1, size, stdout) == size ? 0 : 1;
}
EOF

fail() { echo "$*" >&2; exit 1; }
# `same WHAT FILE COMMAND...`: the command's output holds FILE's bytes.
same() {
  what=$1 file=$2
  shift 2
  "$@" > "$work/got" || fail "$what: '$*' failed"
  cmp -s "$work/got" "$file" || {
    echo "$what: '$*' wrote other bytes than $file:" >&2
    od -An -tx1 -v "$work/got" | head -5 >&2
    echo "where the file holds:" >&2
    od -An -tx1 -v "$file" | head -5 >&2
    exit 1
  }
}
# `check WHAT PROGRAM`: the program's bytes, each file's and each entry's.
check() {
  same "$1" src/plain.txt "$2" plain.txt
  same "$1" src/high.bin "$2" high.bin
  for name in $tree_names; do
    same "$1" "src/tree/$name" "$2" tree "$name"
  done
  # A prefix of an entry's name is no entry.
  for name in a- dir dir/ tree/a; do
    if "$2" tree "$name" > /dev/null; then fail "$1: the collection has an entry '$name'"; fi
  done
}
# What a build prints when it compiles or links, by each of the three.
compiles='Building C object|Compiling C object|Linking|-o [^ ]'
# `build WHAT COMMAND...`, once to build and once more to build nothing.
build_twice() {
  what=$1
  shift
  "$@" > "$work/first.log" 2>&1 || { cat "$work/first.log"; fail "$what: the build failed"; }
  grep -qE -- "$compiles" "$work/first.log" || { cat "$work/first.log"; fail "$what: the first build compiled nothing"; }
  "$@" > "$work/second.log" 2>&1 || { cat "$work/second.log"; fail "$what: the second build failed"; }
  if grep -qE -- "$compiles" "$work/second.log"; then
    cat "$work/second.log"
    fail "$what: a second build with nothing changed compiled again"
  fi
}

# CMake, with the module from the source tree and the program named.
cat > src/CMakeLists.txt << 'EOF'
cmake_minimum_required(VERSION 3.18)
project(busybox_build LANGUAGES C)
include("${HEXARRAY_SOURCE}/cmake/hexarrayEmbed.cmake")
add_executable(prog main.c)
hexarray_embed_data(prog plain.txt high.bin)
hexarray_embed_collection(prog tree DIRECTORY tree)
EOF
for generator in Ninja "Unix Makefiles"; do
  case $generator in
    Ninja) command -v ninja > /dev/null || { echo "no ninja: CMake's Ninja build not tried"; continue; } ;;
    *) command -v make > /dev/null || { echo "no make: CMake's Makefiles not tried"; continue; } ;;
  esac
  dir="$work/cmake-$(echo "$generator" | tr ' ' '-')"
  cmake -S src -B "$dir" -G "$generator" "-DHEXARRAY_SOURCE=$source_dir" \
    "-DHEXARRAY_EMBED_EXECUTABLE=$embed" > "$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; fail "CMake with $generator: the configure failed"; }
  build_twice "CMake with $generator" cmake --build "$dir"
  check "CMake with $generator" "$dir/prog"
  echo "CMake with $generator: built, the bytes the files', and nothing compiled the second time"
done

# The Make rules of the example, as a user runs them, with GNU make.
if command -v make > /dev/null && make --version 2> /dev/null | head -1 | grep -q 'GNU Make'; then
  cp -r "$source_dir/examples/make" "$work/make"
  run_make() { make -C "$work/make" --no-print-directory "HEXARRAY=$hexarray" "HEXARRAY_EMBED=$embed" CC=cc; }
  build_twice "examples/make" run_make
  input=$work/make/assets/greeting.txt
  got=$("$work/make/app")
  want="$(wc -c < "$input") $(od -An -tx1 -v "$input" | tr -d ' \n')"
  [ "$got" = "$want" ] || fail "examples/make: embedded '$got', the file holds '$want'"
  for name in index.html css/site.css; do
    got=$("$work/make/app" web "$name")
    want="$(wc -c < "$work/make/web/$name") $(od -An -tx1 -v "$work/make/web/$name" | tr -d ' \n')"
    [ "$got" = "$want" ] || fail "examples/make: web entry '$name' is '$got', the file holds '$want'"
  done
  echo "examples/make: built, the bytes the files', and nothing compiled the second time"
else
  echo "no GNU make: examples/make not tried"
fi

# Meson, where it is here: a meson.build of a user's calling the program's
# steps itself.
if command -v meson > /dev/null && command -v ninja > /dev/null; then
  mkdir meson
  cp -r src/plain.txt src/high.bin src/tree src/main.c meson/
  cat > meson/meson_options.txt << 'EOF'
option('embed', type: 'string', description: 'hexarray-embed')
EOF
  cat > meson/meson.build << 'EOF'
project('busybox_build', 'c')
cc = meson.get_compiler('c')
embed = find_program(get_option('embed'), native: true)
compiler = []
foreach word : cc.cmd_array()
  compiler += ['--compiler', word]
endforeach
asm_include = cc.compiles('''
#if !defined(__GNUC__) || !defined(__ELF__) || defined(__TINYC__)
#error no assembler's include
#endif
__asm__("\t.pushsection .rodata.hexarray_probe,\"a\",%progbits\n\t.byte 0\n\t.popsection\n");
''', name: 'the assembler\'s include for hexarray')
use_asm = asm_include ? '1' : '0'
text = asm_include ? '0' : '1'
units = []
headers = []
foreach pair : [['plain.txt', 'plain_txt'], ['high.bin', 'high_bin']]
  file = pair[0]
  symbol = pair[1]
  filled = custom_target(symbol + '.c', output: [symbol + '.h', symbol + '.c'], build_always_stale: true,
    command: [embed, 'unit', '--use-asm', use_asm, '--use-embed', '1'] + compiler +
             ['--out', '@OUTDIR@', symbol, symbol + '.asset.h', symbol + '.inc'])
  units += [
    custom_target(symbol + '.asset.h', input: file, output: symbol + '.asset.h', build_always_stale: true,
      command: [embed, 'asset', '--input', '@INPUT@', '--output', '@OUTPUT@']),
    custom_target(symbol + '.inc', input: file, output: symbol + '.inc', build_always_stale: true,
      command: [embed, 'inc', '--input', '@INPUT@', '--output', '@OUTPUT@']),
    filled[1],
  ]
  headers += filled[0]
endforeach
tree = custom_target('tree', build_always_stale: true,
  output: ['tree.h', 'hexarray_collection.h', 'tree_files.c', 'tree_table.c'],
  command: [embed, 'collection', 'all', '--name', 'tree', '--directory', meson.current_source_dir() / 'tree',
            '--out', '@OUTDIR@', '--use-asm', use_asm, '--use-embed', '1', '--text', text] + compiler)
units += [tree[2], tree[3]]
headers += [tree[0], tree[1]]
embedded = static_library('embedded', units, headers, c_args: cc.get_supported_arguments('-fno-lto'),
  override_options: ['b_lto=false'])
executable('prog', 'main.c', headers, link_with: embedded)
EOF
  meson setup "$work/meson-build" meson "-Dembed=$embed" > "$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; fail "Meson: the setup failed"; }
  build_twice "Meson" ninja -C "$work/meson-build"
  check "Meson" "$work/meson-build/prog"
  echo "Meson: built, the bytes the files', and nothing compiled the second time"
else
  echo "no meson or ninja: Meson not tried"
fi
