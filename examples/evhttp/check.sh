#!/usr/bin/env bash
# Builds this example as a user would, with gcc and with clang (the last
# under AddressSanitizer and UndefinedBehaviorSanitizer), every warning an
# error; each serves examples/webui/site on a free loopback port, and curl
# sees what a client gets: every file's bytes, raw (inflated by the server,
# the store being gzip-only) and gzip'd, their tags, a 304, a 301 that keeps
# the query, 404, 405 with Allow, 400 for paths that try to leave the
# collection, ranges (206, 416) and HEAD.
#   examples/evhttp/check.sh --prefix DIR   hexarray installed in DIR
#   examples/evhttp/check.sh --source DIR   hexarray's source in the same build
# Without libevent-dev it says "skipped: ..." and exits 77.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# Each curl is bounded, and the whole run too, so that a server that stops answering fails the check.
if [ -z "${EVHTTP_CHECK_BOUNDED-}" ]; then
  EVHTTP_CHECK_BOUNDED=1 exec timeout --kill-after=10 600 bash "$0" "$@"
fi

usage() { echo "usage: $0 (--prefix DIR | --source DIR)" >&2; exit 2; }
[ $# -eq 2 ] || usage
case $1 in
  --prefix)
    prefix=$(realpath "$2")
    how=(-Dhexarray_DIR="$prefix/lib/cmake/hexarray") ;;
  --source) how=(-DHEXARRAY_SOURCE_DIR="$(realpath "$2")") ;;
  *) usage ;;
esac
for tool in curl gzip cmp sha256sum pkg-config; do
  command -v "$tool" > /dev/null || { echo "$0: $tool is not installed" >&2; exit 1; }
done
pkg-config --exists libevent || { echo "skipped: no libevent on this machine (apt-get install libevent-dev)"; exit 77; }

site="$here/../webui/site"
work=$(mktemp -d /tmp/evhttp-check.XXXXXX)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2> /dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' TERM INT

what=""
fail() {
  echo "evhttp check, $what: $*" >&2
  if [ -s "$work/server.err" ]; then echo "the server said:" >&2; cat "$work/server.err" >&2; fi
  exit 1
}

start() {
  "$1" 0 > "$work/server.out" 2> "$work/server.err" &
  server_pid=$!
  port=""
  for _ in $(seq 100); do
    port=$(sed -n 's|.* on http://127\.0\.0\.1:\([0-9]*\)/$|\1|p' "$work/server.out")
    [ -n "$port" ] && break
    kill -0 "$server_pid" 2> /dev/null || fail "the server stopped before it served"
    sleep 0.1
  done
  [ -n "$port" ] || fail "the server printed no port in 10 s"
  base="http://127.0.0.1:$port"
}
stop() {
  local status=0
  kill -TERM "$server_pid"
  wait "$server_pid" || status=$?
  server_pid=""
  [ "$status" -eq 0 ] || fail "the server ended with status $status on SIGTERM"
}

# fetch PATH [CURL OPTION...]: the status in $status, the headers in
# $work/headers, the body in $work/body (none without one); paths go out as written.
fetch() {
  local path=$1 got
  shift
  # curl writes no file for an answer without a body, where an older one would stay.
  rm -f "$work/body"
  got=$(curl -sS --path-as-is --max-time 10 -o "$work/body" -D "$work/headers" -w '%{http_code}' "$@" "$base$path") ||
    fail "curl could not fetch '$path'"
  status=$got
}
header() { tr -d '\r' < "$work/headers" | sed -n "s/^$1: *//Ip"; }
# A path as a URL holds it: each byte but the unreserved ones and / as %XX.
encode() {
  local LC_ALL=C text=$1 out="" i c hex
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    case $c in
      [A-Za-z0-9._~/-]) out+=$c ;;
      *) printf -v hex '%02X' "'$c"; out+="%$hex" ;;
    esac
  done
  printf '%s' "$out"
}
sha() { sha256sum < "$site/$1" | cut -c1-64; }

check_files() {
  local name path zipped=0 count=0
  while IFS= read -r name; do
    path="/$(encode "$name")"
    fetch "$path"
    [ "$status" = 200 ] || fail "'$name' answered $status"
    cmp -s "$work/body" "$site/$name" || fail "'$name' is not the file's bytes"
    [ "$(header Content-Length)" = "$(wc -c < "$site/$name")" ] || fail "'$name' has Content-Length '$(header Content-Length)'"
    [ "$(header ETag)" = "\"$(sha "$name")\"" ] || fail "'$name' has ETag '$(header ETag)'"
    [ -z "$(header Content-Encoding)" ] || fail "'$name' came encoded to a client that takes no coding"
    fetch "$path" -H 'Accept-Encoding: gzip'
    [ "$status" = 200 ] || fail "'$name' answered $status to a client that takes gzip"
    if [ "$(header Content-Encoding)" = gzip ]; then
      gzip -dc < "$work/body" | cmp -s - "$site/$name" || fail "'$name' gzip'd does not decode to the file"
      [ "$(header Content-Length)" = "$(wc -c < "$work/body")" ] || fail "'$name' gzip'd has a wrong Content-Length"
      [ "$(header ETag)" = "\"$(sha "$name")-gzip\"" ] || fail "'$name' gzip'd has ETag '$(header ETag)', not its own"
      zipped=$((zipped + 1))
    else
      cmp -s "$work/body" "$site/$name" || fail "'$name' is not the file's bytes to a client that takes gzip"
    fi
    count=$((count + 1))
  done < <(cd "$site" && find . -type f ! -path '*/.*' | sed 's|^\./||' | LC_ALL=C sort)
  ((zipped)) || fail "no file came gzip'd, so no raw answer above was inflated"
  echo "$what: each of the $count files is the file raw (inflated where stored gzip'd) and gzip'd where smaller ($zipped files), decoding to the file, each with its own tag"
}

# METHOD|PATH|REQUEST HEADER or -|STATUS|AFTER, where AFTER is file:NAME (the
# body is the file), head:NAME (no body, the file's length), bytes:NAME:FIRST:LAST
# (206 of those bytes of the file, Content-Range saying so), 416:NAME (no part of
# the file, Content-Range bytes */SIZE), 304 (no body), location:URL,
# allow:METHODS, or - (the status alone).
index_tag="\"$(sha index.html)\""
index_size=$(wc -c < "$site/index.html")
requests=(
  "GET|/|-|200|file:index.html"
  "GET|/docs/%C3%BCber%20uns.html|-|200|file:docs/über uns.html"
  "GET|/index.html?v=2|-|200|file:index.html"
  "GET|/docs|-|301|location:/docs/"
  "GET|/docs?v=2&w=3|-|301|location:/docs/?v=2&w=3"
  "GET|/missing.html|-|404|-"
  "GET|/Index.html|-|404|-"
  "GET|/etc/passwd|-|404|-"
  "POST|/index.html|-|405|allow:GET, HEAD"
  "DELETE|/missing.html|-|405|allow:GET, HEAD"
  "OPTIONS|/|-|405|allow:GET, HEAD"
  "GET|/../etc/passwd|-|400|-"
  "GET|/docs/../index.html|-|400|-"
  "GET|/%2e%2e/etc/passwd|-|400|-"
  "GET|/..%2fetc%2fpasswd|-|400|-"
  "GET|/.%2e/etc/passwd|-|400|-"
  "GET|//etc/passwd|-|400|-"
  "GET|/%2F%2Fexample.com|-|400|-"
  "GET|/./index.html|-|400|-"
  "GET|/..\\etc\\passwd|-|400|-"
  "GET|/css%5cstyle.css|-|400|-"
  "GET|/index%00.html|-|400|-"
  "GET|/%zz|-|400|-"
  "GET|/$(printf 'a%.0s' $(seq 1100))|-|414|-"
  "HEAD|/index.html|-|200|head:index.html"
  "HEAD|/css/print.css|-|200|head:css/print.css"
  "GET|/index.html|If-None-Match: $index_tag|304|304"
  "GET|/index.html|If-None-Match: \"00\", W/$index_tag|304|304"
  "HEAD|/|If-None-Match: *|304|304"
  "GET|/index.html|If-None-Match: \"$(sha robots.txt)\"|200|file:index.html"
  "GET|/index.html|Range: bytes=0-9|206|bytes:index.html:0:9"
  "GET|/index.html|Range: bytes=-5|206|bytes:index.html:$((index_size - 5)):$((index_size - 1))"
  "GET|/img/led.png|Range: bytes=8-|206|bytes:img/led.png:8:$(($(wc -c < "$site/img/led.png") - 1))"
  "GET|/index.html|Range: bytes=$index_size-|416|416:index.html"
  "GET|/index.html|Range: bytes=0-1, 4-5|200|file:index.html"
)

check_requests() {
  local row method path extra want after options name first last
  for row in "${requests[@]}"; do
    IFS='|' read -r method path extra want after <<< "$row"
    options=(-X "$method")
    [ "$method" = HEAD ] && options=(-I)
    [ "$extra" = - ] || options+=(-H "$extra")
    fetch "$path" "${options[@]}"
    [ "$extra" = - ] || path+=" with $extra"
    [ "$status" = "$want" ] || fail "$method $path: $status, not $want"
    case $after in
      file:*) cmp -s "$work/body" "$site/${after#file:}" || fail "$method $path: not the bytes of ${after#file:}" ;;
      head:*)
        name=${after#head:}
        [ "$(header Content-Length)" = "$(wc -c < "$site/$name")" ] || fail "$method $path: Content-Length '$(header Content-Length)'"
        [ "$(header ETag)" = "\"$(sha "$name")\"" ] || fail "$method $path: ETag '$(header ETag)'" ;;
      bytes:*)
        IFS=: read -r name first last <<< "${after#bytes:}"
        tail -c +$((first + 1)) "$site/$name" | head -c $((last - first + 1)) | cmp -s - "$work/body" ||
          fail "$method $path: not bytes $first-$last of $name"
        [ "$(header Content-Range)" = "bytes $first-$last/$(wc -c < "$site/$name")" ] ||
          fail "$method $path: Content-Range '$(header Content-Range)'" ;;
      416:*)
        [ "$(header Content-Range)" = "bytes */$(wc -c < "$site/${after#416:}")" ] ||
          fail "$method $path: Content-Range '$(header Content-Range)'" ;;
      304)
        [ ! -s "$work/body" ] || [ "$method" = HEAD ] || fail "$method $path: a 304 with a body"
        [ -n "$(header ETag)" ] || fail "$method $path: a 304 without ETag" ;;
      location:*) [ "$(header Location)" = "${after#location:}" ] || fail "$method $path: Location '$(header Location)'" ;;
      allow:*) [ "$(header Allow)" = "${after#allow:}" ] || fail "$method $path: Allow '$(header Allow)'" ;;
      # The resolver's refusal, plain text: evhttp's own error pages are HTML.
      -) [ "$(header Content-Type)" = "text/plain; charset=utf-8" ] ||
           fail "$method $path: Content-Type '$(header Content-Type)', not the resolver's refusal" ;;
      *) fail "the table's row '$row' ends in '$after'" ;;
    esac
  done
  echo "$what: ${#requests[@]} requests answered as the table says (200, 206, 301, 304, 400, 404, 405, 414, 416), each refusal the resolver's"
}

# next_is_whole WHAT CURL OPTION...: after index.html fetched with the
# options, robots.txt on the same connection is robots.txt.
next_is_whole() {
  local first=$1 connects
  shift
  connects=$(curl -sS --max-time 10 -o /dev/null "$@" "$base/index.html" --next \
    -sS --max-time 10 -o "$work/body" -w '%{num_connects}' "$base/robots.txt") || fail "two requests on one connection"
  cmp -s "$work/body" "$site/robots.txt" || fail "after $first, the next request on the connection got other bytes"
  [ "$connects" = 0 ] || fail "after $first, curl opened another connection"
}

# A header over two lines is one list; a Range under If-Range gets the
# whole, as the resolver compares no If-Range; a range of the gzip'd bytes
# is a range of the gzip'd representation; and a HEAD or a 304 leaves
# nothing on a kept-alive connection for the next request.
check_more() {
  fetch /index.html -H 'Accept-Encoding: br' -H 'Accept-Encoding: gzip'
  [ "$(header Content-Encoding)" = gzip ] || fail "Accept-Encoding over two lines, br then gzip: no gzip"
  fetch /index.html -H 'If-None-Match: "00"' -H "If-None-Match: $index_tag"
  [ "$status" = 304 ] || fail "If-None-Match over two lines, the tag on the second: $status"
  fetch /index.html -H 'Range: bytes=0-9' -H "If-Range: $index_tag"
  [ "$status" = 200 ] || fail "a Range under If-Range: $status, not the whole"
  cmp -s "$work/body" "$site/index.html" || fail "a Range under If-Range: not the whole of index.html"
  fetch /index.html -H 'Accept-Encoding: gzip'
  cp "$work/body" "$work/index.gz"
  fetch /index.html -H 'Accept-Encoding: gzip' -H 'Range: bytes=0-99'
  [ "$status" = 206 ] || fail "a range of the gzip'd index.html: $status"
  [ "$(header Content-Encoding)" = gzip ] || fail "a range of the gzip'd index.html came without Content-Encoding: gzip"
  head -c 100 "$work/index.gz" | cmp -s - "$work/body" || fail "a range of the gzip'd index.html is not its first 100 bytes"
  next_is_whole "a HEAD" -I
  next_is_whole "a 304" -H "If-None-Match: $index_tag"
  echo "$what: headers over two lines are one list, If-Range gets the whole, a range of the gzip'd bytes is theirs; after a HEAD and a 304 the connection serves the next request whole"
}

compilers=()
for cc in gcc clang; do command -v "$cc" > /dev/null && compilers+=("$cc"); done
((${#compilers[@]})) || { echo "$0: neither gcc nor clang is installed" >&2; exit 1; }
# The last compiler that links a program under both sanitizers builds with them, so that
# a read past an entry or an overflow ends the server and fails the check.
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all"
sanitized=""
printf 'int main(void) { return 0; }\n' > "$work/probe.c"
for cc in "${compilers[@]}"; do
  # shellcheck disable=SC2086
  "$cc" $sanitize "$work/probe.c" -o "$work/probe" 2> /dev/null && sanitized=$cc
done
[ -n "$sanitized" ] || echo "no compiler here links a program under the sanitizers; the server runs without them"

for cc in "${compilers[@]}"; do
  what="$cc, building"
  build="$work/build-$cc"
  flags="-Wall -Wextra -Wpedantic -Wconversion -Werror"
  linker=()
  if [ "$cc" = "$sanitized" ]; then
    flags+=" $sanitize -fno-omit-frame-pointer"
    linker=(-DCMAKE_EXE_LINKER_FLAGS="$sanitize")
  fi
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_C_COMPILER="$cc" "${how[@]}" -DCMAKE_C_FLAGS="$flags" "${linker[@]}" \
    > "$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; fail "CMake could not configure"; }
  cmake --build "$build" > "$work/build.log" 2>&1 || { cat "$work/build.log" >&2; fail "the build failed"; }
  what=$cc
  [ "$cc" != "$sanitized" ] || what="$cc with AddressSanitizer and UndefinedBehaviorSanitizer"
  # gzip-only holds no raw copy of a file gzip shrinks: index.html's footer line is in the program only gzip'd.
  footer=$(grep -m 1 '<footer>' "$site/index.html") || fail "index.html has no <footer> line to look for"
  ! LC_ALL=C grep -qaF -- "$footer" "$build/evhttp_site" || fail "the program holds index.html's own bytes, though gzip-only stores them gzip'd alone"
  start "$build/evhttp_site"
  check_files
  check_requests
  check_more
  stop
done
