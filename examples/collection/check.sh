#!/usr/bin/env bash
# Builds this example the way a user would and checks every file of site/
# against its entry (size, SHA-256, bytes), that names which must fail do,
# and that a file added to or removed from the directory is picked up by the
# next build, with each generator; then the same entries stored with
# COMPRESS gzip-only, read back through site_read.
#   examples/collection/check.sh --prefix DIR   hexarray installed in DIR
#   examples/collection/check.sh --source DIR   hexarray's source in the same build
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
case ${1-} in
  --prefix) how=(-Dhexarray_DIR="$(realpath "$2")/lib/cmake/hexarray") ;;
  --source) how=(-DHEXARRAY_SOURCE_DIR="$(realpath "$2")") ;;
  *) echo "usage: $0 (--prefix DIR | --source DIR)" >&2; exit 2 ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$here/." "$work/src"
site="$work/src/site"

# Every file of the tree but the hidden ones, by its path in the tree.
expected() { (cd "$site" && find . -type f ! -path '*/.*' | sed 's|^\./||' | LC_ALL=C sort); }

check() {
  local app=$1 what=$2 name got want count=0
  while IFS= read -r name; do
    got=$("$app" "$name" | head -n 1)
    want="$(wc -c < "$site/$name") $(sha256sum < "$site/$name" | cut -d' ' -f1)"
    [ "$got" = "$want" ] || { echo "$what: '$name' is '$got', the file '$want'" >&2; exit 1; }
    cmp <("$app" "$name" | tail -c +$((${#got} + 2))) "$site/$name" ||
      { echo "$what: '$name' does not hold the file's bytes" >&2; exit 1; }
    count=$((count + 1))
  done < <(expected)
  for name in "" /index.html ./index.html css//site.css css .htaccess missing.html; do
    if "$app" "$name" > /dev/null 2>&1; then echo "$what: '$name' was found" >&2; exit 1; fi
  done
  echo "$what: $count entries hold their files' bytes, sizes and hashes"
}

# The installed C++ view compiles with the prefix's include directory alone,
# in the first standard it takes and the one that gives it ranges.
if [ "$1" = --prefix ]; then
  printf '#include <hexarray/collection.hpp>\nstatic_assert(sizeof(hexarray_entry) > 0, "");\n' > "$work/view.cpp"
  for std in c++17 c++20; do
    "${CXX:-c++}" -std="$std" -Wall -Wextra -Werror -fsyntax-only -I"$(realpath "$2")/include" "$work/view.cpp" ||
      { echo "<hexarray/collection.hpp> does not compile from $2/include alone in $std" >&2; exit 1; }
  done
  echo "<hexarray/collection.hpp> compiles from $2/include alone in C++17 and C++20"
fi

for generator in Ninja "Unix Makefiles"; do
  build="$work/build-${generator// /-}"
  cmake -S "$work/src" -B "$build" -G "$generator" "${how[@]}" -DCMAKE_C_FLAGS="-Wall -Wextra -Werror" > /dev/null
  cmake --build "$build" > /dev/null
  check "$build/collection_example" "$generator, first build"
  printf 'new\n' > "$site/js/new.js"
  cmake --build "$build" > /dev/null
  check "$build/collection_example" "$generator, a file added"
  rm "$site/js/new.js"
  cmake --build "$build" > /dev/null
  check "$build/collection_example" "$generator, the file removed"
done

# Stored gzip'd alone where smaller, the entries come back whole through
# site_read: index.html shrinks, so its first line is in the program only gzip'd.
build="$work/build-gzip-only"
cmake -S "$work/src" -B "$build" -G Ninja "${how[@]}" -DCOLLECTION_COMPRESS=gzip-only -DCMAKE_C_FLAGS="-Wall -Wextra -Werror" > /dev/null
cmake --build "$build" > /dev/null
if LC_ALL=C grep -qaF '<link rel="stylesheet" href="css/site.css">' "$build/collection_example"; then
  echo "COMPRESS gzip-only: the program holds index.html's own bytes" >&2; exit 1
fi
check "$build/collection_example" "COMPRESS gzip-only"
