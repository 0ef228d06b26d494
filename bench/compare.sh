#!/usr/bin/env bash
# Whole-process comparisons of hexarray with its peers and with the cost of
# just moving the bytes, side by side on files in the page cache.
#
#   bench/compare.sh [--quick] [--build DIR] [--out DIR]
#
# Prints a Markdown table of medians and ratios and draws throughput against
# file size into OUT/throughput.png. --quick runs one small file a few
# times, which only proves the script still works.
set -euo pipefail

build=build
out=bench/results
quick=0
while (($#)); do
  case "$1" in
    --quick) quick=1 ;;
    --build) build=$2; shift ;;
    --out) out=$2; shift ;;
    *) echo "usage: $0 [--quick] [--build DIR] [--out DIR]" >&2; exit 2 ;;
  esac
  shift
done

hexarray=$(realpath "$build/hexarray")
baseline=$(realpath "$build/bench/hexarray_stdio_baseline")
for tool in hyperfine gnuplot xxd od /usr/bin/time; do
  command -v "$tool" > /dev/null || { echo "$0: needs $tool" >&2; exit 1; }
done

if ((quick)); then
  sizes=(1); runs=3; slow_runs=2; startup_runs=20; ratio_big=1; ratio_mid=1
else
  sizes=(1 4 16 64 256); runs=15; slow_runs=3; startup_runs=300; ratio_big=256; ratio_mid=64
fi
slow_max=64  # the per-byte tools take seconds a run past this

mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for s in "${sizes[@]}" 16; do
  [ -f "$work/$s.bin" ] && continue
  head -c "$((s << 20))" /dev/urandom > "$work/$s.bin"
  "$hexarray" "$work/$s.bin" > "$work/$s.txt"  # the finished text, for the pipe floor
done
printf 'twenty bytes of text' > "$work/20.bin"

results="$out/results.csv"
echo "size_mib,case,command,median_s" > "$results"

# run CASE SIZE RUNS SHELL COMMAND...: one hyperfine run, medians appended to results.
run() {
  local case=$1 size=$2 n=$3 shell=$4
  shift 4
  local csv="$work/run.csv"
  local opts=(--warmup 2 --runs "$n" --export-csv "$csv" --style none --output=null)
  if [ "$shell" = none ]; then opts+=(-N); else opts+=(--shell bash); fi
  hyperfine "${opts[@]}" "$@" > /dev/null
  tail -n +2 "$csv" | while IFS=, read -r command _mean _sd median _rest; do
    echo "$size,$case,$command,$median" >> "$results"
  done
}

for s in "${sizes[@]}"; do
  f="$work/$s.bin"
  cat "$f" "$work/$s.txt" > /dev/null
  run null "$s" "$runs" none "$hexarray $f" "cat $f"
  if ((s <= slow_max)); then
    run null "$s" "$slow_runs" none "$baseline $f" "xxd -i $f" "od -An -tx1 -v $f"
  fi
  run pipe "$s" "$runs" bash "$hexarray $f | wc -c" "cat $work/$s.txt | wc -c"
done
run startup 0 "$startup_runs" none "$hexarray $work/20.bin" "cat $work/20.bin"

# Peak resident memory in KiB, the median of five runs.
peak_rss() {
  for _ in 1 2 3 4 5; do /usr/bin/time -f %M "$hexarray" "$1" 2>&1 > /dev/null; done | sort -n | sed -n 3p
}
# Minor page faults of one run, the median of five: the pages a small file
# makes the tool touch, against cat's.
faults() {
  for _ in 1 2 3 4 5; do /usr/bin/time -f %R "$@" 2>&1 > /dev/null; done | sort -n | sed -n 3p
}
faults_hexarray=$(faults "$hexarray" "$work/1.bin")
faults_cat=$(faults cat "$work/1.bin")
rss_small=$(peak_rss "$work/16.bin")
rss_big=$(peak_rss "$work/${sizes[-1]}.bin")

# median CASE SIZE PREFIX: the median of the command in that case that starts with PREFIX.
median() {
  awk -F, -v c="$1" -v s="$2" -v p="$3" '$2 == c && $1 == s && index($3, p) == 1 { print $4; exit }' "$results"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')
{
  flags=$(grep -m1 '^flags' /proc/cpuinfo | tr ' ' '\n' | grep -E '^(avx2|avx512vbmi)$' | tr '\n' ' ' | sed 's/ $//')
  echo "Machine: $cpu, $(nproc) cores, $(uname -sr); SIMD: ${flags:-none}."
  echo
  echo "| input | command | median | input MB/s |"
  echo "|---|---|---|---|"
  tail -n +2 "$results" | while IFS=, read -r size case command median_s; do
    [ "$case" = startup ] && continue
    label=${command//$work\//}
    label=${label//$hexarray/hexarray}
    label=${label//$baseline/per-byte baseline}
    [ "$case" = null ] && label="$label > /dev/null"
    awk -v s="$size" -v l="$label" -v m="$median_s" \
      'BEGIN { printf "| %d MiB | `%s` | %.1f ms | %.0f |\n", s, l, m * 1000, s * 1048576 / m / 1e6 }'
  done
  echo
  echo "| target | measured | must | goal |"
  echo "|---|---|---|---|"
  echo "| $ratio_big MiB to /dev/null, hexarray / cat | $(ratio "$(median null "$ratio_big" "$hexarray")" "$(median null "$ratio_big" cat)")× | ≤ 2.5× | ≤ 1.6× |"
  echo "| $ratio_mid MiB to /dev/null, per-byte baseline / hexarray | $(ratio "$(median null "$ratio_mid" "$baseline")" "$(median null "$ratio_mid" "$hexarray")")× | ≥ 150× | ≥ 300× |"
  echo "| $ratio_mid MiB to /dev/null, xxd -i / hexarray | $(ratio "$(median null "$ratio_mid" xxd)" "$(median null "$ratio_mid" "$hexarray")")× | ≥ 150× | ≥ 300× |"
  echo "| $ratio_mid MiB through a pipe into wc -c, hexarray / cat of the text | $(ratio "$(median pipe "$ratio_mid" "$hexarray")" "$(median pipe "$ratio_mid" cat)")× | ≤ 1.15× | ≤ 1.0× |"
  echo "| 1 MiB to /dev/null, minor page faults, hexarray − cat | $((faults_hexarray - faults_cat)) | ≤ 64 | |"
  echo "| peak RSS, ${sizes[-1]} MiB input | $rss_big KiB | ≤ 4096 KiB | |"
  echo "| peak RSS growth from 16 MiB | $((rss_big - rss_small)) KiB | ≤ 64 KiB | |"
  echo "| $startup_runs runs on a 20-byte file, hexarray / cat | $(ratio "$(median startup 0 "$hexarray")" "$(median startup 0 cat)")× | ≤ 1.10× | ≤ 1.0× |"
} | tee "$out/results.md"

# Throughput against file size, to /dev/null, one data file a command.
awk -F, -v dir="$work" 'NR > 1 && $2 == "null" {
  t = $3; sub(/ .*/, "", t); n = split(t, parts, "/"); t = parts[n]
  printf "%s %.3f\n", $1, $1 * 1048576 / $4 / 1e6 > (dir "/plot-" t ".dat") }' "$results"
plots=()
for t in hexarray:hexarray cat:cat xxd:"xxd -i" od:"od -An -tx1 -v" hexarray_stdio_baseline:"per-byte baseline"; do
  [ -f "$work/plot-${t%%:*}.dat" ] && plots+=("\"$work/plot-${t%%:*}.dat\" using 1:2 with linespoints title \"${t#*:}\"")
done
gnuplot <<GP
set terminal pngcairo size 900,560 noenhanced
set output "$out/throughput.png"
set title "Input throughput to /dev/null, file in the page cache"
set xlabel "file size (MiB)"
set ylabel "input MB/s"
set logscale xy
set grid
set key outside right
plot $(IFS=,; echo "${plots[*]}")
GP
echo
echo "Wrote $out/results.md, $out/results.csv and $out/throughput.png."
