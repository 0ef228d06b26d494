#!/usr/bin/env bash
# The CMake page's bundler step with npm and a bundler that keeps old files: the table is the bundler's output after every edit, and a bundler that fails, writes nothing or leaves an empty folder fails the build.
set -euo pipefail
command -v npm > /dev/null || { echo "skipped: no npm on this machine (apt-get install npm)"; exit 77; }
export npm_config_update_notifier=false
cmake -S . -B build -G Ninja -DCMAKE_PREFIX_PATH="$HEXARRAY_PREFIX" > /dev/null
# The table, name and size of each entry, against the bundler's folder as find and wc see it.
same() {
  cmake --build build > /dev/null
  ./build/server > table
  (cd build/dist && find . -type f | sed 's|^\./||' | LC_ALL=C sort | while IFS= read -r f; do echo "$f $(wc -c < "$f")"; done) > files
  diff files table >&2 || { echo "$1: the table is not the bundler's output" >&2; exit 1; }
  while read -r name _; do
    ./build/server "$name" | cmp - "build/dist/$name"
  done < table
}
same "first build"
old=$(grep -o 'assets/app\.[0-9a-f]*\.js' table)
printf 'export const more = 1;\n' >> ui/src/app.js
same "after an edit"
new=$(grep -o 'assets/app\.[0-9a-f]*\.js' table)
[ "$old" != "$new" ] || { echo "the edit gave no new hashed name" >&2; exit 1; }
! grep -qF "$old" table || { echo "$old, the name before the edit, is still in the table" >&2; exit 1; }
good=$(cat ui/src/app.js)
for how in fail nothing empty; do
  printf '%s\n// bundle: %s\n' "$good" "$how" > ui/src/app.js
  if cmake --build build > build.log 2>&1; then
    echo "a bundler that gave '$how' left the build passing" >&2; exit 1
  fi
  printf '%s\n' "$good" > ui/src/app.js
  same "after the bundler of '$how' was mended"
done
echo "table = the bundler's $(wc -l < table) files after an edit; a failing bundler and one that writes nothing fail the build"
