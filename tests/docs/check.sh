#!/usr/bin/env bash
# Builds every snippet of README.md and docs/*.md against this checkout:
# hexarray installed from a build tree into a prefix of its own, and a
# clone of the checkout as the source that add_subdirectory() and
# FetchContent take.
#   tests/docs/check.sh [BUILD_DIR [PROJECT ...]]    BUILD_DIR is build/ by default
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:-$top/build}")
(($#)) && shift
[ -x "$build/hexarray" ] || { echo "$0: $build holds no hexarray; build it first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" > /dev/null
# The pages name hexarray's main branch, which is the commit under test
# once it is merged: the clone's main is the checkout's HEAD, whichever
# branch or detached commit that is.
git clone -q "$top" "$work/source"
git -C "$work/source" checkout -q -B main
if [ -n "$(git -C "$top" status --porcelain --untracked-files=no)" ]; then
  echo "note: add_subdirectory() and FetchContent take the last commit; what is not committed is not in the clone" >&2
fi

python3 "$top/tests/docs/run_snippets.py" --list
python3 "$top/tests/docs/run_snippets.py" --prefix "$work/prefix" --source "$work/source" --build "$build" "$@"
