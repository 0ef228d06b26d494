#!/usr/bin/env bash
# Builds the page's wrap, meson.build and main.c with hexarray cloned as the wrap says: its revision must be a branch, tag or commit that $HEXARRAY_SOURCE has, and its URL, taken as written, is sent there by git's url.insteadOf; then checks the program's bytes against the files with od.
set -euo pipefail
wrap=subprojects/hexarray.wrap
field() { sed -n "s/^$1 *= *//p" "$wrap"; }
url=$(field url) revision=$(field revision)
source="file://$HEXARRAY_SOURCE"
# A branch or a tag, as git clone --branch takes it, or a commit, which Meson fetches.
if ! git ls-remote --exit-code "$source" "refs/heads/$revision" "refs/tags/$revision" > /dev/null &&
   ! git -C "$HEXARRAY_SOURCE" cat-file -e "$revision^{commit}" 2> /dev/null; then
  echo "the wrap's 'revision = $revision' is no branch, tag or commit of $HEXARRAY_SOURCE" >&2; exit 1
fi
# A git configuration of this check's own, read by every git version (HOME) and by 2.32 on (GIT_CONFIG_GLOBAL).
mkdir -p home
git config --file home/.gitconfig "url.$source.insteadOf" "$url"
export HOME=$PWD/home GIT_CONFIG_GLOBAL=$PWD/home/.gitconfig GIT_CONFIG_NOSYSTEM=1
meson setup build --force-fallback-for=hexarray > setup.log || { cat setup.log; exit 1; }
[ -d subprojects/hexarray/.git ] || { cat setup.log; echo "the wrap was not cloned" >&2; exit 1; }
meson compile -C build > compile.log || { cat compile.log; exit 1; }
./build/app > out.bin
got=$(od -An -tx1 -v out.bin)
want=$(cat assets/logo.png assets/8x8.bin | od -An -tx1 -v)
[ "$got" = "$want" ] || { printf 'the program wrote\n%s\nthe files hold\n%s\n' "$got" "$want" >&2; exit 1; }
echo "wrap 'revision = $revision' cloned and built; $(wc -c < out.bin) bytes embedded"
