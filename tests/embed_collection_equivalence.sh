#!/bin/sh
# embed_collection_equivalence.sh SOURCE PROGRAM WORK
#
# Runs `hexarray-embed collection` on a small tree with each set of options,
# each in a folder of its own, and fails where an output, a message or an
# exit status differs by a byte from the one expected. With --compress gzip
# the program's libdeflate writes other bytes than gzip -9n: there the .gz
# files are compared gunzipped, and the hashes and lengths that follow from
# them are masked.
set -u
source_dir=$1 program=$2 work=$3
# What embed/hexarray-embed-collection, the shell script this step replaced, wrote and said for each row, on this tree, normalized as below.
expected=$source_dir/tests/fixtures/embed/collection
LC_ALL=C
export LC_ALL
rm -rf "$work"
mkdir -p "$work" || exit 1
cd "$work" || exit 1
work=$(pwd -P)
PWD=$work
export PWD
failures=0 runs=0

# The tree: names that prefix one another, bytes above 0x7f in a name and
# in a file, a 255-byte name, hidden parts, links, a blank and quotes in
# names, tiny and empty files, and a file gzip shrinks.
make_tree() {
  t=$1
  mkdir -p "$t/dir" "$t/dir-a" "$t/dir2" "$t/été" "$t/.hidden" "$t/sub/.h" "$t/js" "$t/deep/er"
  for f in a a-b a.b a_b dir/x dir-a/x dir.b dir2/x "été/ü.txt" .hidden/k sub/.h/x js/app.js js/app.JS \
      index.html deep/er/z.css "with space.txt" 'dollar$.txt' "quote'.txt" "q\"x.txt"; do
    printf '%s\n' "$f" > "$t/$f"
  done
  : > "$t/empty"
  printf '\200\177\377\376\000\341\241' > "$t/high.bin"
  awk 'BEGIN { for (i = 0; i < 60; ++i) print "line", i % 7 }' > "$t/big.txt"
  long=$(awk 'BEGIN { s = ""; for (i = 0; i < 251; ++i) s = s "n"; print s }')
  printf 'long\n' > "$t/$long.txt"
  ln -s a "$t/link-to-a"
  ln -s dir "$t/link-to-dir"
}
make_tree tree
# Fewer, for the steps that write a unit of each file: a name that starts
# another, a blank, a quote and bytes above 0x7f in a name and in its
# bytes, an empty file, and a file gzip shrinks.
mkdir -p "few/été"
printf 'a\n' > few/a
printf 'a.b\n' > few/a.b
cp tree/high.bin "few/été/q\"x y.bin"
: > few/empty
cp tree/big.txt few/

tab=$(printf '\t')
# Compiles the units in UNITS and the table and header in TABLE of the
# collection NAME with the compiler's words that follow, into a program
# that writes out every entry (dump_entries.c), and compares each with its
# file below TREE: the bytes NAME_read gives (cmp), the length (wc -c), the
# SHA-256 (sha256sum), the gzip'd bytes (gzip -dc), a 0 after the bytes and
# a start on a 16-byte boundary, as an array of the file would have; an
# entry stored compressed only where gzip made it smaller, and one stored
# with data that NAME_read gives as they are. libdeflate is linked for the
# tables of collections stored compressed.
check_entries() {
  units=$1 table=$2 name=$3 tree=$4
  shift 4
  made=$units.dump
  rm -rf "$made" && mkdir "$made" || return 1
  if ! "$@" -I"$units" -I"$table" -DHEXARRAY_NAME="$name" -DHEXARRAY_HEADER="\"$name.h\"" -o "$made/program" \
      "$expected/dump_entries.c" "$table/${name}_table.c" "$units/${name}"_files*.c -ldeflate > "$made/log" 2>&1; then
    echo "$*: the units of $name do not build:"
    head -n 20 "$made/log"
    return 1
  fi
  "$made/program" "$made" > "$made/list" || { echo "$*: the program of $name fails"; return 1; }
  [ -s "$made/list" ] || { echo "$*: $name holds no entry"; return 1; }
  bad=0
  while IFS=$tab read -r n entry size sum _ gz stored ends aligned; do
    f=$tree/$entry
    cmp -s "$made/$n.bin" "$f" || { echo "$*: $entry: the bytes are not the file's"; bad=1; }
    [ "$size" -eq "$(wc -c < "$f")" ] || { echo "$*: $entry: size $size"; bad=1; }
    [ "$sum" = "$(sha256sum < "$f" | cut -c1-64)" ] || { echo "$*: $entry: sha256 $sum"; bad=1; }
    [ "$ends $aligned" = "0-ended aligned" ] || { echo "$*: $entry: $ends, $aligned"; bad=1; }
    case $stored in
      stored) ;;
      compressed) [ "$gz" -lt "$size" ] || { echo "$*: $entry: stored compressed, but gzip is not smaller"; bad=1; } ;;
      *) echo "$*: $entry: $stored"; bad=1 ;;
    esac
    if [ -f "$made/$n.gz" ]; then
      gzip -dc < "$made/$n.gz" | cmp -s - "$f" || { echo "$*: $entry: gzip -dc gives other bytes"; bad=1; }
      [ "$gz" -lt "$size" ] || { echo "$*: $entry: gzip'd, but not smaller"; bad=1; }
    fi
  done < "$made/list"
  rm -rf "$made"
  return $bad
}

# The compilers a unit is built with: cc, and clang under AddressSanitizer,
# which takes #embed, where it is here and runs.
asan_clang=
for c in clang-19 clang; do
  if command -v "$c" > /dev/null 2>&1 && printf 'int main(void) { return 0; }\n' > asan_probe.c &&
      "$c" -fsanitize=address -o asan_probe asan_probe.c > /dev/null 2>&1 && ./asan_probe; then
    asan_clang=$c
    break
  fi
done
rm -f asan_probe asan_probe.c

# Runs the program in run/LABEL, where what it left and said is compared
# with the expected folder LABEL; MODE gzip (and built-gzip) compares
# gzip'd files gunzipped, and masks every hash and gzip'd length; MODE
# gzip-lengths (and built-unit-gzip) masks the gzip'd bytes' lengths and
# hashes alone. MODE built (or built-gzip) first compiles what the step wrote
# and checks every entry against its file (check_entries), then leaves the
# units, their blobs and the files of their paths (and the table's data),
# so checked, out of the comparison; unbuildable
# expects the compile to fail, saying why; built-unit-gzip builds one unit
# with a header and a table of its own.
compare() {
  label=$1 mode=$2
  shift 2
  runs=$((runs + 1))
  here=run/$label
  mkdir -p "$here/out"
  (
    cd "$here" && PWD=$work/$here && export PWD
    # The program's order is the bytes', whatever the locale says.
    if [ "$label" = locale ]; then
      env -u LC_ALL -u LC_COLLATE LANG=de_DE.UTF-8 "$program" collection "$@" > stdout 2> stderr
    else
      "$program" collection "$@" > stdout 2> stderr
    fi
    echo $? > status
  )
  case $mode in
    built* | unbuildable)
      name=web tree=$F
      while [ $# -gt 1 ]; do
        case $1 in --name) name=$2 ;; --directory) tree=$2 ;; esac
        shift
      done
      table_dir=$here/out
      if [ "$mode" = built-unit-gzip ]; then
        table_dir=$here/made
        "$program" collection header --name web --export 0 --out "$table_dir" > /dev/null &&
          "$program" collection table --name web --export 0 --use-asm 1 --list "$work/steps/files_0.list" \
            --output "$table_dir/web_table.c" --index "$here/index_0" > /dev/null || failures=$((failures + 1))
      fi
      if [ "$mode" = unbuildable ]; then
        if check_entries "$here/out" "$table_dir" "$name" "$tree" cc > "run/$label.built" 2>&1 ||
            ! grep -q "was made for the assembler or #embed, which this compiler takes neither of" "run/$label.built"; then
          echo "DIFFERENT: $label builds, or fails for another reason" >&2
          head -n 20 "run/$label.built" >&2
          failures=$((failures + 1))
        fi
      else
        for c in cc ${asan_clang:+"$asan_clang -fsanitize=address"}; do
          # shellcheck disable=SC2086
          if ! check_entries "$here/out" "$table_dir" "$name" "$tree" $c > "run/$label.built" 2>&1; then
            echo "DIFFERENT: $label, built with $c" >&2
            head -n 20 "run/$label.built" >&2
            failures=$((failures + 1))
          fi
        done
      fi
      rm -rf "$here/made" "$here/out.dump"
      for f in "$here/out/${name}_files"* "$here/out/${name}_table".*; do
        digits=${f##*.}
        case $f in
          */"${name}_table.c") ;;
          *.c | *.incbin) rm -f "$f" ;;
          *) if [ ${#digits} -eq 64 ] && [ -z "$(printf '%s' "$digits" | tr -d 0-9a-f)" ]; then rm -f "$f"; fi ;;
        esac
      done
      ;;
  esac
  # A table ends with its mark, which its object keeps: the SHA-256 of the
  # text before it, checked with sha256sum and then left out, so that what
  # is compared is the table as it was before it had one.
  for f in $(find "$here" -name '*_table.c'); do
    at=$(grep -n "^/\* This text's mark" "$f" | cut -d: -f1)
    mark=$(grep -o 'hexarray unit mark [0-9a-f]*' "$f" | sed -n '1s/.* //p')
    if [ -z "$at" ] || [ "$mark" != "$(head -n $((at - 1)) "$f" | sha256sum | cut -d' ' -f1)" ] ||
        [ "$(tail -n 1 "$f")" != "#endif" ]; then
      echo "DIFFERENT: $label: $f ends with no mark of the text before it" >&2
      failures=$((failures + 1))
    else
      head -n $((at - 1)) "$f" > "$f.unmarked" && mv "$f.unmarked" "$f"
    fi
  done
  # The step's records of what it read, and the folders left empty, which
  # git keeps no record of either.
  find "$here" \( -name '*.hexarray-record' -o -name '*.hexarray-lock' \) -exec rm -f {} +
  find "$here" -depth -type d -empty ! -path "$here" -exec rmdir {} +
  case $mode in
    *gzip*)
      # The table's data holds the gzip'd bytes' lengths, which another
      # libdeflate makes otherwise, and the rows that build it checked it.
      find "$here" -name '*_table.c' | while IFS= read -r f; do
        awk '/^static const unsigned char hexarray_data\[\] =$/ { print; print "    DATA;"; skip = 1; next }
          skip && /^    "/ { next } { skip = 0; print }' "$f" |
          sed -E -e 's/(_table\.)[0-9a-f]{64}/\1SUM/' -e "s/(table's data of sha256 )[0-9a-f]{64}/\1SUM/" \
            -e 's/^(#define HEXARRAY_LENGTH ")[0-9]+"$/\1N"/' > "$f.masked"
        mv "$f.masked" "$f"
      done
      find "$here" -name '*_table.*' ! -name '*.c' -exec rm -f {} +
      ;;
  esac
  if [ "$mode" = gzip-lengths ] || [ "$mode" = built-unit-gzip ]; then
    # The gzip'd bytes' text was checked gunzipped (check_entries).
    find "$here" -name '*_gz.inc' -exec rm -f {} +
    find "$here" -type f \( -name '*.c' -o -name 'index_*' \) | while IFS= read -r f; do
      # An index's offsets after gzip'd bytes follow from their lengths.
      sed -E -e 's/(_gz, )[0-9]+/\1N/g' -e 's/(_gz\t)[0-9]+\t[0-9a-f]{64}/\1N\tSUM/' \
        -e 's/^(hexarray_[a-z0-9_]+\t[0-9N]+\t[0-9a-fSUM]+\t)[0-9]+$/\1OFFSET/' "$f" > "$f.masked"
      mv "$f.masked" "$f"
    done
  fi
  if [ "$mode" = gzip ] || [ "$mode" = built-gzip ]; then
    for gz in $(cd "$here" && find . -name '*.gz' ! -name '*.asset.*' | sort); do
      gunzip -c "$here/$gz" > "$here/$gz.plain" && rm -f "$here/$gz"
    done
    # The copies of gzip'd bytes are named by their hash; their content
    # was compared gunzipped above.
    find "$here" -name '*_gz.asset.*' ! -name '*.h' -exec rm -f {} +
    find "$here" -type f \( -name '*.c' -o -name '*.h' -o -name '*.inc' \) | while IFS= read -r f; do
      sed -E -e 's/[0-9a-f]{64}/SUM/g' -e 's/(_gz, )[0-9]+/\1N/g' -e 's/^#define HEXARRAY_ASSET_SIZE [0-9]+$/SIZE/' "$f" > "$f.masked"
      mv "$f.masked" "$f"
    done
    find "$here" -name '*_gz.inc' -exec rm -f {} +
  fi
  # The C and C++ headers of a collection's type are copies of those in
  # embed/, compared with them here, and kept as a line that says so.
  for f in hexarray_collection.h hexarray/collection.hpp; do
    find "$here" -path "*/$f" -type f | while IFS= read -r copy; do
      if cmp -s "$copy" "$source_dir/embed/$f"; then echo "embed/$f" > "$copy"; fi
    done
  done
  # The work folder, which the lists, depfiles, asset headers and messages
  # name, as @WORK@, in the files that name it.
  grep -rlF -- "$work" "$here" | while IFS= read -r f; do
    sed "s|$work|@WORK@|g" "$f" > "$f.named" && mv "$f.named" "$f"
  done
  if ! diff -r "$expected/$label" "$here" > "run/$label.diff" 2>&1; then
    echo "DIFFERENT: $label" >&2
    head -n 40 "run/$label.diff" >&2
    failures=$((failures + 1))
  fi
}

out=out
T=$work/tree F=$work/few
compare plain plain plan --name web --directory "$T" --out $out
compare filtered plain plan --name web --directory "$T" --hidden --prefix static/ --include '*.txt' --include 'dir/**' \
  --include 'js/*.[jJ]?' --include '**/x' --exclude 'a*' --exclude '[!d]*.b' --units 3 \
  --media-type JS=application/x-test --media-type b= --media-type TXT='text/plain; charset=utf-8' --out $out
compare locale plain plan --name web --directory "$T" --out $out
compare auto plain plan --name web --directory "$T" --units auto --out $out
compare trailing_slash plain plan --name web --directory "$T/" --out $out
compare all built all --name web --directory "$F" --units 2 --text 1 --depfile deps.d --stamp stamp \
  --use-asm 1 --use-embed 1 --export 1 --out $out
compare all_one unbuildable all --name web --directory "$F" --use-asm 0 --use-embed 0 --out $out --depfile deps.d
compare all_gzip built-gzip all --name web --directory "$F" --compress gzip --text 1 --units 3 --out $out
compare all_gzip_only built-gzip all --name web --directory "$F" --compress gzip-only --text 1 --units 2 --use-asm 1 --use-embed 1 \
  --out $out
printf '%s\n' "$T/a" "$T/dir/x" > files.txt
compare built_missing plain all --name files --base "$T" --built "$T/made.bin" --out $out "$T/a"
: > "$T/made.bin"
compare files plain plan --name files --base "$T" --files-from "$work/files.txt" --built "$T/made.bin" --out $out \
  "$T/été/ü.txt" "$T/./high.bin" "$T/q\"x.txt"
rm -f "$T/made.bin"
compare empty built all --name nothing --directory "$T/sub/.h" --out $out --text 1
# The steps a build runs one by one, on a plan of their own.
mkdir -p steps
"$program" collection plan --name web --directory "$F" --units 2 --compress gzip --out "$work/steps" || exit 1
compare header plain header --name web --export 1 --out $out --types types
compare unit built-unit-gzip unit --use-asm 1 --use-embed 0 --text 1 --list "$work/steps/files_0.list" --output $out/web_files_0.c \
  --index index_0
for i in 0 1; do
  "$program" collection unit --use-asm 1 --use-embed 0 --text 0 --list "$work/steps/files_$i.list" \
    --output "steps/u$i.c" --index "steps/i$i" > /dev/null 2>&1
done
compare table gzip-lengths table --name web --export 0 --use-asm 1 --list "$work/steps/files.list" --output $out/web_table.c \
  --index "$work/steps/i0" --index "$work/steps/i1"

# blob_lengths NAME OPTIONAL COMPILER... -- OPTION...: collection NAME of
# $F, made with the OPTIONs; with each COMPILER here, the unit as written
# compiles (where OPTIONAL is 1, a compiler that cannot build it at all is
# passed over) and one whose blob is a byte longer or shorter than hashed
# does not; and so does the table, where it includes its data from a file.
blob_lengths() {
  name=$1 optional=$2
  shift 2
  compilers=""
  while [ "$1" != -- ]; do
    compilers="$compilers $1"
    shift
  done
  shift
  dir=$work/$name
  "$program" collection all --name "$name" --directory "$F" "$@" --out "$dir" > /dev/null || exit 1
  for part in files table; do
    blob=
    for f in "$dir/${name}_$part".*; do
      case $f in *.c | *.c.* | *.incbin | *".*") ;; *) blob=$f ;; esac
    done
    [ -n "$blob" ] || continue
    cp "$blob" "$dir/kept"
    for c in $compilers; do
      command -v "$c" > /dev/null 2>&1 || continue
      if ! "$c" -c -I"$dir" -o "$dir/unit.o" "$dir/${name}_$part.c" > "$dir/log" 2>&1; then
        [ "$optional" = 1 ] && continue
        runs=$((runs + 1))
        echo "DIFFERENT: $c on the blob as written: ${name}_$part.c does not compile" >&2
        head -n 10 "$dir/log" >&2
        failures=$((failures + 1))
        continue
      fi
      runs=$((runs + 1))
      for change in longer shorter; do
        runs=$((runs + 1))
        cp "$dir/kept" "$blob"
        case $change in
          longer) printf 'x' >> "$blob" ;;
          shorter) head -c "$(($(wc -c < "$dir/kept") - 1))" "$dir/kept" > "$blob" ;;
        esac
        if "$c" -c -I"$dir" -o "$dir/unit.o" "$dir/${name}_$part.c" > "$dir/log" 2>&1; then
          echo "DIFFERENT: $c built collection $name's ${name}_$part.c on its data changed ($change)" >&2
          failures=$((failures + 1))
        fi
      done
      cp "$dir/kept" "$blob"
    done
  done
}
# On the assembler's way, with gcc and with clang of each version here.
blob_lengths len 0 gcc clang clang-19 clang-14 -- --use-asm 1
# On the #embed way, with each compiler here whose #embed takes an offset
# into the blob (a compiler without one cannot build this unit, which has no
# text to fall back on).
blob_lengths emb 1 clang-19 clang gcc -- --use-asm 0 --use-embed 1

# read_refusals NAME OPTION...: collection NAME of $F, made with the
# OPTIONs, compiled with cc with the program read_refusals.c, which reads
# big.txt (gzip shrinks it) and a (it does not) with a buffer one byte
# short, and big.txt's gzip'd bytes cut short and changed, where
# COMPRESSED says big.txt is stored compressed.
read_refusals() {
  name=$1 compressed=$2
  shift 2
  dir=$work/$name
  runs=$((runs + 1))
  "$program" collection all --name "$name" --directory "$F" "$@" --out "$dir" > /dev/null || exit 1
  if ! cc -I"$dir" -DHEXARRAY_NAME="$name" -DHEXARRAY_HEADER="\"$name.h\"" -o "$dir/program" \
      "$expected/read_refusals.c" "$dir/${name}_table.c" "$dir/${name}"_files*.c -ldeflate > "$dir/log" 2>&1; then
    echo "DIFFERENT: read_refusals $name does not build" >&2
    head -n 20 "$dir/log" >&2
    failures=$((failures + 1))
    return
  fi
  if ! "$dir/program" big.txt "$compressed" > "$dir/said" 2>&1 || ! "$dir/program" a 0 >> "$dir/said" 2>&1; then
    echo "DIFFERENT: read_refusals $name ($*):" >&2
    cat "$dir/said" >&2
    failures=$((failures + 1))
  fi
}
read_refusals only_asm 1 --compress gzip-only --use-asm 1 --units 2
read_refusals only_text 1 --compress gzip-only --use-asm 0 --text 1
read_refusals twins 0 --compress gzip --use-asm 1
read_refusals plain_read 0 --use-asm 1

# A big-endian machine reads the table as a little-endian one does: each
# way of the asm's, the text's, and stored compressed, built for aarch64
# with no C library (big_endian.c says what it checks), run with qemu, big-
# and little-endian, where clang, ld.lld and qemu are here.
if command -v clang > /dev/null 2>&1 && command -v ld.lld > /dev/null 2>&1 &&
    command -v qemu-aarch64_be > /dev/null 2>&1 && command -v qemu-aarch64 > /dev/null 2>&1; then
  mkdir -p endian/include
  printf '#include <stddef.h>\nint memcmp(const void *a, const void *b, size_t n);\nvoid *memcpy(void *to, const void *from, size_t n);\n' \
    > endian/include/string.h
  printf '%s\n' '#include <stddef.h>' 'struct libdeflate_decompressor;' \
    'enum libdeflate_result { LIBDEFLATE_SUCCESS = 0, LIBDEFLATE_BAD_DATA = 1 };' \
    'struct libdeflate_decompressor *libdeflate_alloc_decompressor(void);' \
    'void libdeflate_free_decompressor(struct libdeflate_decompressor *d);' \
    'enum libdeflate_result libdeflate_gzip_decompress(struct libdeflate_decompressor *d, const void *in, size_t in_size, void *out, size_t out_size, size_t *made);' \
    > endian/include/libdeflate.h
  big_sum=$(sha256sum < "$F/big.txt" | cut -c1-64)
  resource=$(clang -print-resource-dir)
  # 64 units put a in unit 33 and big.txt, stored compressed, in unit 2:
  # the byte of a record that holds both the unit and how it is stored.
  for way in "asm|0|--use-asm 1 --compress gzip --units 2" "text|0|--use-asm 0 --text 1" \
      "gzip_only|1|--use-asm 1 --compress gzip-only --units 2" "units64|1|--use-asm 1 --compress gzip-only --units 64"; do
    label=${way%%|*} rest=${way#*|}
    gzip_only=${rest%%|*} options=${rest#*|}
    # shellcheck disable=SC2086
    "$program" collection all --name web --directory "$F" $options --out "endian/$label" > /dev/null || exit 1
    for target in aarch64_be aarch64; do
      runs=$((runs + 1))
      if ! clang --target=$target-linux-gnu -O1 -ffreestanding -fno-builtin -nostdinc -isystem endian/include \
          -isystem "$resource/include" -I"endian/$label" -DGZIP_ONLY=$gzip_only -DBIG_SUM="\"$big_sum\"" \
          -nostdlib -static -fuse-ld=lld -o "endian/$label/$target" "$expected/big_endian.c" \
          "endian/$label/web_table.c" endian/"$label"/web_files*.c > "endian/$label.log" 2>&1; then
        echo "DIFFERENT: the $label way does not build for $target:" >&2
        head -n 10 "endian/$label.log" >&2
        failures=$((failures + 1))
      else
        "qemu-$target" "endian/$label/$target"
        status=$?
        if [ "$status" -ne 0 ]; then
          echo "DIFFERENT: the $label way on $target: big_endian.c's check $status failed" >&2
          failures=$((failures + 1))
        fi
      fi
    done
  done
fi

# Refusals: the message and status expected.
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
compare units65 plain plan --name w --directory "$T" --units 65 --out $out
# A record holds a media type in one byte: 257 files, each of a type of its
# own, are refused at the first name of a 257th type in the order.
types257() {
  mkdir -p "$work/bad/types"
  set -- plan --name w --directory "$work/bad/types" --out $out
  i=0
  while [ $i -lt 257 ]; do
    : > "$work/bad/types/f$i.t$i"
    set -- "$@" --media-type "t$i=x/t$i"
    i=$((i + 1))
  done
  compare types257 plain "$@"
}
types257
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
