#!/bin/sh
# embed_collection_equivalence.sh SOURCE PROGRAM HEXARRAY WORK
#
# Runs embed/hexarray-embed-collection and `hexarray-embed collection` on
# the same fixture trees with each set of options (the program's named as
# program_side says), each in a folder of its own, and fails where an output differs by a byte, or where a refusal's
# message or exit status does. With --compress gzip the program's zlib
# writes other bytes than gzip -9n: there the .gz files are compared
# gunzipped, and the hashes and lengths that follow from them are masked.
set -u
source_dir=$1 program=$2 tool=$3 work=$4
script=$source_dir/embed/hexarray-embed-collection
LC_ALL=C
export LC_ALL
rm -rf "$work"
mkdir -p "$work" || exit 1
cd "$work" || exit 1
PWD=$(pwd -P)
export PWD
failures=0 runs=0

# The trees: names that prefix one another, bytes above 0x7f, a 255-byte
# name, hidden parts, links, tiny and empty files, and a file gzip shrinks.
make_tree() {
  t=$1
  mkdir -p "$t/dir" "$t/dir-a" "$t/dir2" "$t/été" "$t/.hidden" "$t/sub/.h" "$t/js" "$t/deep/er/still"
  for f in a a-b a.b a_b dir/x dir-a/x dir.b dir2/x "été/ü.txt" .hidden/k sub/.h/x sub/y js/app.js js/app.JS \
      index.html index.html.gz deep/er/still/z.css "with space.txt" "hash#.txt" 'dollar$.txt' "quote'.txt" "q\"x.txt"; do
    printf '%s\n' "$f" > "$t/$f"
  done
  : > "$t/empty"
  printf x > "$t/tiny"
  awk 'BEGIN { for (i = 0; i < 2000; ++i) print "line", i % 7 }' > "$t/big.txt"
  head -c 3000 /dev/urandom > "$t/random.bin"
  long=$(awk 'BEGIN { s = ""; for (i = 0; i < 251; ++i) s = s "n"; print s }')
  printf 'long\n' > "$t/$long.txt"
  ln -s a "$t/link-to-a"
  ln -s dir "$t/link-to-dir"
}
make_tree tree

# The program's command line for the script's: --text 0|1 for --hexarray
# TOOL (the text is made in process), and named options where the script
# takes words in their places.
program_side() {
  command=$1
  shift
  case $command in
    header) set -- header --name "$1" --export "$2" --out "$3" ${4+--types "$4"} ;;
    unit)
      text=0
      [ -z "$3" ] || text=1
      set -- unit --use-asm "$1" --use-embed "$2" --text $text --list "$4" --output "$5" --index "$6"
      ;;
    table)
      n=$1 e=$2 u=$3 l=$4 o=$5
      shift 5
      for index; do
        shift
        set -- "$@" --index "$index"
      done
      set -- table --name "$n" --export "$e" --use-asm "$u" --list "$l" --output "$o" "$@"
      ;;
    *)
      case ${1-} in
        --*) ;;
        *)
          # all NAME EXPORT USE_ASM USE_EMBED HEXARRAY BASE OUTDIR FILE...
          n=$1 e=$2 u=$3 m=$4 h=$5 b=$6 o=$7
          shift 7
          set -- --name "$n" --export "$e" --use-asm "$u" --use-embed "$m" --hexarray "$h" --base "$b" --out "$o" -- "$@"
          ;;
      esac
      after=0
      for arg; do
        shift
        if [ "$after" = 1 ]; then
          set -- "$@" "$arg"
        elif [ "$arg" = --hexarray ]; then
          after=hexarray
        elif [ "$after" = hexarray ]; then
          text=0
          [ -z "$arg" ] || text=1
          set -- "$@" --text "$text"
          after=0
        else
          [ "$arg" != -- ] || after=1
          set -- "$@" "$arg"
        fi
      done
      set -- "$command" "$@"
      ;;
  esac
  # The program's order is the bytes', whatever the locale says.
  if [ "$label" = locale ]; then
    env -u LC_ALL -u LC_COLLATE LANG=de_DE.UTF-8 "$program" collection "$@"
  else
    "$program" collection "$@"
  fi
}

# Runs both on the same arguments, in run/NAME/script and run/NAME/program,
# and compares what each left and said.
compare() {
  label=$1 mode=$2
  shift 2
  runs=$((runs + 1))
  # Both in the same folder, one after the other, so that the absolute
  # paths in the outputs are the same.
  for side in script program; do
    here=run/$label/here
    mkdir -p "$here/out"
    if [ "$side" = script ]; then set -- sh "$script" "$@"; else set -- program_side "$@"; fi
    (cd "$here" && PWD=$work/$here && export PWD && "$@" > stdout 2> stderr; echo $? > status)
    if [ "$side" = script ]; then shift 2; else shift; fi
    mv "$here" "run/$label/$side"
  done
  a=run/$label/script b=run/$label/program
  if [ "$mode" = gzip ]; then
    for gz in $(cd "$a" && find . -name '*.gz' ! -name '*.asset.*' | sort); do
      gunzip -c "$a/$gz" > "$a/$gz.plain" && gunzip -c "$b/$gz" > "$b/$gz.plain" && rm -f "$a/$gz" "$b/$gz"
    done
    for side in "$a" "$b"; do
      # The copies of gzip'd bytes are named by their hash; their content
      # was compared gunzipped above.
      find "$side" -name '*_gz.asset.*' ! -name '*.h' -exec rm -f {} +
      find "$side" -type f \( -name '*.c' -o -name '*.h' -o -name '*.inc' \) | while IFS= read -r f; do
        sed -E -e 's/[0-9a-f]{64}/SUM/g' -e 's/(_gz, )[0-9]+/\1N/g' -e 's/^#define HEXARRAY_ASSET_SIZE [0-9]+$/SIZE/' "$f" > "$f.masked"
        mv "$f.masked" "$f"
      done
      find "$side" -name '*_gz.inc' -exec rm -f {} +
    done
  fi
  # Less the script's own scratch files, which a failure leaves behind.
  if ! diff -r -x '*.c.gzipped' -x '*.c.kept' -x '*.c.pairs' -x '*.c.triples' "$a" "$b" > "run/$label.diff" 2>&1; then
    echo "DIFFERENT: $label" >&2
    head -n 40 "run/$label.diff" >&2
    failures=$((failures + 1))
  fi
}

out=out
T=$work/tree
compare plain plain plan --name web --directory "$T" --out $out
compare filtered plain plan --name web --directory "$T" --hidden --prefix static/ --include '*.txt' --include 'dir/**' \
  --include 'js/*.[jJ]?' --include '**/x' --exclude 'a*' --exclude '[!d]*.b' --units 3 \
  --media-type JS=application/x-test --media-type b= --media-type TXT='text/plain; charset=utf-8' --out $out
compare locale plain plan --name web --directory "$T" --out $out
compare auto plain plan --name web --directory "$T" --units auto --out $out
compare all plain all --name web --directory "$T" --units 2 --hexarray "$tool" --depfile deps.d --stamp stamp \
  --use-asm 1 --use-embed 1 --export 1 --out $out
compare trailing_slash plain all --name web --directory "$T/" --depfile deps.d --out $out
compare all_one plain all --name web --directory "$T" --use-asm 0 --use-embed 0 --out $out --depfile deps.d
compare all_gzip gzip all --name web --directory "$T" --compress gzip --hexarray "$tool" --units 3 --out $out
printf '%s\n' "$T/a" "$T/dir/x" > files.txt
compare built_missing plain all --name files --base "$T" --built "$T/made.bin" --out $out "$T/a"
: > "$T/made.bin"
compare files plain all --name files --base "$T" --files-from "$work/files.txt" --built "$T/made.bin" --out $out \
  "$T/été/ü.txt" "$T/./big.txt"
rm -f "$T/made.bin"
compare older plain all old 0 1 0 "$tool" "$T" $out "$T/a" "$T/a-b" "$T/index.html"
compare empty plain all --name nothing --directory "$T/sub/.h" --out $out --hexarray "$tool"
mkdir -p steps
sh "$script" plan --name web --directory "$T" --units 2 --compress gzip --out "$work/steps" || exit 1
compare header plain header web 1 $out types
compare unit plain unit 1 0 "$tool" "$work/steps/files_0.list" $out/web_files_0.c index_0
sh "$script" unit 1 0 "" "$work/steps/files_0.list" steps/u0.c steps/i0 > /dev/null 2>&1
sh "$script" unit 1 0 "" "$work/steps/files_1.list" steps/u1.c steps/i1 > /dev/null 2>&1
compare table plain table web 0 1 "$work/steps/files.list" $out/web_table.c "$work/steps/i0" "$work/steps/i1"

# Refusals: the same message and status.
mkdir -p bad/semi bad/bracket bad/dollar bad/colon bad/control bad/newline bad/dangling bad/loop bad/self bad/emptydir
: > "bad/semi/a;b"; : > "bad/bracket/a[1]"; : > 'bad/dollar/$(x)'; : > "bad/colon/a:b"
: > "bad/control/$(printf 'a\001b')"; : > "bad/newline/$(printf 'a\nb')"
ln -s nowhere bad/dangling/gone; ln -s .. bad/loop/up; ln -s self bad/self/self
for d in semi bracket dollar colon control newline dangling loop self; do
  compare "refused_$d" plain plan --name web --directory "$work/bad/$d" --out $out
done
compare not_empty plain plan --name web --directory "$work/bad/emptydir" --not-empty --out $out
compare name plain plan --name a-b --directory "$T" --out $out
compare digit plain plan --name 9a --directory "$T" --out $out
compare units0 plain plan --name w --directory "$T" --units 0 --out $out
compare units257 plain plan --name w --directory "$T" --units 257 --out $out
compare compress plain plan --name w --directory "$T" --compress zip --out $out
compare media1 plain plan --name w --directory "$T" --media-type '.x=a/b' --out $out
compare media2 plain plan --name w --directory "$T" --media-type 'x=no type' --out $out
compare flag plain plan --name w --directory "$T" --export 2 --out $out
compare no_out plain plan --name w --directory "$T"
compare no_files plain plan --name w --out $out
compare no_option plain plan --name w --frob 1 --out $out
compare wants plain plan --name w --out
compare prefix_slash plain plan --name w --directory "$T" --prefix /x --out $out
compare prefix_dotdot plain plan --name w --directory "$T" --prefix ../ --out $out
compare prefix_char plain plan --name w --directory "$T" --prefix 'a|' --out $out
compare not_under plain plan --name w --base "$T/dir" --out $out "$T/a"
compare missing plain plan --name w --out $out "$T/nothing"
compare not_dir plain plan --name w --directory "$T/a" --out $out
compare twice plain plan --name w --base "$T" --out $out "$T/a" "$T/./a"
compare dangling_file plain plan --name w --out $out "$work/bad/dangling/gone"

echo "$((runs - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
