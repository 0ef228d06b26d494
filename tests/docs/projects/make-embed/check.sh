#!/bin/sh
# Builds docs/make.md's Makefile as a user would, with the installed
# hexarray that pkg-config finds, and checks each embedded file's bytes
# against the file with od: the logo, the web collection with a $ in a
# name, and what the bundler wrote; again after the logo is replaced by a
# smaller file with an older time and ui/app.js is edited; and a second
# build with nothing changed, which compiles nothing.
set -eu
PKG_CONFIG_PATH="$HEXARRAY_PREFIX/share/pkgconfig"
export PKG_CONFIG_PATH
build() { make HEXARRAY="$HEXARRAY_PREFIX/bin/hexarray" BUNDLER='sh bundle.sh' "$@"; }
bytes() { printf '%s %s\n' "$(wc -c < "$1" | tr -d ' ')" "$(od -An -tx1 -v "$1" | tr -d ' \n')"; }
same() {
  got=$(./app "$@")
  case $# in 0) file=assets/logo.png ;; *) file=$1/$2 ;; esac
  [ "$got" = "$(bytes "$file")" ] || { echo "$file: embedded '$got', the file holds '$(bytes "$file")'" >&2; exit 1; }
}
check() {
  build
  build > second.log
  if grep -q -- '-o ' second.log; then echo "a second build compiled again:" >&2; cat second.log >&2; exit 1; fi
  same
  same web index.html
  same web 'pri$ce.txt'
  for file in dist/index.html dist/assets/*.js; do same dist "${file#dist/}"; done
}
printf 'a $ in its name\n' > 'web/pri$ce.txt'
check
old=$(cd dist/assets && echo app.*.js)
printf '\377 smaller' > smaller && touch -d 2001-01-01 smaller && mv smaller assets/logo.png
printf 'console.log("edited");\n' > ui/app.js
check
if ./app dist "assets/$old" > /dev/null; then echo "the collection still holds assets/$old" >&2; exit 1; fi
echo "make-embed: the logo, web/ and dist/ hold the files' bytes"
