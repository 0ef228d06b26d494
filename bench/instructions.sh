#!/usr/bin/env bash
# Deterministic counts: instructions per input byte for every kernel each
# build has, on x86-64 under cachegrind and on aarch64 under qemu-aarch64
# (one trace line per instruction), with xxd -i next to them, and each
# build's start-up: the instructions of a run on an empty file, and the
# median time of many such runs side by side.
#
#   bench/instructions.sh [--quick] [--out DIR] [--xxd-aarch64 PATH]
#
# A figure per byte is a whole run on random bytes to /dev/null, less a run
# on an empty file, over the number of bytes. The tool reads no environment,
# so a kernel is picked by building: the default build runs the best kernel
# the counting CPU has, -DHEXARRAY_X86_KERNELS=OFF the portable one, and
# bench/kernel_loop.cpp runs any kernel of a build by name. The builds go to
# build-instructions/. Without --xxd-aarch64, an aarch64 xxd is taken from
# Debian's arm64 package through apt-get with a private package list, which
# leaves the machine's own apt state alone. --quick counts small files once,
# which only proves the script still works; it fetches nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

out=bench/results
quick=0
xxd_aarch64=""
while (($#)); do
  case "$1" in
    --quick) quick=1 ;;
    --out) out=$2; shift ;;
    --xxd-aarch64) xxd_aarch64=$(realpath "$2"); shift ;;
    *) echo "usage: $0 [--quick] [--out DIR] [--xxd-aarch64 PATH]" >&2; exit 2 ;;
  esac
  shift
done
for tool in cmake ninja valgrind qemu-aarch64 aarch64-linux-gnu-g++ hyperfine xxd; do
  command -v "$tool" > /dev/null || { echo "$0: needs $tool" >&2; exit 1; }
done

# Input sizes in KiB: the emulator writes a trace line per instruction, so
# aarch64 and the per-byte peer get smaller files; the counts are linear.
if ((quick)); then
  x86_kib=256; x86_peer_kib=16; arm_kib=64; arm_peer_kib=4; startup_runs=50
else
  x86_kib=16384; x86_peer_kib=1024; arm_kib=1024; arm_peer_kib=16; startup_runs=1000
fi

builds=build-instructions
sysroot=/usr/aarch64-linux-gnu
mkdir -p "$out" "$builds"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: > "$work/empty"
for kib in $x86_kib $x86_peer_kib $arm_kib $arm_peer_kib; do
  [ -f "$work/$kib.bin" ] || head -c "$((kib << 10))" /dev/urandom > "$work/$kib.bin"
done

# build NAME CMAKE-ARGS...: the tool and kernel_loop, in $builds/NAME. The
# loop is compiled with the build's own compiler against its core library,
# so it has exactly the kernel table the tool has, also in a cross build.
build() {
  local dir=$builds/$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DHEXARRAY_INSTALL=OFF "$@" > /dev/null
  cmake --build "$dir" -j 4 --target hexarray hexarray_core > /dev/null
  local cxx
  cxx=$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$dir"/CMakeFiles/*/CMakeCXXCompiler.cmake)
  "$cxx" -std=c++20 -O2 -fno-exceptions -fno-rtti -Isrc bench/kernel_loop.cpp "$dir/libhexarray_core.a" \
    -o "$dir/kernel_loop"
}

# User-space instructions of one whole run, its output thrown away.
count_x86() {
  valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file=/dev/null "$@" 2>&1 > /dev/null |
    awk '/ I +refs:/ { gsub(/,/, "", $NF); print $NF }'
}
count_aarch64() {
  qemu-aarch64 -L "$sysroot" -singlestep -d nochain,exec -D /dev/fd/3 "$@" 3>&1 > /dev/null | wc -l
}
# What the counting CPU runs: each kernel of the build, yes or no.
kernels_x86() { valgrind -q --tool=none "$1/kernel_loop"; }
kernels_aarch64() { qemu-aarch64 -L "$sysroot" "$1/kernel_loop"; }

# per_byte ARCH KIB COMMAND...: instructions per input byte of COMMAND FILE.
per_byte() {
  local arch=$1 kib=$2
  shift 2
  local full empty
  full=$("count_$arch" "$@" "$work/$kib.bin")
  empty=$("count_$arch" "$@" "$work/empty")
  awk -v f="$full" -v e="$empty" -v n="$((kib << 10))" 'BEGIN { printf "%.2f", (f - e) / n }'
}
size() { if (($1 >= 1024)); then echo "$(($1 >> 10)) MiB"; else echo "$1 KiB"; fi; }

# The tool picks the last kernel its CPU supports (the table lists the fastest last).
tool_kernel() { awk '$2 == "yes" { k = $1 } END { print k }' <<< "$1"; }

rows=()
# measure ARCH COUNTER DEFAULT-BUILD [TOOL-BUILD LABEL]...: the rows of one architecture.
measure() {
  local arch=$1 counter=$2 default=$3 kib=$arm_kib machine=aarch64
  shift 3
  if [ "$arch" = x86 ]; then kib=$x86_kib; machine=x86-64; fi
  while (($#)); do
    local dir=$builds/$1 label=$2 list
    shift 2
    list=$("kernels_$arch" "$dir")
    rows+=("| $machine | $counter | hexarray, $label | $(tool_kernel "$list") | $(size "$kib") | $(per_byte "$arch" "$kib" "$dir/hexarray") |")
  done
  local name supported
  while read -r name supported; do
    if [ "$supported" = yes ]; then
      rows+=("| $machine | $counter | kernel_loop $name | $name | $(size "$kib") | $(per_byte "$arch" "$kib" "$builds/$default/kernel_loop" "$name") |")
    elif [ "$arch" = x86 ]; then
      rows+=("| $machine | $counter | kernel_loop $name | $name | | not countable: not on the CPU valgrind offers, which never has AVX-512 |")
    else
      rows+=("| $machine | $counter | kernel_loop $name | $name | | not countable: the emulated CPU lacks it |")
    fi
  done <<< "$("kernels_$arch" "$builds/$default")"
}

# Debian's arm64 xxd, unpacked into the build tree; prints its path, or nothing.
fetch_xxd_aarch64() {
  local apt=$PWD/$builds/apt-arm64
  local opts=(-q -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o APT::Architecture=arm64
    -o APT::Architectures::=arm64 -o APT::Sandbox::User=root)
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/deb"
  if [ ! -x "$apt/root/usr/bin/xxd" ]; then
    { apt-get "${opts[@]}" update && (cd "$apt/deb" && apt-get "${opts[@]}" download xxd:arm64) &&
      dpkg-deb -x "$apt"/deb/xxd_*_arm64.deb "$apt/root"; } > /dev/null 2>&1 || return 0
  fi
  echo "$apt/root/usr/bin/xxd"
}

build x86
build x86-portable -DHEXARRAY_X86_KERNELS=OFF
build x86-static -DHEXARRAY_STATIC=ON
build aarch64 -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/aarch64-linux-gnu.cmake"

measure x86 cachegrind x86 x86 "default build" x86-portable "\`-DHEXARRAY_X86_KERNELS=OFF\`" \
  x86-static "\`-DHEXARRAY_STATIC=ON\`"
rows+=("| x86-64 | cachegrind | xxd -i | | $(size "$x86_peer_kib") | $(per_byte x86 "$x86_peer_kib" xxd -i) |")
measure aarch64 "qemu -singlestep" aarch64 aarch64 "default build"
if [ -z "$xxd_aarch64" ] && ((!quick)); then xxd_aarch64=$(fetch_xxd_aarch64); fi
if [ -n "$xxd_aarch64" ]; then
  rows+=("| aarch64 | qemu -singlestep | xxd -i (Debian arm64) | | $(size "$arm_peer_kib") | $(per_byte aarch64 "$arm_peer_kib" "$xxd_aarch64" -i) |")
else
  rows+=("| aarch64 | qemu -singlestep | xxd -i | | | not counted: no aarch64 xxd (--xxd-aarch64 PATH) |")
fi

# Start-up: instructions of a run on an empty file, and the median time of
# many runs of each build side by side, cat of the same file for scale.
startup_rows=()
hyperfine -N --warmup 50 --runs "$startup_runs" --style none --output=null --export-csv "$work/startup.csv" \
  "$builds/x86/hexarray $work/empty" "$builds/x86-static/hexarray $work/empty" "cat $work/empty" > /dev/null 2>&1
median() { awk -F, -v p="$1" 'index($1, p) == 1 { print $4 }' "$work/startup.csv"; }
dynamic_s=$(median "$builds/x86/")
for b in x86:dynamic x86-static:static; do
  dir=$builds/${b%%:*}
  bytes=$(stat -c %s "$dir/hexarray")
  strip -o "$work/stripped" "$dir/hexarray"
  s=$(median "$dir/")
  startup_rows+=("$(awk -v b="${b#*:}" -v i="$(count_x86 "$dir/hexarray" "$work/empty")" -v s="$s" -v d="$dynamic_s" \
    -v z="$bytes" -v t="$(stat -c %s "$work/stripped")" \
    'BEGIN { printf "| x86-64, %s | %d | %.3f ms | %.2f× | %.1f KB (%.1f KB stripped) |", b, i, s * 1000, s / d, z / 1000, t / 1000 }')")
done
startup_rows+=("$(awk -v i="$(count_x86 cat "$work/empty")" -v s="$(median cat)" -v d="$dynamic_s" \
  'BEGIN { printf "| x86-64, cat (for scale) | %d | %.3f ms | %.2f× | |", i, s * 1000, s / d }')")
startup_rows+=("| aarch64, dynamic | $(count_aarch64 "$builds/aarch64/hexarray" "$work/empty") | | | $(awk -v z="$(stat -c %s "$builds/aarch64/hexarray")" 'BEGIN { printf "%.1f KB", z / 1000 }') |")

cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')
{
  echo "Machine: $cpu; $(valgrind --version), $(qemu-aarch64 --version | head -n 1 | sed 's/ (.*//')," \
    "g++ $(g++ -dumpfullversion)."
  echo
  echo "| machine | counted with | program | kernel | input | instructions per byte |"
  echo "|---|---|---|---|---|---|"
  printf '%s\n' "${rows[@]}"
  echo
  echo "| build | start-up instructions | median of $startup_runs runs | / dynamic | binary |"
  echo "|---|---|---|---|---|"
  printf '%s\n' "${startup_rows[@]}"
} | tee "$out/instructions.md"
echo
echo "Wrote $out/instructions.md."
