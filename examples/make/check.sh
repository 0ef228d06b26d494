#!/usr/bin/env bash
# Builds this example the way a Make user would, checks that it embeds the
# file's bytes and size, each file of the web collection and each that the
# bundler wrote, that touching main.c compiles no asset, that a changed or
# replaced file compiles its unit alone with its new bytes, that a second
# build has nothing to do, that a failing run stops the build and leaves no
# part behind, and that the rules are docs/make.md's.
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
build() { make -C "$work" --no-print-directory "${vars[@]}" CC="${CC:-clang}" CFLAGS="-std=c11 -pedantic -Wall -Wextra -Werror" "$@"; }

check() {
  build > "$work/make.log" || { cat "$work/make.log"; exit 1; }
  got=$("$work/app")
  want="$(wc -c < "$input") $(od -An -tx1 -v "$input" | tr -d ' \n')"
  [ "$got" = "$want" ] || { echo "$1: embedded '$got', file holds '$want'" >&2; exit 1; }
  echo "$1: ${got%% *} bytes embedded"
}
# Whether the last build ran a command that writes $1: with -o, into a
# redirection, or as the last argument of one of hexarray's scripts.
wrote() { grep -qE -- "(-o|>) $1( |\$)|hexarray-embed-[a-z]+\"? .* $1\$" "$work/make.log"; }

# The rules are the page's: each block of docs/make.md that a user copies
# into the Makefile, but the first, which names the files, stands here as
# it is there.
makefile=$(cat "$here/Makefile")
blocks=$(awk '/^<!-- snippet: make-embed Makefile -->$/ { take = 1; next }
  take && /^```make$/ { n++; next } take && /^```$/ { take = 0; print "\036"; next } take && n > 1 { print }' "$root/docs/make.md")
[ -n "$blocks" ] || { echo "docs/make.md has no block for the Makefile" >&2; exit 1; }
while IFS= read -r -d $'\036' block; do
  block=${block#$'\n'}; block=${block%$'\n'}
  [ -z "$block" ] || [[ $makefile == *"$block"* ]] ||
    { printf 'docs/make.md has a block that the Makefile does not hold:\n%s\n' "$block" >&2; exit 1; }
done <<< "$blocks"

check "first build"
build -q || { echo "a second build would still do something" >&2; exit 1; }
# Where the compiler has the assembler's include, no unit reads hexarray's text, so none is made.
if [ "$(build -s --eval 'text: ; @echo $(HEXARRAY_TEXT)' text)" = 0 ]; then
  texts=$(find "$work/embed" -name '*.inc')
  [ -z "$texts" ] || { echo "texts made that no unit reads: $texts" >&2; exit 1; }
fi
# The web collection: each file by its path below web/, and no other name;
# a file added is picked up by the next make.
check_web() {
  local name got want
  for name in "$@"; do
    got=$("$work/app" web "$name")
    want="$(wc -c < "$work/web/$name") $(od -An -tx1 -v "$work/web/$name" | tr -d ' \n')"
    [ "$got" = "$want" ] || { echo "collection entry '$name': '$got', the file holds '$want'" >&2; exit 1; }
  done
  for name in web/index.html /index.html css missing; do
    if "$work/app" web "$name" > /dev/null; then echo "the collection has an entry '$name'" >&2; exit 1; fi
  done
}
check_web index.html css/site.css
printf 'added\n' > "$work/web/added.txt"
mkdir "$work/web/a folder"
printf 'a blank and a quote\n' > "$work/web/a folder/it's (1).txt"
# Make reads embed/web.d, which names this file with $$, after the asset
# rules, as a user who copies the page's blocks in order has it.
printf 'a # and a $\n' > "$work/web/a folder/#2 \$x.txt"
build > "$work/make.log" || { cat "$work/make.log"; exit 1; }
check_web index.html css/site.css added.txt "a folder/it's (1).txt" "a folder/#2 \$x.txt"
build -q || { echo "with a \$ in a name, a second build would still do something" >&2; exit 1; }
# The dependency file names those files too: a change to one makes the collection again.
printf 'changed\n' > "$work/web/a folder/#2 \$x.txt"
build > "$work/make.log" || { cat "$work/make.log"; exit 1; }
check_web "a folder/#2 \$x.txt"
rm -r "$work/web/added.txt" "$work/web/a folder"
build > "$work/make.log" || { cat "$work/make.log"; exit 1; }
if "$work/app" web added.txt > /dev/null; then echo "a removed file is still in the collection" >&2; exit 1; fi
build -q || { echo "a second build would still do something" >&2; exit 1; }
echo "first build: the web collection holds its files, and follows one added and removed"

# The bundler's collection: what it wrote in this run, and nothing of an
# earlier one.
check_dist() {
  local name got want names
  names=$(cd "$work/dist" && find . -type f | sed 's|^\./||' | sort)
  [ -n "$names" ] || { echo "the bundler wrote nothing" >&2; exit 1; }
  while IFS= read -r name; do
    got=$("$work/app" dist "$name")
    want="$(wc -c < "$work/dist/$name") $(od -An -tx1 -v "$work/dist/$name" | tr -d ' \n')"
    [ "$got" = "$want" ] || { echo "bundled entry '$name': '$got', the file holds '$want'" >&2; exit 1; }
  done <<< "$names"
}
script() { cd "$work/dist/assets" && echo app.*.js; }
check_dist
before=$(script)
printf 'console.log("edited");\n' > "$work/ui/app.js"
build > "$work/make.log" || { cat "$work/make.log"; exit 1; }
check_dist
[ "$(script)" != "$before" ] || { echo "the fake bundler kept the script's name" >&2; exit 1; }
if "$work/app" dist "assets/$before" > /dev/null; then
  echo "after an edit, the collection still holds the bundler's earlier assets/$before" >&2; exit 1
fi
build -q || { echo "after the bundler's run, a second build would still do something" >&2; exit 1; }
# A bundler that fails, or that writes nothing, fails the build, and the
# next build runs it again.
printf 'console.log("edited again");\n' > "$work/ui/app.js"
for bundler in false true; do
  if build BUNDLER="$bundler" > "$work/fail.log" 2>&1; then
    echo "the build succeeded although the bundler ran as '$bundler'" >&2; cat "$work/fail.log" >&2; exit 1
  fi
  if build -q BUNDLER="$bundler" > /dev/null 2>&1; then
    echo "after the bundler ran as '$bundler', the next build would not run it" >&2; exit 1
  fi
done
grep -q "collection dist: DIRECTORY '.*/dist' is no directory" "$work/fail.log" ||
  { cat "$work/fail.log"; echo "no message naming the folder the bundler did not write" >&2; exit 1; }
build > "$work/make.log" || { cat "$work/make.log"; exit 1; }
check_dist
grep -q 'edited again' "$work/dist/assets/$(script)" || { echo "the bundler's last input is not in dist/" >&2; exit 1; }
echo "the bundler's collection: its files, the earlier hashed names gone, and its failures the build's"

# An asset whose path holds blanks, quotes, a # and a $ takes its symbol
# like any other, its path written with \ ahead of each blank and #, and $$.
mkdir "$work/assets/odd dir"
odd="$work/assets/odd dir/it's \"odd\" #1 \$x.txt"
printf 'odd\n' > "$odd"
sed -i -e 's/^EMBEDDED = greeting_txt$/EMBEDDED = greeting_txt odd_txt\nodd_txt = assets\/odd\\ dir\/it'"'"'s\\ "odd"\\ \\#1\\ $$x.txt/' "$work/Makefile"
grep -q '^odd_txt = ' "$work/Makefile" || { echo "no odd_txt in the Makefile" >&2; exit 1; }
build embed/odd_txt.o > "$work/make.log" || { cat "$work/make.log"; exit 1; }
grep -q "\"$(sha256sum < "$odd" | cut -d' ' -f1)\"" "$work/embed/odd_txt.asset.h" ||
  { echo "the asset with blanks and quotes in its path is not the file" >&2; cat "$work/embed/odd_txt.asset.h" >&2; exit 1; }
echo "an asset with blanks, quotes, a # and a \$ in its path: embedded"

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
# Replaced by a smaller file, another inode, with bytes above 0x7f: its
# bytes and length, not the earlier ones.
printf '\377\200\001 tiny' > "$work/smaller" && mv "$work/smaller" "$input"
check "after replacing the input by a smaller file"
build -q || { echo "after the replaced file, a second build would still do something" >&2; exit 1; }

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

# Compiles that take hexarray's text, as those sent to other machines do:
# each file's text is made, and the units read it.
rm -rf "$work/embed" "$work/main.o"
build() { make -C "$work" --no-print-directory "${vars[@]}" CC="${CC:-clang}" CFLAGS="-std=c11 -pedantic -Wall -Wextra -Werror" HEXARRAY_FAST=0 "$@"; }
check "taking the text"
check_web index.html css/site.css
check_dist
[ -s "$work/embed/greeting_txt.inc" ] && [ -n "$(find "$work/embed" -name 'hexarray_web_*.inc')" ] ||
  { echo "with HEXARRAY_FAST=0, no text was made" >&2; exit 1; }
build -q || { echo "taking the text, a second build would still do something" >&2; exit 1; }

# The share folder: where an installed hexarray's pkg-config file says,
# or a message that names the folder tried and how to give another.
if [ "$1" = --prefix ]; then
  found=$(env PKG_CONFIG_PATH="$dir/share/pkgconfig" make -C "$work" -s --no-print-directory \
    --eval 'share: ; @printf "%s\n" "$$HEXARRAY_SHARE"' share)
  [ "$(realpath "$found")" = "$dir/share/hexarray" ] || { echo "pkg-config's share folder is '$found'" >&2; exit 1; }
fi
if make -C "$work" HEXARRAY_SHARE="$work/no share" > "$work/fail.log" 2>&1; then
  echo "the build succeeded without hexarray's share folder" >&2; exit 1
fi
grep -q "hexarray: '$work/no share' holds no hexarray-embed-unit; set HEXARRAY_SHARE=" "$work/fail.log" ||
  { cat "$work/fail.log"; echo "no message naming the share folder tried" >&2; exit 1; }
echo "the share folder: pkg-config's, or a message naming the one tried"
