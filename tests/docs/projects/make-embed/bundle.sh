#!/bin/sh
# Stands in for a bundler: writes dist/ from ui/, the script under a name
# that holds a hash of its bytes, as bundlers name what browsers may cache
# for good, and index.html naming it.
set -eu
hash=$(sha256sum < ui/app.js | cut -c1-8)
mkdir -p dist/assets
cp ui/app.js "dist/assets/app.$hash.js"
sed "s|\"app.js\"|\"assets/app.$hash.js\"|" ui/index.html > dist/index.html
