#!/usr/bin/env bash
# Builds this example the way a Make user would, checks that it embeds the
# file's bytes and size and each file of the web collection, that touching main.c compiles no asset, that a
# changed file makes its text and compiles its unit alone, and that a
# failing run stops the build and leaves no .inc behind.
#   examples/make/check.sh --prefix DIR   hexarray installed in DIR (DIR/bin, DIR/share/hexarray)
#   examples/make/check.sh --build DIR    the hexarray built in DIR, with this tree's templates
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
vars=()
case ${1-} in
  --prefix) dir=$(realpath "$2"); vars=(HEXARRAY="$dir/bin/hexarray" HEXARRAY_SHARE="$dir/share/hexarray") ;;
  --build) dir=$(realpath "$2"); vars=(HEXARRAY="$dir/hexarray" HEXARRAY_SHARE="$root/embed") ;;
  *) echo "usage: $0 (--prefix DIR | --build DIR)" >&2; exit 2 ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$here/." "$work"
# The scripts and templates from a folder whose name holds a blank and a
# quote, as a user's may.
share="$work/hexarray's share"
cp -r "${vars[1]#HEXARRAY_SHARE=}" "$share"
vars[1]="HEXARRAY_SHARE=$share"
input="$work/assets/greeting.txt"
# Strict C: clang flags an included file without a final newline.
build() { make -C "$work" "${vars[@]}" CC="${CC:-clang}" CFLAGS="-std=c11 -pedantic -Wall -Wextra -Werror" "$@"; }

check() {
  build > "$work/make.log" || { cat "$work/make.log"; exit 1; }
  got=$("$work/embed_example")
  want="$(wc -c < "$input") $(od -An -tx1 -v "$input" | tr -d ' \n')"
  [ "$got" = "$want" ] || { echo "$1: embedded '$got', file holds '$want'" >&2; exit 1; }
  echo "$1: ${got%% *} bytes embedded"
}
# Whether the last build ran a command that writes $1: with -o, into a
# redirection, or as the last argument of one of hexarray's scripts.
wrote() { grep -qE -- "(-o|>) $1( |\$)|hexarray-embed-[a-z]+\"? .* $1\$" "$work/make.log"; }

check "first build"
build -q || { echo "a second build would still do something" >&2; exit 1; }
# The web collection: each file by its path below web/, and no other name;
# a file added is picked up by the next make.
check_web() {
  local name got want
  for name in "$@"; do
    got=$("$work/embed_example" "$name")
    want="$(wc -c < "$work/web/$name") $(od -An -tx1 -v "$work/web/$name" | tr -d ' \n')"
    [ "$got" = "$want" ] || { echo "collection entry '$name': '$got', the file holds '$want'" >&2; exit 1; }
  done
  for name in web/index.html /index.html css missing; do
    if "$work/embed_example" "$name" > /dev/null; then echo "the collection has an entry '$name'" >&2; exit 1; fi
  done
}
check_web index.html css/site.css
printf 'added\n' > "$work/web/added.txt"
mkdir "$work/web/a folder"
printf 'a blank and a quote\n' > "$work/web/a folder/it's (1).txt"
printf 'a # and a $\n' > "$work/web/a folder/#2 \$x.txt"
build > "$work/make.log" || { cat "$work/make.log"; exit 1; }
check_web index.html css/site.css added.txt "a folder/it's (1).txt" "a folder/#2 \$x.txt"
# The dependency file names those files too: a change to one makes the collection again.
printf 'changed\n' > "$work/web/a folder/#2 \$x.txt"
build > "$work/make.log" || { cat "$work/make.log"; exit 1; }
check_web "a folder/#2 \$x.txt"
rm -r "$work/web/added.txt" "$work/web/a folder"
build > "$work/make.log" || { cat "$work/make.log"; exit 1; }
if "$work/embed_example" added.txt > /dev/null; then echo "a removed file is still in the collection" >&2; exit 1; fi
build -q || { echo "a second build would still do something" >&2; exit 1; }
echo "first build: the web collection holds its files, and follows one added and removed"

# An asset whose path holds blanks, quotes and a # takes its symbol like
# any other, its path written with \ ahead of each blank and #.
mkdir "$work/assets/odd dir"
odd="$work/assets/odd dir/it's \"odd\" #1.txt"
printf 'odd\n' > "$odd"
printf '%s\n' 'odd_txt = assets/odd\ dir/it'"'"'s\ "odd"\ \#1.txt' '.SECONDARY: embed/odd_txt.asset.h' > "$work/odd.mk"
build -f Makefile -f odd.mk embed/odd_txt.o > "$work/make.log" || { cat "$work/make.log"; exit 1; }
grep -q "\"$(sha256sum < "$odd" | cut -d' ' -f1)\"" "$work/embed/odd_txt.asset.h" ||
  { echo "the asset with blanks and quotes in its path is not the file" >&2; cat "$work/embed/odd_txt.asset.h" >&2; exit 1; }
echo "an asset with blanks, quotes and a # in its path: embedded"

touch "$work/main.c"
check "after touching main.c"
wrote main.o || { echo "touching main.c did not compile it again" >&2; exit 1; }
if wrote 'embed/.*'; then
  echo "touching main.c made the asset again:" >&2; cat "$work/make.log" >&2; exit 1
fi

head -c 3000 /dev/urandom > "$input"
check "after changing the input"
if ! { wrote embed/greeting_txt.asset.h && wrote embed/greeting_txt.o; }; then
  echo "a changed asset was not embedded again:" >&2; cat "$work/make.log" >&2; exit 1
fi
if wrote main.o || wrote embed/greeting_txt.h; then
  echo "a changed asset compiled more than its unit:" >&2; cat "$work/make.log" >&2; exit 1
fi

# A directory cannot be embedded: make stops, names the file, and leaves
# nothing, whole or partial, for the next build to take.
mv "$input" "$input.saved" && mkdir "$input" && touch "$input"
if build > "$work/fail.log" 2>&1; then
  echo "the build succeeded although the input is a directory" >&2; exit 1
fi
# The step that failed is the first of the unit's, which writes the asset header.
grep -q "hexarray: cannot embed 'assets/greeting.txt': it cannot be opened" "$work/fail.log" ||
  { cat "$work/fail.log"; echo "no message naming the file" >&2; exit 1; }
left=$(find "$work/embed" -name '*.partial' -o -name 'greeting_txt.asset.h')
[ -z "$left" ] || { echo "a failed run left $left" >&2; exit 1; }
rmdir "$input" && mv "$input.saved" "$input"
check "after the failure is mended"
