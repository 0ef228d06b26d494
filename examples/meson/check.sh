#!/usr/bin/env bash
# Builds this example the way a Meson user would, checks that it embeds the
# file's bytes and size and each file of the web collection (and no text of
# them, which no unit reads), that a second build compiles and links nothing,
# that touching main.c compiles no asset, that a changed file compiles its
# unit alone, that a file replaced by an older one with other bytes (touch -d,
# cp -p) is embedded, that a failing run stops the build with a message
# naming the file and leaves no .inc behind, and, built natively, that the
# collection stored compressed (-Dcompress=gzip-only) reads back whole.
#   examples/meson/check.sh --subproject          hexarray's source copied to subprojects/hexarray
#   examples/meson/check.sh --wrap                subprojects/hexarray.wrap cloning a git repository of it
#   examples/meson/check.sh --installed PREFIX    hexarray.pc in PREFIX/share/pkgconfig, naming PREFIX/bin/hexarray-embed
# With --no-pkg-config, Meson has no pkg-config and finds an installed
# hexarray's CMake package instead.
# With --cross FILE --run "EMULATOR ...", the example is cross built with the
# Meson cross file FILE and run under the emulator.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
from="" option="" prefix="" cross=() run=()
while (($#)); do
  case $1 in
    --subproject) from=subproject option=subproject; shift ;;
    --wrap) from=wrap option=auto; shift ;;
    --installed)
      from=installed option=installed prefix=$(realpath "$2")
      PKG_CONFIG_PATH="$prefix/share/pkgconfig" PKG_CONFIG_PATH_FOR_BUILD="$prefix/share/pkgconfig"
      export PKG_CONFIG_PATH PKG_CONFIG_PATH_FOR_BUILD; shift 2 ;;
    --no-pkg-config) export PKG_CONFIG=false CMAKE_PREFIX_PATH="$prefix"; shift ;;
    --cross) cross=(--cross-file "$(realpath "$2")"); shift 2 ;;
    --run) read -ra run <<< "$2"; shift 2 ;;
    *) echo "usage: $0 (--subproject | --wrap | --installed PREFIX [--no-pkg-config]) [--cross FILE --run EMULATOR]" >&2
       exit 2 ;;
  esac
done
[ -n "$from" ] || { echo "$0: give --subproject, --wrap or --installed PREFIX" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$here/." "$work/src"
# hexarray's files as they stand in this tree, committed or not.
copy_source() {
  mkdir -p "$1"
  git -C "$root" ls-files -z --cached --others --exclude-standard | (cd "$root" && xargs -0 tar cf -) | tar xf - -C "$1"
}
case $from in
  subproject) copy_source "$work/src/subprojects/hexarray" ;;
  wrap)
    # A repository of its own, as a user's wrap would clone it from its
    # server, with the [provide] lines that let dependency() and
    # find_program() fall back to it.
    copy_source "$work/hexarray.git"
    git -C "$work/hexarray.git" init -q
    git -C "$work/hexarray.git" add -A
    git -C "$work/hexarray.git" -c user.name=check -c user.email=check@localhost commit -qm source
    mkdir -p "$work/src/subprojects"
    cat > "$work/src/subprojects/hexarray.wrap" <<WRAP
[wrap-git]
url = file://$work/hexarray.git
revision = $(git -C "$work/hexarray.git" rev-parse HEAD)
depth = 1

[provide]
dependency_names = hexarray
program_names = hexarray, hexarray-embed
WRAP
    ;;
esac
input="$work/src/assets/greeting.txt"

# Strict C: clang flags an included file without a final newline.
native_cc=()
((${#cross[@]})) || native_cc=(env CC="${CC:-clang}")
"${native_cc[@]}" meson setup "$work/build" "$work/src" "${cross[@]}" -Dhexarray="$option" \
  -Dc_std=c11 -Dwarning_level=3 -Dwerror=true > "$work/setup.log" || { cat "$work/setup.log"; exit 1; }
grep -iE "Program .*hexarray-embed|Executing subproject|dependency hexarray|include for hexarray" "$work/setup.log"
[ "$from" != wrap ] || [ -d "$work/src/subprojects/hexarray/.git" ] || { echo "the wrap was not cloned" >&2; exit 1; }

check() {
  meson compile -C "$work/build" > /dev/null
  got=$("${run[@]}" "$work/build/embed_example")
  want="$(wc -c < "$input") $(od -An -tx1 -v "$input" | tr -d ' \n')"
  [ "$got" = "$want" ] || { echo "$1: embedded '$got', file holds '$want'" >&2; exit 1; }
  echo "$1: ${got%% *} bytes embedded"
}
# What a build compiled and linked: the steps that read a file run in every
# build and write only what changed, so Ninja's restat leaves out the rest.
built() { ninja -C "$work/build" | sed -n 's/^\[[0-9]*\/[0-9]*\] \(Compiling\|Linking\)/\1/p'; }

check "first build"
# The web collection of the build in $1: each file by its path below web/,
# and no other name.
check_collection() {
  local name got want
  for name in index.html css/site.css "about us.html"; do
    got=$("${run[@]}" "$1/embed_example" "$name")
    want="$(wc -c < "$work/src/web/$name") $(od -An -tx1 -v "$work/src/web/$name" | tr -d ' \n')"
    [ "$got" = "$want" ] || { echo "$2: collection entry '$name': '$got', the file holds '$want'" >&2; exit 1; }
  done
  for name in web/index.html /index.html css missing; do
    if "${run[@]}" "$1/embed_example" "$name" > /dev/null; then
      echo "$2: the collection has an entry '$name'" >&2; exit 1
    fi
  done
  echo "$2: the web collection holds its three files"
}
check_collection "$work/build" "first build"
# A compiler that takes the assembler's include (gcc or clang for ELF, and
# no distcc here) reads no text, so none is written; any other reads one
# for each file.
texts=$(find "$work/build" -name 'hexarray_web_*.inc' | wc -l)
if grep -q "assembler's include for hexarray\" compiles: YES" "$work/setup.log"; then want_texts=0; else want_texts=3; fi
[ "$texts" -eq "$want_texts" ] || { echo "the collection wrote $texts texts, not $want_texts" >&2; exit 1; }
plan=$(built)
[ -z "$plan" ] || { echo "a second build still did: $plan" >&2; exit 1; }
echo "second build: nothing compiled or linked"

touch "$work/src/main.c"
plan=$(built)
grep -q 'main\.c\.o' <<< "$plan" || { echo "touching main.c did not compile it: $plan" >&2; exit 1; }
if grep -q 'greeting_txt' <<< "$plan"; then
  echo "touching main.c compiled the asset again: $plan" >&2; exit 1
fi
check "after touching main.c"

# changed HOW: the build after the input was changed HOW compiles the
# file's unit and not main.c, and embeds the new bytes.
changed() {
  plan=$(built)
  grep -q 'greeting_txt\.c\.o' <<< "$plan" || { echo "$1: the asset was not compiled again: $plan" >&2; exit 1; }
  if grep -q 'main\.c\.o' <<< "$plan"; then echo "$1: main.c was compiled again: $plan" >&2; exit 1; fi
  check "$1"
}
head -c 3000 /dev/urandom > "$input"
changed "after changing the input"
# Older than every output, with other bytes: only the content tells.
head -c 3000 /dev/urandom > "$input"
touch -d 2001-01-01 "$input"
changed "after new bytes dated 2001 (touch -d)"
head -c 3000 /dev/urandom > "$work/older"
touch -d 2001-01-01 "$work/older"
cp -p "$work/older" "$input"
changed "after an older file copied over it (cp -p)"

# A directory cannot be embedded: the build stops, names the file, and
# leaves no .inc or asset header, whole or partial, for the next build to take.
mv "$input" "$input.saved" && mkdir "$input"
if meson compile -C "$work/build" > "$work/fail.log" 2>&1; then
  echo "the build succeeded although the input is a directory" >&2; exit 1
fi
grep -q "hexarray: cannot embed '.*greeting.txt': it cannot be opened" "$work/fail.log" ||
  { cat "$work/fail.log"; echo "no message naming the file" >&2; exit 1; }
left=$(find "$work/build" -name 'greeting_txt.inc*' -o -name 'greeting_txt.asset.h*')
[ -z "$left" ] || { echo "left behind: $left" >&2; exit 1; }
rmdir "$input" && mv "$input.saved" "$input"
check "after the failure is mended"

# Stored compressed, -Dcompress=gzip-only: index.html, which gzip shrinks,
# is in the program gzip'd alone and comes back whole through web_read. A
# cross build would need the target's libdeflate, which this check does not
# ask of the machine.
if ((${#cross[@]} == 0)); then
  "${native_cc[@]}" meson setup "$work/build-gzip-only" "$work/src" -Dhexarray="$option" -Dcompress=gzip-only \
    -Dc_std=c11 -Dwarning_level=3 -Dwerror=true > "$work/setup.log" || { cat "$work/setup.log"; exit 1; }
  meson compile -C "$work/build-gzip-only" > /dev/null
  if LC_ALL=C grep -qaF 'once more, for gzip to find' "$work/build-gzip-only/embed_example"; then
    echo "-Dcompress=gzip-only: the program holds index.html's own bytes" >&2; exit 1
  fi
  check_collection "$work/build-gzip-only" "-Dcompress=gzip-only"
fi
