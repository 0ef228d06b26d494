#!/usr/bin/env bash
# FetchContent of the repository the page names, as written, redirected to a clone of hexarray: every GIT_TAG it names exists there, and the program writes logo.png's bytes, before and after a change.
set -euo pipefail
# The program's bytes against the file's, with od's listing of both where they differ.
same() {
  ./build/app > got.bin
  cmp got.bin "$1" || { diff <(od -An -tx1 -v "$1") <(od -An -tx1 -v got.bin) >&2; exit 1; }
}

# The page's URL stands for hexarray's repository; git's own configuration,
# in a file of this project's, sends it to the clone under test.
url=$(sed -n 's/^ *GIT_REPOSITORY *\([^ )]*\).*/\1/p' CMakeLists.txt)
[ -n "$url" ] || { echo "CMakeLists.txt names no GIT_REPOSITORY" >&2; exit 1; }
# Every git version reads it from HOME, and 2.32 on from GIT_CONFIG_GLOBAL.
mkdir -p home
git config --file home/.gitconfig "url.$HEXARRAY_SOURCE.insteadOf" "$url"
export HOME=$PWD/home GIT_CONFIG_GLOBAL=$PWD/home/.gitconfig GIT_CONFIG_NOSYSTEM=1
# A tag the repository does not have fails only when a user fetches it.
refs=$(sed -n 's/^ *GIT_TAG *\([^ )]*\).*/\1/p' CMakeLists.txt)
[ -n "$refs" ] || { echo "CMakeLists.txt names no GIT_TAG" >&2; exit 1; }
for ref in $refs; do
  git -C "$HEXARRAY_SOURCE" rev-parse -q --verify "$ref^{commit}" > /dev/null ||
    { echo "GIT_TAG $ref: hexarray's repository has no such ref" >&2; exit 1; }
done

cmake -S . -B build -G Ninja > /dev/null
cmake --build build > /dev/null
same assets/logo.png
# A file that changes, and grows past a line of sixteen, must reach the program at the next build.
printf '\377\000 and seventeen more\n' >> assets/logo.png
cmake --build build > /dev/null
same assets/logo.png
echo "logo.png: $(wc -c < assets/logo.png) bytes, before and after a change"

