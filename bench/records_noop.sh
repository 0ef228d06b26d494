#!/usr/bin/env bash
# What `hexarray-embed collection all` costs when nothing changed, as a
# build with the step always out of date runs it: a folder of COUNT small
# files (default 10000) in 50 subfolders, listed at build time as with
# DEPENDS, one run to make everything, then RUNS timed runs, each of which
# should be a listing and a stat of every file. Prints each run's seconds.
#
#   bench/records_noop.sh HEXARRAY_EMBED [COUNT] [RUNS]
set -euo pipefail
program=${1:?usage: $0 HEXARRAY_EMBED [COUNT] [RUNS]}
count=${2:-10000}
runs=${3:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/hexarray-records-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 - "$work/data" "$count" <<'PY'
import os, sys
top, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    folder = os.path.join(top, "d%02d" % (i % 50))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "f%05d.txt" % i), "wb") as f:
        f.write(os.urandom(200 + i % 300))
PY
step() {
  "$program" collection all --name bench --directory "$work/data" --units 64 --out "$work/made" --export 0 \
    --use-asm 0 --use-embed 0
}
step
# A file changed less than a second before a run is read again by the next,
# in case it changes again within one tick of the file system's clock.
sleep 1.1
step
TIMEFORMAT='%R s'
for ((i = 0; i < runs; i++)); do
  time step
done
