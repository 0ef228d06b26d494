#!/usr/bin/env bash
# Builds this example the way a user would, checks that it embeds the file's
# bytes, then changes the file and checks that a rebuild embeds the new ones.
#   examples/embed/check.sh --prefix DIR   hexarray installed in DIR
#   examples/embed/check.sh --source DIR   hexarray's source in the same build
#   examples/embed/check.sh --installed    hexarray installed where CMake looks by default
#   examples/embed/check.sh --fetchcontent DIR   FetchContent clones a git repository of DIR's files
# With --toolchain FILE and --run "EMULATOR ...", the example is cross
# built with FILE and run under the emulator; hexarray then runs on this
# machine, whichever way it comes in.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
how=() toolchain=() run=()
while (($#)); do
  case $1 in
    --prefix) how=(-Dhexarray_DIR="$(realpath "$2")/lib/cmake/hexarray") ;;
    --source) how=(-DHEXARRAY_SOURCE_DIR="$(realpath "$2")") ;;
    --installed) how=(-Uhexarray_DIR); shift; continue ;;
    --fetchcontent) how=(fetch "$(realpath "$2")") ;;
    --toolchain) toolchain=(-DCMAKE_TOOLCHAIN_FILE="$(realpath "$2")") ;;
    --run) read -ra run <<< "$2" ;;
    *) echo "usage: $0 (--prefix DIR | --source DIR | --installed | --fetchcontent DIR) [--toolchain FILE --run EMULATOR]" >&2
       exit 2 ;;
  esac
  shift 2
done
((${#how[@]})) || { echo "$0: give --prefix, --source, --installed or --fetchcontent" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$here/." "$work/src"
if [ "${how[0]}" = fetch ]; then
  # A repository of its own holding DIR's files as they stand, committed or
  # not, for FetchContent to clone as it would from hexarray's server.
  repo="$work/hexarray.git"
  mkdir "$repo"
  git -C "${how[1]}" ls-files -z --cached --others --exclude-standard | (cd "${how[1]}" && xargs -0 tar cf -) |
    tar xf - -C "$repo"
  git -C "$repo" init -q && git -C "$repo" add -A
  git -C "$repo" -c user.name=check -c user.email=check@localhost commit -qm source
  how=(-DHEXARRAY_GIT_REPOSITORY="file://$repo" -DHEXARRAY_GIT_TAG="$(git -C "$repo" rev-parse HEAD)")
fi

# The length and Adler-32 of a file, as the example prints them.
expect() {
  od -An -tu1 -v "$1" | awk -v n="$(wc -c < "$1")" '
    BEGIN { a = 1; b = 0 }
    { for (i = 1; i <= NF; ++i) { a = (a + $i) % 65521; b = (b + a) % 65521 } }
    END { printf "%d bytes, adler32 %08x\n", n, b * 65536 + a }'
}

# Strict C with the compiler a user has (cc, or CC): with CC=clang it also
# flags an included file without a final newline.
cc=()
((${#toolchain[@]})) || cc=(-DCMAKE_C_COMPILER="${CC:-cc}")
cmake -S "$work/src" -B "$work/build" -G Ninja "${how[@]}" "${toolchain[@]}" "${cc[@]}" \
  -DCMAKE_C_FLAGS="-std=c11 -pedantic -Wall -Wextra -Werror" > /dev/null
cmake --build "$work/build" > /dev/null
got=$("${run[@]}" "$work/build/embed_example")
want=$(expect "$work/src/assets/greeting text.txt")
[ "$got" = "$want" ] || { echo "embedded: $got; file: $want" >&2; exit 1; }
echo "first build: $got"

# Nothing changed: the step runs, as it does in every build, finds the file
# as it read it, and writes nothing, so nothing compiles or links again.
inc=$(find "$work/build" -name 'greeting text.txt.inc' -print -quit)
[ -n "$inc" ] || { echo "no .inc in the build tree" >&2; exit 1; }
before=$(ls -li --time-style=full-iso "$inc")
again=$(cmake --build "$work/build" 2>&1)
if grep -Eq 'Building|Linking' <<< "$again"; then
  echo "a build with no change to the input compiled again:" >&2; echo "$again" >&2; exit 1
fi
[ "$(ls -li --time-style=full-iso "$inc")" = "$before" ] ||
  { echo "the .inc was written again with no change to its input" >&2; exit 1; }
echo "second build: nothing written, compiled or linked"

head -c 5000 /dev/urandom > "$work/src/assets/greeting text.txt"
cmake --build "$work/build" > /dev/null
got=$("${run[@]}" "$work/build/embed_example")
want=$(expect "$work/src/assets/greeting text.txt")
[ "$got" = "$want" ] || { echo "after the change, embedded: $got; file: $want" >&2; exit 1; }
echo "after changing the input: $got"
