#!/usr/bin/env bash
# Builds the page's first meson.build with its bundler recipe against the installed hexarray, with a stand-in bundler (tools/bundle) that writes hashed names, and checks that the table is the bundler's output after each edit, the old hashed name gone, and that a failing bundler, and one that writes nothing, fail meson compile, build after build.
set -euo pipefail
export PKG_CONFIG_PATH="$HEXARRAY_PREFIX/share/pkgconfig"
# The name the bundler gives a source: its name, then the first 4 digits of its SHA-256.
hashed() { local base=${1##*/}; echo "${base%.*}.$(sha256sum < "$1" | cut -c 1-4).${base##*.}"; }
expected() {
  for source in frontend/app.css frontend/app.js; do
    printf '%s %s %s\n' "$(hashed "$source")" "$(wc -c < "$source" | tr -d ' ')" "$(od -An -tx1 -v "$source" | tr -d ' \n')"
  done | LC_ALL=C sort
}
check() {
  meson compile -C build > compile.log || { cat compile.log; exit 1; }
  got=$(./build/server)
  want=$(expected)
  [ "$got" = "$want" ] || { printf '%s: the table holds\n%s\nthe bundler wrote\n%s\n' "$1" "$got" "$want" >&2; exit 1; }
  echo "$1: the table is the bundler's output: $(cut -d ' ' -f 1 <<< "$got" | tr '\n' ' ')"
}
fails() {
  local i
  for i in 1 2; do
    if meson compile -C build > fail.log 2>&1; then
      echo "$1: meson compile succeeded (run $i)" >&2; exit 1
    fi
  done
  grep -q "$2" fail.log || { cat fail.log; echo "$1: no '$2' in what the build said" >&2; exit 1; }
  echo "$1: meson compile fails, and again at the next build"
}
meson setup build > setup.log || { cat setup.log; exit 1; }
check "first build"
old=$(hashed frontend/app.js)
printf '\200\n' >> frontend/app.js
check "after an edit of app.js"
if ./build/server | grep -qF "$old"; then echo "the old name $old is still in the table" >&2; exit 1; fi
cp frontend/app.js app.js.saved
echo 'syntax error' >> frontend/app.js
fails "a failing bundler" "app.js: syntax error"
cp frontend/app.css app.css.saved
: > frontend/app.js
: > frontend/app.css
fails "a bundler that writes nothing" "holds no file"
# Written anew, so that they are newer than the bundler's last run.
cat app.js.saved > frontend/app.js
cat app.css.saved > frontend/app.css
check "after the sources are mended"
