#!/bin/sh
# Stands in for a bundler such as Vite: writes src/ into --outDir under
# names hashed from their bytes, and leaves what was there before, as Vite
# does with an outDir outside its project. A line "bundle: fail" in app.js
# is an error, "bundle: nothing" a run that writes nothing and exits 0, and
# "bundle: empty" one that makes the folder and writes nothing in it.
set -eu
[ "$1" = --outDir ] && [ -n "$2" ] || { echo "bundle.sh: usage: bundle.sh --outDir DIR" >&2; exit 2; }
out=$2
if grep -q 'bundle: fail' src/app.js; then echo "bundle.sh: src/app.js: syntax error" >&2; exit 1; fi
grep -q 'bundle: nothing' src/app.js && exit 0
if grep -q 'bundle: empty' src/app.js; then mkdir -p "$out"; exit 0; fi
hash=$(sha256sum < src/app.js | cut -c1-8)
mkdir -p "$out/assets"
cp src/app.js "$out/assets/app.$hash.js"
cp src/logo.bin "$out/assets/logo.bin"
printf '<!doctype html>\n<script type="module" src="/assets/app.%s.js"></script>\n' "$hash" > "$out/index.html"
