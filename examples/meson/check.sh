#!/usr/bin/env bash
# Builds this example the way a Meson user would, checks that it embeds the
# file's bytes, that a second build does nothing, that a changed file is
# embedded again, and that a failing run stops the build with a message
# naming the file and leaves no .inc behind.
#   examples/meson/check.sh --subproject          hexarray's source as subprojects/hexarray
#   examples/meson/check.sh --installed PREFIX    the tool in PREFIX/bin, through find_program
# With --cross FILE --run "EMULATOR ...", the example is cross built with the
# Meson cross file FILE and run under the emulator.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
from="" cross=() run=()
while (($#)); do
  case $1 in
    --subproject) from=subproject; shift ;;
    --installed) from=installed; PATH="$(realpath "$2")/bin:$PATH"; shift 2 ;;
    --cross) cross=(--cross-file "$(realpath "$2")"); shift 2 ;;
    --run) read -ra run <<< "$2"; shift 2 ;;
    *) echo "usage: $0 (--subproject | --installed PREFIX) [--cross FILE --run EMULATOR]" >&2; exit 2 ;;
  esac
done
[ -n "$from" ] || { echo "$0: give --subproject or --installed PREFIX" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$here/." "$work/src"
if [ "$from" = subproject ]; then
  mkdir -p "$work/src/subprojects/hexarray"
  git -C "$root" ls-files -z --cached --others --exclude-standard | (cd "$root" && xargs -0 tar cf -) | tar xf - -C "$work/src/subprojects/hexarray"
fi
input="$work/src/assets/greeting.txt"

# Strict C: clang flags an included file without a final newline.
native_cc=()
((${#cross[@]})) || native_cc=(env CC="${CC:-clang}")
"${native_cc[@]}" meson setup "$work/build" "$work/src" "${cross[@]}" -Dhexarray="$from" \
  -Dc_std=c11 -Dwarning_level=3 -Dwerror=true > "$work/setup.log" || { cat "$work/setup.log"; exit 1; }
grep -E 'Program hexarray|Executing subproject' "$work/setup.log"

check() {
  meson compile -C "$work/build" > /dev/null
  got=$("${run[@]}" "$work/build/embed_example")
  want=$(od -An -tx1 -v "$input" | tr -d ' \n')
  [ "$got" = "$want" ] || { echo "$1: embedded $got, file holds $want" >&2; exit 1; }
  echo "$1: $(wc -c < "$input") bytes embedded"
}
check "first build"

if ninja -C "$work/build" -n | grep -q 'greeting.txt.inc'; then
  echo "the .inc would be made again with no change to its input" >&2; exit 1
fi

head -c 3000 /dev/urandom > "$input"
check "after changing the input"

# A directory cannot be embedded: the build stops, names the file, and
# leaves no .inc, whole or partial, for the next build to take.
mv "$input" "$input.saved" && mkdir "$input"
if meson compile -C "$work/build" > "$work/fail.log" 2>&1; then
  echo "the build succeeded although the input is a directory" >&2; exit 1
fi
grep -q "hexarray: cannot embed .*greeting.txt (status 254)" "$work/fail.log" ||
  { cat "$work/fail.log"; echo "no message naming the file" >&2; exit 1; }
left=$(find "$work/build" -name 'greeting.txt.inc*')
[ -z "$left" ] || { echo "left behind: $left" >&2; exit 1; }
rmdir "$input" && mv "$input.saved" "$input"
check "after the failure is mended"
