#!/usr/bin/env bash
# Builds this example the way a Make user would, checks that it embeds the
# file's bytes and size, each file of the web collection and each that the
# bundler wrote, that touching main.c compiles no asset, that a changed or
# replaced file compiles its unit alone with its new bytes, whatever its
# time, that a second build compiles nothing, that a failing run stops the
# build and leaves no part behind, and that the rules are docs/make.md's.
#   examples/make/check.sh --prefix DIR   hexarray installed in DIR (DIR/bin, DIR/share/pkgconfig)
#   examples/make/check.sh --build DIR    the hexarray and hexarray-embed built in DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
case ${1-} in
  --prefix) dir=$(realpath "$2"); bin=$dir/bin ;;
  --build) dir=$(realpath "$2"); bin=$dir ;;
  *) echo "usage: $0 (--prefix DIR | --build DIR)" >&2; exit 2 ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$here/." "$work"
# The programs from a folder whose name holds a blank and a quote, as a
# user's may.
mkdir "$work/hexarray's bin"
cp "$bin/hexarray" "$bin/hexarray-embed" "$work/hexarray's bin"
vars=(HEXARRAY="$work/hexarray's bin/hexarray" HEXARRAY_EMBED="$work/hexarray's bin/hexarray-embed")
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
# Whether the last build compiled or linked $1.
compiled() { grep -qE -- "-o $1( |\$)" "$work/make.log"; }
# A second build with nothing changed runs hexarray's steps, which find
# nothing to write, and so compiles nothing.
idle() {
  build > "$work/make.log" || { cat "$work/make.log"; exit 1; }
  if grep -qE -- '-o [^ ]' "$work/make.log"; then
    echo "$1, a second build compiled again:" >&2; cat "$work/make.log" >&2; exit 1
  fi
}
# Each output of hexarray's steps that a compile reads by its name, by inode
# and time, so that a change shows whether a build wrote it: not the stamps,
# nor the copies named by their bytes' hash, which hold the same bytes
# whenever they are written, nor the steps' records of what they read, which
# a step writes again when a file was written in the second before it ran,
# nor the collection's record of the objects it found current, written
# again in the make after each compile of one.
outputs() {
  find "$work/embed" -type f ! -name '*.stamp' ! -name '*.o' ! -name '*.hexarray-record' ! -name '*.hexarray-lock' \
    ! -name '*.hexarray-object' \
    -regextype posix-extended ! -regex '.*\.[0-9a-f]{64}' \
    -exec stat -c '%i %y %n' {} + | sort
}
# Whether the last build wrote an output named $2 (a pattern) that $1, the
# outputs before it, lists otherwise.
written() {
  printf '%s\n' "$1" > "$work/before.list" && outputs > "$work/after.list"
  comm -13 "$work/before.list" "$work/after.list" | grep -qE -- " $work/embed/$2\$"
}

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
idle "after the first build"
# Where the compiler has the assembler's include, no unit reads hexarray's text, so none is made.
if [ "$(build -s --eval 'text: ; @echo $(HEXARRAY_TEXT)' text)" = 0 ]; then
  texts=$(find "$work/embed" -name '*.inc')
  [ -z "$texts" ] || { echo "texts made that no unit reads: $texts" >&2; exit 1; }
fi
# The web collection: each file by its path below web/, and no other name;
# a file added, changed or removed, whatever its time, is picked up by the
# next make.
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
idle "with a \$ in a name"
printf 'changed\n' > "$work/web/a folder/#2 \$x.txt"
build > "$work/make.log" || { cat "$work/make.log"; exit 1; }
check_web "a folder/#2 \$x.txt"
# Other bytes under a time older than the last build's: the same size, then
# a copy of an older file.
printf 'CHANGED\n' > "$work/web/a folder/#2 \$x.txt" && touch -d 2001-01-01 "$work/web/a folder/#2 \$x.txt"
build > "$work/make.log" || { cat "$work/make.log"; exit 1; }
check_web "a folder/#2 \$x.txt"
printf 'an older file\n' > "$work/older" && touch -d 2001-01-01 "$work/older"
cp -p "$work/older" "$work/web/css/site.css"
build > "$work/make.log" || { cat "$work/make.log"; exit 1; }
check_web css/site.css
rm -r "$work/web/added.txt" "$work/web/a folder"
build > "$work/make.log" || { cat "$work/make.log"; exit 1; }
if "$work/app" web added.txt > /dev/null; then echo "a removed file is still in the collection" >&2; exit 1; fi
idle "after a file left the collection"
echo "first build: the web collection holds its files, and follows one added, changed, put back older and removed"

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
idle "after the bundler's run"
# A bundler that fails, or that writes nothing, fails the build, and the
# next build runs it again.
printf 'console.log("edited again");\n' > "$work/ui/app.js"
for bundler in false true; do
  if build BUNDLER="$bundler" > "$work/fail.log" 2>&1; then
    echo "the build succeeded although the bundler ran as '$bundler'" >&2; cat "$work/fail.log" >&2; exit 1
  fi
  build -n BUNDLER="$bundler" 2> /dev/null | grep -qxF -- "$bundler" ||
    { echo "after the bundler ran as '$bundler', the next build would not run it" >&2; exit 1; }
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
before=$(outputs)
check "after touching main.c"
compiled main.o || { echo "touching main.c did not compile it again" >&2; exit 1; }
if compiled 'embed/.*' || written "$before" '.*'; then
  echo "touching main.c made the asset again:" >&2; cat "$work/make.log" >&2; outputs >&2; exit 1
fi

head -c 3000 /dev/urandom > "$input"
before=$(outputs)
check "after changing the input"
if ! { written "$before" greeting_txt.asset.h && compiled embed/greeting_txt.o; }; then
  echo "a changed asset was not embedded again:" >&2; cat "$work/make.log" >&2; exit 1
fi
if compiled main.o || written "$before" greeting_txt.h; then
  echo "a changed asset compiled more than its unit:" >&2; cat "$work/make.log" >&2; exit 1
fi
# Other bytes under a time older than the last build's, as a restore or an
# unpacked archive leaves them: the same size, then a copy of an older file.
head -c 3000 /dev/urandom > "$input" && touch -d 2001-01-01 "$input"
check "after changing the input under an older time"
head -c 2000 /dev/urandom > "$work/older" && touch -d 2001-01-01 "$work/older"
cp -p "$work/older" "$input"
check "after copying an older file over the input"
# Replaced by a smaller file, another inode, with bytes above 0x7f: its
# bytes and length, not the earlier ones.
printf '\377\200\001 tiny' > "$work/smaller" && mv "$work/smaller" "$input"
check "after replacing the input by a smaller file"
idle "after the replaced file"
# A variable of the rules given on the command line: the step writes the
# unit anew, and Make compiles it, and it alone. The unit's object comes
# first, so that Make looks at the unit before the step that writes it.
build HEXARRAY_ALIGN=4096 embed/greeting_txt.o app > "$work/make.log" || { cat "$work/make.log"; exit 1; }
{ compiled embed/greeting_txt.o && ! compiled main.o; } ||
  { echo "HEXARRAY_ALIGN=4096 did not compile the unit alone:" >&2; cat "$work/make.log" >&2; exit 1; }
address=$(nm "$work/app" | awk '$3 == "greeting_txt" { print $1 }')
[ -n "$address" ] && [ $((0x$address % 4096)) = 0 ] || { echo "with HEXARRAY_ALIGN=4096, greeting_txt is at '$address'" >&2; exit 1; }
echo "HEXARRAY_ALIGN=4096 on the command line: the unit alone compiled, the array at $address"

# A directory cannot be embedded: make stops, names the file, and leaves
# no part of an output; the next build runs the step again and stops too.
mv "$input" "$input.saved" && mkdir "$input"
find "$work/embed" | sort > "$work/before.list"
for run in first second; do
  if build > "$work/fail.log" 2>&1; then
    echo "the $run build succeeded although the input is a directory" >&2; exit 1
  fi
  # The step that failed is the first of the unit's, which writes the asset header.
  grep -q "hexarray: cannot embed 'assets/greeting.txt': it cannot be opened" "$work/fail.log" ||
    { cat "$work/fail.log"; echo "no message naming the file" >&2; exit 1; }
done
find "$work/embed" | sort > "$work/after.list"
left=$(comm -13 "$work/before.list" "$work/after.list")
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
idle "taking the text"

# Whether the units may read the text, as Make asks the compiler: "<CC>|<HEXARRAY_TEXT>".
# clang and gcc for ELF have the assembler's include; gcc -undef predefines
# neither __GNUC__ nor __ELF__, and tcc lacks it.
compilers=("clang|0" "gcc|0" "gcc -undef|1" "tcc|1")
for row in "${compilers[@]}"; do
  cc=${row%|*} want=${row##*|}
  command -v "${cc%% *}" > /dev/null || { echo "HEXARRAY_TEXT with CC=$cc: not on this machine"; continue; }
  got=$(make -C "$work" -s --no-print-directory "${vars[@]}" CC="$cc" --eval 'text: ; @echo $(HEXARRAY_TEXT)' text)
  [ "$got" = "$want" ] || { echo "with CC=$cc, HEXARRAY_TEXT is '$got', not $want" >&2; exit 1; }
done
echo "HEXARRAY_TEXT: 0 for gcc and clang, 1 for a compiler without the assembler's include"
# And tcc builds the example on the text, with no flag of gcc's.
if command -v tcc > /dev/null; then
  rm -rf "$work/embed" "$work/main.o" "$work/app"
  build() { make -C "$work" --no-print-directory "${vars[@]}" CC=tcc CFLAGS="-Wall -Werror" HEXARRAY_UNIT_FLAGS= "$@"; }
  check "with tcc"
  check_web index.html css/site.css
  check_dist
  idle "with tcc"
fi

# The program: where an installed hexarray's pkg-config file says, else
# beside $(HEXARRAY), else a message that names the one tried and how to
# give another.
show() { make -C "$work" -s --no-print-directory "$@" --eval 'show: ; @printf "%s\n" "$$HEXARRAY_EMBED"' show; }
if [ "$1" = --prefix ]; then
  found=$(PKG_CONFIG_PATH="$dir/share/pkgconfig" show)
  [ "$(realpath "$found")" = "$dir/bin/hexarray-embed" ] || { echo "pkg-config's hexarray-embed is '$found'" >&2; exit 1; }
fi
found=$(PKG_CONFIG_LIBDIR="$work/none" PKG_CONFIG_PATH="$work/none" show "${vars[0]}")
[ "$found" = "$work/hexarray's bin/hexarray-embed" ] || { echo "the hexarray-embed beside hexarray is '$found'" >&2; exit 1; }
if make -C "$work" HEXARRAY_EMBED="$work/no bin/hexarray-embed" > "$work/fail.log" 2>&1; then
  echo "the build succeeded without hexarray-embed" >&2; exit 1
fi
grep -q "hexarray: '$work/no bin/hexarray-embed' is no program; set HEXARRAY_EMBED=" "$work/fail.log" ||
  { cat "$work/fail.log"; echo "no message naming the program tried" >&2; exit 1; }
echo "hexarray-embed: pkg-config's, the one beside hexarray, or a message naming the one tried"
