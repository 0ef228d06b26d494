#!/usr/bin/env bash
# Builds the Cortex-M4 example as a firmware user would, with hexarray in
# the same build and its font stored gzip'd, twice: with libdeflate's gzip
# decompressor for the target built from its Debian source package and
# installed into a prefix of its own, which the collection's find takes,
# and with it built in the same build. Where qemu-arm can run a Cortex-M program
# (Debian 13's QEMU 10, not Debian 12's 7.2), it runs each with
# semihosting and checks that the RAM held each file's bytes; elsewhere it
# checks each ELF alone: the font's bytes are not in it, and the gzip'd bytes
# in it inflate to them.
#   examples/cortex-m/check.sh [--libdeflate-source DIR]
# Without DIR, `apt-get source` fetches libdeflate with a deb-src line for
# this machine's mirror, in an apt configuration of its own.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
libdeflate=""
while (($#)); do
  case $1 in
    --libdeflate-source) libdeflate=$(cd "$2" && pwd); shift 2 ;;
    *) echo "usage: $0 [--libdeflate-source DIR]" >&2; exit 2 ;;
  esac
done
for tool in arm-none-eabi-gcc arm-none-eabi-objcopy arm-none-eabi-nm arm-none-eabi-size; do
  command -v "$tool" > /dev/null ||
    { echo "skipped: no $tool on this machine (apt-get install gcc-arm-none-eabi libnewlib-arm-none-eabi)"; exit 0; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ -z "$libdeflate" ]; then
  command -v apt-get > /dev/null || { echo "skipped: no apt-get to fetch libdeflate's source; give --libdeflate-source"; exit 0; }
  # The mirror and release this machine installs from, as deb-src.
  mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/*.sources 2> /dev/null | grep -m1 '/debian/\?$' || true)
  mirror=${mirror:-$(awk '$1 == "deb" && $2 ~ /\/debian\/?$/ { print $2; exit }' /etc/apt/sources.list 2> /dev/null || true)}
  mirror=${mirror:-http://deb.debian.org/debian}
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:?}")
  apt_dir=$work/apt
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts" "$work/src"
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  signed=""
  [ -f "$keyring" ] && signed="[signed-by=$keyring] "
  echo "deb-src $signed$mirror $suite main" > "$apt_dir/sources.list"
  apt=(apt-get -q -o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o "Dir::Etc::sourceparts=$apt_dir/parts"
       -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User="$(id -un)")
  if ! { "${apt[@]}" update && (cd "$work/src" && "${apt[@]}" source --download-only libdeflate); } > "$work/apt.log" 2>&1; then
    cat "$work/apt.log" >&2
    echo "apt-get could not fetch libdeflate's source from $mirror $suite" >&2
    exit 1
  fi
  libdeflate=$work/libdeflate
  mkdir "$libdeflate"
  tar -xzf "$(ls "$work"/src/libdeflate_*.orig.tar.gz)" -C "$libdeflate" --strip-components=1
  echo "libdeflate's source: $(basename "$(ls "$work"/src/libdeflate_*.dsc)") from $mirror $suite"
fi

# A step's output only where it fails: Ninja writes the compiler's errors
# to its standard output.
quiet() { "$@" > "$work/step.log" 2>&1 || { cat "$work/step.log" >&2; echo "failed: $*" >&2; exit 1; }; }
toolchain=$root/cmake/toolchains/arm-none-eabi.cmake
quiet cmake -S "$here/libdeflate" -B "$work/build-libdeflate" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DLIBDEFLATE_SOURCE_DIR="$libdeflate" -DCMAKE_BUILD_TYPE=MinSizeRel
quiet cmake --build "$work/build-libdeflate"
quiet cmake --install "$work/build-libdeflate" --prefix "$work/cortex-m4"
quiet cmake -S "$here" -B "$work/build-found" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_FIND_ROOT_PATH="$work/cortex-m4" -DCMAKE_BUILD_TYPE=MinSizeRel
quiet cmake --build "$work/build-found"
quiet cmake -S "$here" -B "$work/build-same" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DLIBDEFLATE_SOURCE_DIR="$libdeflate" -DCMAKE_BUILD_TYPE=MinSizeRel
quiet cmake --build "$work/build-same"

font=$here/assets/font8x16.bin
banner=$here/assets/banner.txt
# Bytes as "3c 66 ...", sixteen to a line, as the program prints them.
hex_lines() { od -An -tx1 -v "$1" | sed 's/^ //; s/ *$//'; }

# The program's first page is at address 0, which the host does not let
# qemu-arm map unless the guest's addresses start elsewhere in its own.
qemu=(qemu-arm -cpu cortex-m4 -B 0x10000000)
# qemu-arm runs a Cortex-M program where a bare one runs; QEMU 7's
# user mode aborts on loading any.
runs=0
if command -v qemu-arm > /dev/null; then
  printf 'int main(void) { return 0; }\n' > "$work/probe.c"
  arm-none-eabi-gcc -mcpu=cortex-m4 -mthumb --specs=rdimon.specs "$work/probe.c" -o "$work/probe.elf"
  if { "${qemu[@]}" "$work/probe.elf"; } > /dev/null 2>&1; then
    runs=1
  else
    echo "not run: this qemu-arm ($(qemu-arm --version | head -n 1)) cannot run a Cortex-M program; the ELF alone is checked"
  fi
else
  echo "not run: no qemu-arm (apt-get install qemu-user); the ELF alone is checked"
fi

# The firmware's output: how each file is stored, then its bytes as the RAM held them.
check_run() {
  local elf=$1 out=$work/out.txt
  timeout 120 "${qemu[@]}" "$elf" > "$out" || { echo "$elf failed ($?):" >&2; cat "$out" >&2; exit 1; }
  case $(sed -n 1p "$out") in
    "font8x16.bin: gzip, "*" bytes in flash, $(wc -c < "$font") in RAM") ;;
    *) echo "$elf did not read the font as stored gzip'd:" >&2; head -n 3 "$out" >&2; exit 1 ;;
  esac
  [ "$(sed -n 2p "$out")" = "banner.txt: stored, $(wc -c < "$banner") bytes" ] ||
    { echo "$elf did not read the banner as stored as it is:" >&2; head -n 3 "$out" >&2; exit 1; }
  { echo "font8x16.bin:"; hex_lines "$font"; echo "banner.txt:"; cat "$banner"; } > "$work/want.txt"
  if ! sed -n '4,$p' "$out" | cmp -s - "$work/want.txt"; then
    echo "the RAM of $elf did not hold the files' bytes:" >&2
    sed -n '4,$p' "$out" | diff - "$work/want.txt" | head -n 20 >&2
    exit 1
  fi
  echo "  ${qemu[*]}: $(sed -n 1p "$out"), each RAM byte the file's; $(sed -n 2p "$out"); $(sed -n 3p "$out")"
}

# The image: libdeflate's inflating function, no copy of the font's bytes,
# and gzip'd bytes that inflate to them.
check_image() {
  local elf=$1 image=$work/image.bin found=0 offset
  arm-none-eabi-nm --defined-only "$elf" | grep -q ' T libdeflate_gzip_decompress$' ||
    { echo "$elf has no libdeflate_gzip_decompress" >&2; exit 1; }
  arm-none-eabi-objcopy -O binary "$elf" "$image"
  case " $(od -An -tx1 -v "$image" | tr -s ' \n' '  ') " in
    *" $(od -An -tx1 -v "$font" | tr -s ' \n' '  ' | sed 's/^ //; s/ $//') "*)
      echo "$elf holds the font's bytes as they are in the file: it is not stored compressed" >&2; exit 1 ;;
  esac
  # Each gzip member's start (1f 8b 08) in the image, inflated until one
  # gives the font.
  for offset in $(od -An -tx1 -v -w1 "$image" | tr -d ' ' | awk '
      { b[NR] = $1 } END { for (i = 1; i + 2 <= NR; i++) if (b[i] == "1f" && b[i+1] == "8b" && b[i+2] == "08") print i }'); do
    # gzip stops at the member's end, the 0 after it being no member, and
    # says so by its status.
    if { tail -c "+$offset" "$image" | gzip -dcq 2> /dev/null || true; } | cmp -s - "$font"; then
      found=1
      break
    fi
  done
  ((found)) || { echo "no gzip'd bytes in $elf inflate to the font" >&2; exit 1; }
  echo "  the ELF holds the font gzip'd, which inflates to the file's $(wc -c < "$font") bytes, and libdeflate to read it"
}

for way in found same; do
  elf=$work/build-$way/firmware.elf
  case $way in
    found) echo "libdeflate installed into a prefix that CMAKE_FIND_ROOT_PATH names:" ;;
    same) echo "libdeflate built in the same build (hexarray::libdeflate, an ALIAS):" ;;
  esac
  # Flash is text and data, RAM data and bss; the stack and the
  # semihosting C library's heap come on top.
  arm-none-eabi-size "$elf" | awk 'NR == 2 { printf "  firmware.elf: %d bytes of flash, %d of RAM\n", $1 + $2, $2 + $3 }'
  if ((runs)); then
    check_run "$elf"
  else
    check_image "$elf"
  fi
done
