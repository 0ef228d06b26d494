#!/usr/bin/env bash
# The cross page's aarch64 build of a project with the installed hexarray: an AArch64 program that, under qemu-aarch64, writes logo.png's bytes.
set -euo pipefail
for tool in aarch64-linux-gnu-gcc qemu-aarch64; do
  command -v "$tool" > /dev/null || { echo "skipped: no $tool on this machine (apt-get install g++-aarch64-linux-gnu qemu-user)"; exit 77; }
done
# The two paths the page asks the reader to set: hexarray's source and prefix under test.
sed -i -e "s|^hexarray_source=[^ ]*|hexarray_source=$HEXARRAY_SOURCE|" -e "s|^hexarray_prefix=[^ ]*|hexarray_prefix=$HEXARRAY_PREFIX|" build.sh
bash build.sh > /dev/null
# e_machine of the ELF header, 183 (0xb7) for AArch64, little-endian.
[ "$(od -An -tx1 -j18 -N2 build-aarch64/app | tr -d ' ')" = b700 ] || { echo "build-aarch64/app is no AArch64 program" >&2; exit 1; }
cmp logo.out assets/logo.png || { diff <(od -An -tx1 -v assets/logo.png) <(od -An -tx1 -v logo.out) >&2; exit 1; }
echo "the AArch64 program writes logo.png's $(wc -c < assets/logo.png) bytes under qemu-aarch64"
