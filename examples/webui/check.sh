#!/usr/bin/env bash
# Builds this example the way a user would, with gcc and with clang where
# each is installed and every warning an error (the last of them that links
# it under AddressSanitizer too), each with both stores of WEBUI_COMPRESS:
# gzip (each file beside its gzip'd twin) and gzip-only (the gzip'd bytes
# alone where smaller, inflated for a client without gzip). Each serves
# site/ on a free loopback port, and the check sees what a client gets:
# every file's bytes, raw and gzip'd, its headers, each status the server
# answers with, the paths that try to leave the collection, its access
# log, 200 slow half-sent requests from 127.0.0.2 (slow_clients.py) during
# which a GET must still answer; then loads the page in headless Chromium
# from each store and checks that its script ran and its stylesheet
# applied, keeping a screenshot of each, and that Chromium connected to no
# host but the server.
#   examples/webui/check.sh --prefix DIR   hexarray installed in DIR
#   examples/webui/check.sh --source DIR   hexarray's source in the same build
# and, after either:
#   --artefacts DIR   where screenshot-gzip.png and screenshot-gzip-only.png go
#                     (build/webui-artefacts in the repository)
#   --no-browser      leave the page's checks out where chromium is not installed
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# Every step is bounded on its own (curl --max-time, timeout on chromium),
# and the whole run too, so that a server that stops answering fails the check.
if [ -z "${WEBUI_CHECK_BOUNDED-}" ]; then
  WEBUI_CHECK_BOUNDED=1 exec timeout --kill-after=10 900 bash "$0" "$@"
fi

usage() {
  echo "usage: $0 (--prefix DIR | --source DIR) [--artefacts DIR] [--no-browser]" >&2
  exit 2
}
how=()
artefacts="$(cd "$here/../.." && pwd)/build/webui-artefacts"
browser=1
while (($#)); do
  case $1 in
    --prefix) [ $# -ge 2 ] || usage; how=(-Dhexarray_DIR="$(realpath "$2")/lib/cmake/hexarray"); shift 2 ;;
    --source) [ $# -ge 2 ] || usage; how=(-DHEXARRAY_SOURCE_DIR="$(realpath "$2")"); shift 2 ;;
    --artefacts) [ $# -ge 2 ] || usage; artefacts=$2; shift 2 ;;
    --no-browser) browser=0; shift ;;
    *) usage ;;
  esac
done
((${#how[@]})) || usage
for tool in curl gzip cmp sha256sum python3; do
  command -v "$tool" > /dev/null || { echo "$0: $tool is not installed" >&2; exit 1; }
done
if ((browser)) && ! command -v chromium > /dev/null; then
  echo "$0: chromium is not installed (Debian's chromium package), so the page cannot be loaded;" \
       "install it, or pass --no-browser to leave the page's checks out" >&2
  exit 1
fi

site="$here/site"
work=$(mktemp -d /tmp/webui-check.XXXXXX)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2> /dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
# timeout ends the run with SIGTERM, after which the server must not outlive it.
trap 'exit 1' TERM INT

what=""
fail() {
  echo "webui check, $what: $*" >&2
  if [ -s "$work/server.err" ]; then echo "the server said:" >&2; tail -n 40 "$work/server.err" >&2; fi
  exit 1
}

# The server binds port 0, the kernel picks a free one, and the server prints it.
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
  # Listening on the loopback address alone: /proc/net/tcp's local address
  # is hexadecimal, 0100007F for 127.0.0.1; state 0A is LISTEN.
  local listening
  listening=$(awk -v port="$(printf '%04X' "$port")" '$4 == "0A" && $2 ~ ":" port "$" { print $2 }' /proc/net/tcp)
  [ "$listening" = "0100007F:$(printf '%04X' "$port")" ] || fail "port $port is bound as '$listening', not on 127.0.0.1 alone"
}
stop() {
  local status=0
  kill -TERM "$server_pid"
  wait "$server_pid" || status=$?
  server_pid=""
  [ "$status" -eq 0 ] || fail "the server ended with status $status on SIGTERM"
}

# fetch PATH [CURL OPTION...]: the status in $status, the headers in
# $work/headers, the body in $work/body and its length in $size (0 for a
# HEAD, whose $work/body curl fills with the headers); paths go out as written.
fetch() {
  local path=$1 got
  shift
  got=$(curl -sS --path-as-is --max-time 10 -o "$work/body" -D "$work/headers" -w '%{http_code} %{size_download}' \
    "$@" "$base$path") || fail "curl could not fetch '$path'"
  status=${got% *} size=${got#* }
}
# header NAME [FILE]: the value of the last fetch's header NAME (or FILE's), or nothing.
header() { tr -d '\r' < "${2-$work/headers}" | sed -n "s/^$1: *//Ip"; }

# cached_fields WHAT: the 304 whose headers are in $work/headers.304 against
# the 200 of the same request without If-None-Match in $work/headers. RFC
# 9110 15.4.5: a 304 carries the fields a 200 would, for a cache to update
# what it holds (ETag, Cache-Control, Vary, and Date), and no other metadata
# of the representation; a Content-Length only where it is the 200's (8.6).
cached_fields() {
  local request=$1 name value
  for name in ETag Cache-Control Vary; do
    value=$(header "$name" "$work/headers.304")
    [ "$value" = "$(header "$name")" ] || fail "$request: a 304 with $name '$value', the 200 has '$(header "$name")'"
  done
  [ -n "$(header Date "$work/headers.304")" ] || fail "$request: a 304 without Date"
  for name in Content-Type X-Content-Type-Options Content-Encoding; do
    value=$(header "$name" "$work/headers.304")
    [ -z "$value" ] || fail "$request: a 304 with $name '$value', which describes a body it has not"
  done
  value=$(header Content-Length "$work/headers.304")
  [ -z "$value" ] || [ "$value" = "$(header Content-Length)" ] ||
    fail "$request: a 304 with Content-Length $value, the 200 has '$(header Content-Length)'"
}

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
# Whether gzip -9n makes the file smaller, which is when the collection holds gzip'd bytes for it.
shrinks() { [ "$(gzip -9n < "$site/$1" | wc -c)" -lt "$(wc -c < "$site/$1")" ]; }

# The media type each extension of site/ is sent with: the registered type,
# and UTF-8 for text (SVG is XML).
declare -A types=(
  [html]="text/html; charset=utf-8" [css]="text/css; charset=utf-8" [js]="text/javascript; charset=utf-8"
  [svg]="image/svg+xml; charset=utf-8" [txt]="text/plain; charset=utf-8" [png]="image/png"
  [ico]="image/vnd.microsoft.icon"
)

# Every file of site/ but the hidden ones, which the collection leaves out.
files() { (cd "$site" && find . -type f ! -path '*/.*' | sed 's|^\./||' | LC_ALL=C sort); }

check_files() {
  local name path length type zipped=0 count=0
  while IFS= read -r name; do
    path="/$(encode "$name")"
    length=$(wc -c < "$site/$name")
    type=${types[${name##*.}]-}
    [ -n "$type" ] || fail "'$name' has an extension the table of types lacks"
    fetch "$path"
    [ "$status" = 200 ] || fail "'$name' answered $status"
    cmp -s "$work/body" "$site/$name" || fail "'$name' is not the file's bytes"
    [ "$(header Content-Length)" = "$length" ] || fail "'$name' has Content-Length '$(header Content-Length)', the file $length bytes"
    [ "$(header ETag)" = "\"$(sha "$name")\"" ] || fail "'$name' has ETag '$(header ETag)'"
    [ "$(header Content-Type)" = "$type" ] || fail "'$name' has Content-Type '$(header Content-Type)', not '$type'"
    [ -z "$(header Content-Encoding)" ] || fail "'$name' was encoded for a client that asked for no coding"
    if shrinks "$name"; then
      header Vary | grep -qi 'Accept-Encoding' || fail "'$name' has gzip'd bytes but no Vary: Accept-Encoding"
    fi
    fetch "$path" -H 'Accept-Encoding: gzip'
    [ "$status" = 200 ] || fail "'$name' answered $status to a client that takes gzip"
    if shrinks "$name"; then
      [ "$(header Content-Encoding)" = gzip ] || fail "'$name' shrinks with gzip but came without Content-Encoding: gzip"
      gzip -dc < "$work/body" | cmp -s - "$site/$name" || fail "'$name' gzip'd does not decode to the file"
      [ "$(header Content-Length)" = "$(wc -c < "$work/body")" ] || fail "'$name' gzip'd has a wrong Content-Length"
      # The gzip'd bytes are a representation of their own, with a tag of their own.
      [ "$(header ETag)" = "\"$(sha "$name")-gzip\"" ] || fail "'$name' gzip'd has ETag '$(header ETag)', not its own"
      header Vary | grep -qi 'Accept-Encoding' || fail "'$name' gzip'd has no Vary: Accept-Encoding"
      zipped=$((zipped + 1))
    else
      [ -z "$(header Content-Encoding)" ] || fail "'$name' came gzip'd though gzip makes it no smaller"
      cmp -s "$work/body" "$site/$name" || fail "'$name' is not the file's bytes to a client that takes gzip"
    fi
    count=$((count + 1))
  done < <(files)
  echo "$what: each of the $count files of site/ fetched is the file, with its length, ETag and type; gzip'd where that is smaller ($zipped files), decoding to the file"
}

# What each request gets: METHOD|PATH|REQUEST HEADER or -|STATUS|AFTER, where
# AFTER is file:NAME (the body is the file), head:NAME (no body, the file's
# length), 304:NAME (no body, the file's tag, the 200's fields for a cache
# and none that describe a body), location:URL, allow:METHODS,
# or - (the status alone). Nothing outside the collection can answer 200:
# the server reads no file, and a path with a . or .. part, an empty one or
# a backslash, spelled out or escaped, is refused before the lookup, even
# where it would resolve to a name inside.
index_tag="\"$(sha index.html)\""
requests=(
  # Entries, folders and their index.html, names case by case.
  "GET|/|-|200|file:index.html"
  "GET|/index.html|-|200|file:index.html"
  "GET|/docs/|-|200|file:docs/index.html"
  "GET|/docs|-|301|location:/docs/"
  "GET|/img|-|301|location:/img/"
  "GET|/img/|-|404|-"
  "GET|/docs/index.html/|-|404|-"
  "GET|/missing.html|-|404|-"
  "GET|/Index.html|-|404|-"
  "GET|/doc|-|404|-"
  "GET|/index.html?v=2|-|200|file:index.html"
  "GET|/docs?v=2|-|301|location:/docs/?v=2"
  "GET|/docs?a=%2F&b=c|-|301|location:/docs/?a=%2F&b=c"
  # Escapes decode, in either case; bad ones and a 0 byte are refused.
  "GET|/%69ndex.html|-|200|file:index.html"
  "GET|/docs/%C3%BCber%20uns.html|-|200|file:docs/über uns.html"
  "GET|/docs/%c3%bcber%20uns.html|-|200|file:docs/über uns.html"
  "GET|/%64ocs|-|301|location:/%64ocs/"
  "GET|/css%2Fstyle.css|-|200|file:css/style.css"
  "GET|/%zz|-|400|-"
  "GET|/%4|-|400|-"
  "GET|/index.html%|-|400|-"
  "GET|/index%00.html|-|400|-"
  "GET|/index.html%00|-|400|-"
  "GET|/index.html%00.png|-|400|-"
  # Paths that try to leave the collection, or to reach a name another way.
  "GET|/../etc/passwd|-|400|-"
  "GET|/..|-|400|-"
  "GET|/docs/..|-|400|-"
  "GET|/docs/../index.html|-|400|-"
  "GET|/%2e%2e/etc/passwd|-|400|-"
  "GET|/%2E%2E%2Fetc%2Fpasswd|-|400|-"
  "GET|/.%2e/etc/passwd|-|400|-"
  "GET|/..%2fetc%2fpasswd|-|400|-"
  "GET|/docs/%2e%2e/%2e%2e/etc/passwd|-|400|-"
  "GET|/..%00/etc/passwd|-|400|-"
  "GET|//etc/passwd|-|400|-"
  "GET|/%2fetc/passwd|-|400|-"
  "GET|/%2F%2Fexample.com|-|400|-"
  "GET|/docs//index.html|-|400|-"
  "GET|/.|-|400|-"
  "GET|/./index.html|-|400|-"
  "GET|/css/./style.css|-|400|-"
  "GET|/%2e/index.html|-|400|-"
  "GET|/..\\etc\\passwd|-|400|-"
  "GET|/css\\style.css|-|400|-"
  "GET|/css%5cstyle.css|-|400|-"
  "GET|/..%5c..%5cetc%5cpasswd|-|400|-"
  "GET|/etc/passwd|-|404|-"
  "GET|/proc/self/environ|-|404|-"
  "GET|/...|-|404|-"
  "GET|/$(printf 'a%.0s' $(seq 1100))|-|414|-"
  # HEAD: the GET's headers and length, no body.
  "HEAD|/index.html|-|200|head:index.html"
  "HEAD|/robots.txt|-|200|head:robots.txt"
  "HEAD|/css/print.css|-|200|head:css/print.css"
  "HEAD|/docs|-|301|location:/docs/"
  "HEAD|/missing.html|-|404|-"
  # Every other method, whatever the path.
  "POST|/index.html|-|405|allow:GET, HEAD"
  "PUT|/index.html|-|405|allow:GET, HEAD"
  "DELETE|/index.html|-|405|allow:GET, HEAD"
  "PATCH|/missing.html|-|405|allow:GET, HEAD"
  "OPTIONS|/|-|405|allow:GET, HEAD"
  "TRACE|/|-|405|allow:GET, HEAD"
  # If-None-Match: a tag of the list, weak or strong, or *, gives 304 (a weak comparison).
  "GET|/index.html|If-None-Match: $index_tag|304|304:index.html"
  "GET|/|If-None-Match: $index_tag|304|304:index.html"
  "HEAD|/index.html|If-None-Match: $index_tag|304|304:index.html"
  "GET|/index.html|If-None-Match: W/$index_tag|304|304:index.html"
  "GET|/index.html|If-None-Match: \"00\", W/\"11\",$index_tag|304|304:index.html"
  "GET|/index.html|If-None-Match: *|304|304:index.html"
  "GET|/robots.txt|If-None-Match: \"$(sha robots.txt)\"|304|304:robots.txt"
  "GET|/index.html|If-None-Match: \"$(sha robots.txt)\"|200|file:index.html"
  "GET|/index.html|If-None-Match: \"$(sha index.html | cut -c1-63)\"|200|file:index.html"
  "GET|/index.html|If-None-Match: $(sha index.html)|200|file:index.html"
  "GET|/index.html|If-None-Match: \"\"|200|file:index.html"
  "GET|/missing.html|If-None-Match: *|404|-"
  # Range: one satisfiable range of the file's bytes gets 206 and those bytes;
  # one past its end 416; several, or one it cannot read, the whole.
  "GET|/robots.txt|Range: bytes=0-9|206|part:robots.txt:0:9"
  "GET|/robots.txt|Range: bytes=-5|206|part:robots.txt:-5:"
  "GET|/robots.txt|Range: bytes=3-|206|part:robots.txt:3:"
  "GET|/robots.txt|Range: bytes=100000-|416|-"
  "GET|/robots.txt|Range: bytes=0-1, 3-4|200|file:robots.txt"
  "GET|/robots.txt|Range: lines=1-2|200|file:robots.txt"
  "HEAD|/robots.txt|Range: bytes=0-9|200|head:robots.txt"
)

# Paths at the server's limit: up to 1023 bytes, the leading / counted, are
# taken (these name no entry), longer ones refused; a folder's, ending in /,
# is looked up with index.html after it, which must fit where it is put.
for length in 1022 1023 1024; do
  for end in / a; do
    want=404
    [ "$length" -le 1023 ] || want=414
    requests+=("GET|/$(printf 'a%.0s' $(seq $((length - 2))))$end|-|$want|-")
  done
done

check_requests() {
  local row method path extra want after options plain target length name first last
  for row in "${requests[@]}"; do
    IFS='|' read -r method path extra want after <<< "$row"
    options=(-X "$method")
    [ "$method" = HEAD ] && options=(-I)
    plain=("${options[@]}")
    target=$path
    [ "$extra" = - ] || options+=(-H "$extra")
    fetch "$path" "${options[@]}"
    [ "$extra" = - ] || path+=" with $extra"
    [ "$status" = "$want" ] || fail "$method $path: $status, not $want"
    case $after in
      file:*)
        cmp -s "$work/body" "$site/${after#file:}" || fail "$method $path: not the bytes of ${after#file:}"
        [ "$(header Content-Length)" = "$size" ] || fail "$method $path: Content-Length is not the body's" ;;
      head:*)
        [ "$size" = 0 ] || fail "$method $path: a body of $size bytes"
        [ "$(header Content-Length)" = "$(wc -c < "$site/${after#head:}")" ] || fail "$method $path: Content-Length is not the file's" ;;
      304:*)
        # RFC 9110: no body, the tag, and a Content-Length only where it is the 200's.
        [ "$size" = 0 ] || fail "$method $path: a 304 with $size bytes"
        [ "$(header ETag)" = "\"$(sha "${after#304:}")\"" ] || fail "$method $path: a 304 without the entry's tag"
        length=$(header Content-Length)
        [ -z "$length" ] || [ "$length" = "$(wc -c < "$site/${after#304:}")" ] || fail "$method $path: a 304 with Content-Length $length"
        cp "$work/headers" "$work/headers.304"
        fetch "$target" "${plain[@]}"
        [ "$status" = 200 ] || fail "$method $target without If-None-Match: $status, not 200"
        cached_fields "$method $path" ;;
      part:*)
        # The part as tail and head cut it from the file, and its Content-Range.
        IFS=: read -r _ name first last <<< "$after"
        length=$(wc -c < "$site/$name")
        case $first in -*) first=$((length + first)) ;; esac
        [ -n "$last" ] || last=$((length - 1))
        tail -c +$((first + 1)) "$site/$name" | head -c $((last - first + 1)) | cmp -s - "$work/body" ||
          fail "$method $path: not bytes $first-$last of $name"
        [ "$(header Content-Range)" = "bytes $first-$last/$length" ] || fail "$method $path: Content-Range '$(header Content-Range)'" ;;
      location:*)
        [ "$(header Location)" = "${after#location:}" ] || fail "$method $path: Location '$(header Location)', not '${after#location:}'" ;;
      allow:*)
        [ "$(header Allow)" = "${after#allow:}" ] || fail "$method $path: Allow '$(header Allow)', not '${after#allow:}'" ;;
    esac
  done
  # Request targets that are no path: the whole URL names its path; anything else is refused.
  status=$(curl -sS --max-time 10 -o "$work/body" -w '%{http_code}' --request-target "$base/docs/" "$base/")
  [ "$status" = 200 ] || fail "the whole URL as the target: $status"
  cmp -s "$work/body" "$site/docs/index.html" || fail "the whole URL as the target: not docs/index.html"
  for target in index.html '*' 'HTTP://127.0.0.1'; do
    status=$(curl -sS --max-time 10 -o /dev/null -w '%{http_code}' --request-target "$target" "$base/")
    case $target in HTTP:*) want=200 ;; *) want=400 ;; esac
    [ "$status" = "$want" ] || fail "GET with the target '$target': $status, not $want"
  done
  echo "$what: ${#requests[@]} requests and 4 request targets answered as the table says (statuses 200, 206, 301, 304, 400, 404, 405, 414, 416)"
}

# Accept-Encoding values and whether they take gzip, by RFC 9110: a coding
# named, gzip or x-gzip in any case, with a q above 0, or else * above 0.
codings=(
  "gzip|yes" "GZIP|yes" "x-gzip|yes" "deflate, gzip, br|yes" "gzip;q=0.5|yes" "gzip ; q=1.0|yes"
  "gzip;q=0.001|yes" "br;q=1, gzip;q=0.1|yes" "*|yes" "*;q=0.5|yes"
  "gzip;q=0|no" "gzip;Q=0|no" "gzip; q=0.000|no" "gzip;q=0.|no" "gzip ;q=0, deflate|no" "*;q=0|no"
  "*, gzip;q=0|no" "gzip;q=0, *|no" "br|no" "deflate|no" "identity|no" "gzipped|no" "gzip2|no" "|no"
)

check_codings() {
  local row value want got
  shrinks index.html || fail "index.html does not shrink with gzip, so it cannot show the codings"
  for row in "${codings[@]}"; do
    IFS='|' read -r value want <<< "$row"
    fetch /index.html -H "Accept-Encoding: $value"
    got=no
    [ "$(header Content-Encoding)" = gzip ] && got=yes
    [ "$got" = "$want" ] || fail "Accept-Encoding: '$value' took gzip: $got, not $want"
    if [ "$got" = yes ]; then gzip -dc < "$work/body" | cmp -s - "$site/index.html"; else cmp -s "$work/body" "$site/index.html"; fi ||
      fail "Accept-Encoding: '$value': the body is not index.html"
  done
  # A list over two lines of a header is one list.
  fetch /index.html -H 'Accept-Encoding: br' -H 'Accept-Encoding: gzip'
  [ "$(header Content-Encoding)" = gzip ] || fail "Accept-Encoding over two lines: no gzip"
  fetch /index.html -H 'If-None-Match: "00"' -H "If-None-Match: $index_tag"
  [ "$status" = 304 ] || fail "If-None-Match over two lines: $status"
  # Each representation is matched by its own tag: the gzip'd one's is not the file's.
  index_gzip_tag="\"$(sha index.html)-gzip\""
  fetch /index.html -H 'Accept-Encoding: gzip' -H "If-None-Match: $index_gzip_tag"
  [ "$status" = 304 ] && [ "$(header ETag)" = "$index_gzip_tag" ] || fail "the gzip'd tag to a gzip client: $status"
  [ "$size" = 0 ] || fail "the gzip'd tag to a gzip client: a 304 with $size bytes"
  cp "$work/headers" "$work/headers.304"
  fetch /index.html -H 'Accept-Encoding: gzip'
  cached_fields "the gzip'd tag to a gzip client"
  fetch /index.html -H 'Accept-Encoding: gzip' -H "If-None-Match: $index_tag"
  [ "$status" = 200 ] && [ "$(header Content-Encoding)" = gzip ] || fail "the file's tag to a gzip client: $status"
  fetch /index.html -H "If-None-Match: $index_gzip_tag"
  [ "$status" = 200 ] && [ -z "$(header Content-Encoding)" ] || fail "the gzip'd tag to a client without gzip: $status"
  echo "$what: ${#codings[@]} Accept-Encoding values and lists over two header lines answered by their rule"
}

# A 304, a HEAD, a 404 and a gzip'd body leave nothing else on a kept-alive
# connection: the next request on it gets its own bytes, and no new connection.
next_is_whole() {
  local first=$1 connects
  shift
  connects=$(curl -sS --path-as-is --max-time 10 -o /dev/null "$@" --next \
    -sS --max-time 10 -o "$work/body" -w '%{num_connects}' "$base/robots.txt") || fail "two requests on one connection"
  cmp -s "$work/body" "$site/robots.txt" || fail "after $first, the next request on the connection got other bytes"
  [ "$connects" = 0 ] || fail "after $first, curl opened another connection"
}
check_connection() {
  next_is_whole "a 304" -H "If-None-Match: $index_tag" "$base/index.html"
  next_is_whole "a HEAD" -I "$base/index.html"
  next_is_whole "a 404" "$base/missing.html"
  next_is_whole "a gzip'd body" -H 'Accept-Encoding: gzip' "$base/index.html"
  echo "$what: after a 304, a HEAD, a 404 and a gzip'd body the kept-alive connection serves the next request whole"
}

# The stylesheet's colour for h1, as getComputedStyle writes it: #rrggbb as rgb(r, g, b).
heading_color() {
  local hex
  hex=$(sed -n '/^h1 {/,/}/s/.*[^-]color: *#\([0-9a-fA-F]\{6\}\);.*/\1/p' "$site/css/style.css")
  [ -n "$hex" ] || fail "css/style.css gives h1 no #rrggbb color"
  printf 'rgb(%d, %d, %d)' "0x${hex:0:2}" "0x${hex:2:2}" "0x${hex:4:2}"
}

# Chromium asks no host but the server: its background services are off as
# far as switches turn them off, every other host resolves to nothing
# (~NOTFOUND), and its net-log, one a run, shows every connection it made.
chromium_runs=0
chromium_run() {
  chromium_runs=$((chromium_runs + 1))
  timeout 90 chromium --headless --disable-gpu --no-sandbox --no-first-run --user-data-dir="$work/chromium" \
    --virtual-time-budget=5000 --disable-background-networking --disable-component-update --disable-sync \
    --disable-default-apps --disable-extensions --disable-spell-checking \
    --disable-features=NetworkTimeServiceQuerying,SpellCheck,OptimizationHints,MediaRouter,AutofillServerCommunication \
    --host-resolver-rules="MAP * ~NOTFOUND, EXCLUDE 127.0.0.1" --log-net-log="$work/net-$chromium_runs.json" \
    "$@" 2>> "$work/chromium.log" ||
    fail "chromium failed: $(tail -n 20 "$work/chromium.log")"
}

# From Chromium's net-log: every TCP connection it opened, and every UDP
# datagram it sent, must be to the server, and every host it resolved
# 127.0.0.1. A UDP connect() that sends nothing (its IPv6 reachability
# check) is a route lookup of the kernel's alone: counted, not refused.
# Prints how many requests for other hosts Chromium started: those got no
# address, so they never left the machine.
chromium_hosts() {
  python3 - "$port" "$work"/net-*.json <<'PY'
import json, re, sys
port, logs = sys.argv[1], sys.argv[2:]
server = "127.0.0.1:" + port
connects = outside = lookups = 0
for log in logs:
    with open(log) as f:
        d = json.load(f)
    types = {v: k for k, v in d["constants"]["logEventTypes"].items()}
    udp = {}  # source id -> the address a UDP socket was connected to
    for e in d["events"]:
        t, p, source = types.get(e["type"], ""), e.get("params", {}), e.get("source", {}).get("id")
        if t == "TCP_CONNECT_ATTEMPT" and "address" in p:
            connects += 1
            if p["address"] != server:
                sys.exit(f"{log}: Chromium connected to {p['address']}")
        if t == "UDP_CONNECT" and "address" in p:
            udp[source] = p["address"]
            lookups += 1
        if t in ("UDP_BYTES_SENT", "UDP_SEND_ERROR"):
            sys.exit(f"{log}: Chromium sent a datagram to {udp.get(source, p.get('address', '?'))}")
        if t == "HOST_RESOLVER_MANAGER_JOB" or t.startswith("HOST_RESOLVER_DNS"):
            for a in re.findall(r"\b\d+\.\d+\.\d+\.\d+\b", json.dumps(p.get("results", p.get("address_list", "")))):
                if a != "127.0.0.1":
                    sys.exit(f"{log}: a host resolved to {a}")
        if t == "URL_REQUEST_START_JOB" and "url" in p and not p["url"].startswith("http://" + server + "/"):
            outside += 1
if connects == 0:
    sys.exit("the net-logs show no connection at all, so they prove nothing")
print(f"{connects} TCP connections, all to {server}; no datagram sent; {lookups} UDP route lookups that send nothing;"
      f" {outside} requests for other hosts, none resolved (--host-resolver-rules)")
PY
}

check_browser() {
  local dom want_color images hosts
  rm -f "$work"/net-*.json
  chromium_run --dump-dom "$base/" > "$work/dom.html"
  dom=$(cat "$work/dom.html")
  grep -q '<body data-ran="yes">' <<< "$dom" || fail "the page's body has no data-ran=\"yes\": its script did not run"
  grep -q '<p id="status">The script ran and rewrote this line.</p>' <<< "$dom" || fail "the script's text is not in the page"
  want_color=$(heading_color)
  grep -qF "<code id=\"heading-color\">$want_color</code>" <<< "$dom" ||
    fail "the heading's colour is not the stylesheet's $want_color: $(grep -o '<code id="heading-color">[^<]*' <<< "$dom")"
  images=$(grep -c '<img ' "$site/index.html")
  grep -qF "<code id=\"images\">$images of $images</code>" <<< "$dom" ||
    fail "not every image of the page loaded: $(grep -o '<code id="images">[^<]*' <<< "$dom")"
  chromium_run --screenshot="$work/screenshot.png" --window-size=1024,640 "$base/" > /dev/null
  [ "$(head -c 8 "$work/screenshot.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "chromium's screenshot is no PNG"
  mkdir -p "$artefacts"
  cp "$work/screenshot.png" "$artefacts/screenshot-$store.png"
  hosts=$(chromium_hosts) || fail "Chromium asked a host other than the server: $hosts"
  echo "$what: in Chromium the script ran, the heading is $want_color as the stylesheet says, $images of $images images loaded;" \
       "screenshot in $artefacts/screenshot-$store.png"
  echo "$what: Chromium's net-logs: $hosts"
}

# One access-log line a request on the server's stderr: address, method,
# target as sent, status, bytes sent, milliseconds.
check_log() {
  local line want
  fetch '/robots.txt?x=1' -X GET
  sleep 0.2
  line=$(grep -a ' /robots.txt?x=1 ' "$work/server.err" | tail -n 1)
  want="^127\.0\.0\.1 GET /robots\.txt\?x=1 200 $(wc -c < "$site/robots.txt") [0-9]+\$"
  [[ $line =~ $want ]] || fail "the access log's line for GET /robots.txt?x=1 is '$line'"
  echo "$what: the access log has one line a request: '$line'"
}

# Slow clients, from another loopback address: 200 connections that send a
# request's first line and then a byte every 2 s. The server takes 8 from an
# address and closes the rest as they come; it ends the 8 at its 10 s
# deadline however they trickle; and a GET from 127.0.0.1 answers within
# 2 s while they try, and after. Bounded: 200 connections, 16 s.
check_slow() {
  local slow_pid got at took=""
  python3 "$here/slow_clients.py" "$port" 200 16 127.0.0.2 > "$work/slow.out" & slow_pid=$!
  for at in 3 9; do
    sleep "$at"
    got=$(curl -sS --max-time 2 -o "$work/body" -w '%{http_code} %{time_total}' "$base/robots.txt") ||
      fail "a GET during the slow clients got no answer in 2 s"
    [ "${got% *}" = 200 ] && cmp -s "$work/body" "$site/robots.txt" || fail "a GET during the slow clients: $got"
    took+=" ${got#* }"
  done
  wait "$slow_pid" || fail "slow_clients.py failed"
  got=$(cat "$work/slow.out")
  [[ $got =~ ^opened\ 200,\ ended\ by\ the\ server\ within\ 1\ s\ 192,\ later\ 8\ \(the\ last\ (1[0-2]|9)\.[0-9]\ s.*still\ open\ after\ 16\ s\ 0$ ]] ||
    fail "the slow clients: $got; not 192 closed as they came and 8 at the 10 s deadline"
  [ "$(grep -c '^127\.0\.0\.2 - - closed at the 10 s deadline$' "$work/server.err")" = 8 ] ||
    fail "the server's log does not say it closed 8 connections of 127.0.0.2 at its deadline"
  echo "$what: slow clients: $got; GETs from 127.0.0.1 at 3 s and 12 s answered in$took s"
}

compilers=()
for cc in gcc clang; do command -v "$cc" > /dev/null && compilers+=("$cc"); done
((${#compilers[@]})) || { echo "$0: neither gcc nor clang is installed" >&2; exit 1; }
# The last compiler that links a program under AddressSanitizer builds the
# server with it, so that a write past a buffer (a long path, say) ends the
# server and fails the check, the sanitizer's report in what it said.
asan=""
for cc in "${compilers[@]}"; do
  printf 'int main(void) { return 0; }\n' > "$work/asan.c"
  "$cc" -fsanitize=address "$work/asan.c" -o "$work/asan" 2> /dev/null && asan=$cc
done
[ -n "$asan" ] || echo "no compiler here links a program under AddressSanitizer; the server runs without it"
# gzip-only holds no raw copy of a file that gzip shrinks: index.html's
# footer line, in no other file, is in that program only gzip'd.
check_store() {
  local line
  line=$(grep -m 1 '<footer>' "$site/index.html") || fail "index.html has no <footer> line to look for"
  if LC_ALL=C grep -qaF -- "$line" "$build/webui"; then
    [ "$store" = gzip ] || fail "the program holds index.html's own bytes, though $store stores them gzip'd alone"
  else
    [ "$store" = gzip-only ] || fail "the program lacks index.html's own bytes, though $store stores them"
  fi
  echo "$what: the program holds index.html's own bytes: $([ "$store" = gzip ] && echo yes || echo "no, its gzip'd bytes alone")"
}

for build_row in "${compilers[@]/%/ gzip}" "${compilers[@]/%/ gzip-only}"; do
  cc=${build_row% *} store=${build_row#* }
  what="$cc, $store, building"
  build="$work/build-$cc-$store"
  flags="-Wall -Wextra -Wpedantic -Wconversion -Werror"
  sanitizer=()
  if [ "$cc" = "$asan" ]; then
    flags+=" -fsanitize=address -fno-omit-frame-pointer"
    sanitizer=(-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address)
  fi
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_C_COMPILER="$cc" -DWEBUI_COMPRESS="$store" "${how[@]}" \
    -DCMAKE_C_FLAGS="$flags" "${sanitizer[@]}" \
    > "$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; fail "CMake could not configure"; }
  cmake --build "$build" > "$work/build.log" 2>&1 || { cat "$work/build.log" >&2; fail "the build failed"; }
  what="$cc, $store"
  [ "$cc" != "$asan" ] || what="$cc with AddressSanitizer, $store"
  check_store
  start "$build/webui"
  check_files
  check_requests
  check_codings
  check_connection
  check_log
  check_slow
  if ((browser)) && [ "$cc" = "${compilers[0]}" ]; then check_browser; fi
  stop
done
((browser)) || echo "the page was not loaded in a browser (--no-browser)"
