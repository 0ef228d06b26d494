#!/usr/bin/env bash
# The cross page's Cortex-M firmware in a clone of hexarray: libdeflate's
# decompressor built for the target from Debian's source, the firmware with
# its font stored gzip'd; run under qemu-arm where that can run a Cortex-M
# program, its output holding each file's bytes.
set -euo pipefail
for tool in arm-none-eabi-gcc apt-get; do
  command -v "$tool" > /dev/null ||
    { echo "skipped: no $tool on this machine (apt-get install gcc-arm-none-eabi libnewlib-arm-none-eabi)"; exit 77; }
done
git clone -q "$HEXARRAY_SOURCE" hexarray
# The page's apt-get source needs a deb-src line, which this machine may
# lack: a stand-in gives apt one for the machine's mirror, in a
# configuration of its own.
mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/*.sources 2> /dev/null | grep -m1 '/debian/\?$' || true)
mirror=${mirror:-$(awk '$1 == "deb" && $2 ~ /\/debian\/?$/ { print $2; exit }' /etc/apt/sources.list 2> /dev/null || true)}
mirror=${mirror:-http://deb.debian.org/debian}
apt_dir=$PWD/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts" bin
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
signed=""
[ -f "$keyring" ] && signed="[signed-by=$keyring] "
echo "deb-src $signed$mirror $(. /etc/os-release && echo "$VERSION_CODENAME") main" > "$apt_dir/sources.list"
real_apt=$(command -v apt-get)
cat > bin/apt-get <<STUB
#!/bin/sh
set -e
o="-q -o Dir::Etc::sourcelist=$apt_dir/sources.list -o Dir::Etc::sourceparts=$apt_dir/parts"
o="\$o -o Dir::State::Lists=$apt_dir/lists -o Dir::Cache=$apt_dir/cache -o APT::Sandbox::User=$(id -un)"
$real_apt \$o update > /dev/null
exec $real_apt \$o "\$@"
STUB
chmod +x bin/apt-get
(cd hexarray && PATH=$PWD/../bin:$PATH bash ../build.sh > ../build.log 2>&1) || { cat build.log >&2; exit 1; }
elf=hexarray/build-cortex-m/firmware.elf
[ -s "$elf" ] || { echo "no $elf" >&2; exit 1; }
command -v qemu-arm > /dev/null || { echo "skipped: built $elf, but no qemu-arm to run it (apt-get install qemu-user)"; exit 77; }
printf 'int main(void) { return 0; }\n' > probe.c
arm-none-eabi-gcc -mcpu=cortex-m4 -mthumb --specs=rdimon.specs probe.c -o probe.elf
{ qemu-arm -cpu cortex-m4 -B 0x10000000 probe.elf; } > /dev/null 2>&1 ||
  { echo "skipped: built $elf, but $(qemu-arm --version | head -n 1) cannot run a Cortex-M program (Debian 13's QEMU 10 can)"; exit 77; }
(cd hexarray && bash ../run.sh)
font=hexarray/examples/cortex-m/assets/font8x16.bin
banner=hexarray/examples/cortex-m/assets/banner.txt
out=hexarray/firmware.out
grep -qx "font8x16.bin: gzip, [0-9]* bytes in flash, $(wc -c < "$font") in RAM" "$out" ||
  { echo "the firmware did not read the font as stored gzip'd:" >&2; head -n 3 "$out" >&2; exit 1; }
{ echo "font8x16.bin:"; od -An -tx1 -v "$font" | sed 's/^ //; s/ *$//'; echo "banner.txt:"; cat "$banner"; } > want.txt
sed -n '4,$p' "$out" | cmp - want.txt || { sed -n '4,$p' "$out" | diff - want.txt | head -n 20 >&2; exit 1; }
echo "the firmware read the font, stored gzip'd, into RAM, $(wc -c < "$font") bytes as in the file, under qemu-arm"
