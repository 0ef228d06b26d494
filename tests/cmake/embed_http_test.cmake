# hexarray_http() and hexarray/http.hpp in a generated C++ project (no C
# language enabled, so the resolver's source is compiled as C++), one row:
#   cmake -DROW=view -DCOMPILER=<C++ compiler> -DSOURCE_DIR=<hexarray source> -DHEXARRAY=<built tool>
#         -DHEXARRAY_EMBED=<built hexarray-embed> -DWORK=<scratch dir> -DGENERATOR=<gen> -P embed_http_test.cmake
#   view  requests through hexarray::http::resolve over a collection stored
#         with gzip'd twins and one stored gzip'd alone; each answer's
#         status, what it sends and its bytes against the fixture's files,
#         gzip -dc, and cuts of them written here.
cmake_minimum_required(VERSION 3.18...4.2)

include("${CMAKE_CURRENT_LIST_DIR}/embed_common.cmake")

find_program(gzip NAMES gzip)
if(NOT gzip)
  message("skipped: no gzip, to read the gzip'd answers with")
  return()
endif()
if(NOT COMPILER)
  message("skipped: no C++ compiler")
  return()
endif()

file(MAKE_DIRECTORY "${src}/site/dir")
string(REPEAT "<p>a line of text that gzip shrinks well</p>\n" 40 html)
file(WRITE "${src}/site/index.html" "<!doctype html>\n${html}")
file(WRITE "${src}/site/dir/index.html" "${html}<!-- dir -->\n")
file(WRITE "${src}/site/dir-a.txt" "${html}")
file(WRITE "${src}/site/ab.txt" "ab")
random_file("${src}/site/random.bin" 700)

# Each request: METHOD, target, Accept-Encoding, Range; the program prints
# "<index> <status> <send> <location>" and writes the content to out/<index>.
# Row 7 takes its target from a longer buffer: a view need not end in a 0.
file(WRITE "${src}/main.cpp" [=[
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "hexarray/http.hpp"
#include "site.h"
#include "packed.h"

namespace {
void answer(int index, const hexarray::collection& files, const hexarray::http::request& request) {
    const hexarray_http_answer got = hexarray::http::resolve(files, request);
    std::string content(hexarray::http::content(got));
    if (got.send == HEXARRAY_HTTP_SEND_INFLATE) {
        const auto whole = files.read(got.entry);
        if (!whole) return;
        content.assign(reinterpret_cast<const char*>(whole->data()) + got.first, got.length);
    }
    std::ofstream("out/" + std::to_string(index), std::ios::binary) << content;
    std::printf("%d %d %d %s\n", index, got.status, got.send, got.location[0] != '\0' ? got.location : "-");
}
}  // namespace

int main() {
    const hexarray::collection site(site_collection), packed(packed_collection);
    const std::string longer = "/index.html.gz";
    answer(1, site, {"GET", "/index.html", {}, {}, {}});
    answer(2, site, {"GET", "/index.html", "gzip", {}, {}});
    answer(3, site, {"GET", "/dir?v=1", {}, {}, {}});
    answer(4, site, {"GET", "/dir/", "br", {}, {}});
    answer(5, site, {"GET", "/ab.txt", {}, {}, "bytes=-1"});
    answer(6, site, {"GET", "/missing", {}, {}, {}});
    answer(7, site, {"GET", std::string_view(longer).substr(0, 11), {}, {}, {}});
    answer(8, hexarray::collection(), {"GET", "/index.html", {}, {}, {}});
    answer(9, packed, {"GET", "/index.html", {}, {}, {}});
    answer(10, packed, {"GET", "/index.html", {}, {}, "bytes=5-9"});
    answer(11, packed, {"GET", "/index.html", "gzip", {}, {}});
    answer(12, site, {"HEAD", "/random.bin", "gzip", {}, {}});
    answer(13, site, {"POST", "/index.html", {}, {}, {}});
}
]=])
file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18)
project(http_view LANGUAGES CXX)
${imported}
add_executable(app main.cpp)
set_target_properties(app PROPERTIES CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON)
hexarray_embed_collection(app site DIRECTORY site COMPRESS gzip)
hexarray_embed_collection(app packed DIRECTORY site COMPRESS gzip-only)
hexarray_http(app)
")
run("${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${COMPILER}")
if(NOT rc EQUAL 0 AND out MATCHES "libdeflate")
  message("skipped: no libdeflate, which COMPRESS gzip-only needs: ${out}")
  return()
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configure failed:\n${out}")
endif()
must("${CMAKE_COMMAND}" --build "${bin}")
file(MAKE_DIRECTORY "${bin}/out")
execute_process(COMMAND "${bin}/app" WORKING_DIRECTORY "${bin}" RESULT_VARIABLE rc OUTPUT_VARIABLE printed)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the program failed (${rc}):\n${printed}")
endif()

# The answers by RFC 9110 and the resolver's header: status, send (1 data,
# 2 gzip, 3 inflate, 4 message, 0 nothing) and Location.
set(want "1 200 1 -
2 200 2 -
3 301 4 /dir/?v=1
4 200 1 -
5 206 1 -
6 404 4 -
7 200 1 -
8 404 4 -
9 200 3 -
10 206 3 -
11 200 2 -
12 200 1 -
13 405 4 -
")
if(NOT printed STREQUAL want)
  message(FATAL_ERROR "the answers are\n${printed}not\n${want}")
endif()

# The content of each against the fixture: whole files, gzip'd ones
# through gzip -dc, and parts cut here.
file(WRITE "${WORK}/b" "b")
file(READ "${src}/site/index.html" index)
string(SUBSTRING "${index}" 5 5 part)
file(WRITE "${WORK}/part" "${part}")
foreach(pair IN ITEMS "1=${src}/site/index.html" "4=${src}/site/dir/index.html" "5=${WORK}/b"
                      "7=${src}/site/index.html" "9=${src}/site/index.html" "10=${WORK}/part"
                      "12=${src}/site/random.bin")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 index)
  list(GET pair 1 file)
  run("${CMAKE_COMMAND}" -E compare_files "${bin}/out/${index}" "${file}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "answer ${index}: its content is not the bytes of ${file}")
  endif()
endforeach()
foreach(index 2 11)
  execute_process(COMMAND "${gzip}" -dc "${bin}/out/${index}" OUTPUT_FILE "${WORK}/inflated" RESULT_VARIABLE rc)
  run("${CMAKE_COMMAND}" -E compare_files "${WORK}/inflated" "${src}/site/index.html")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "answer ${index}: its gzip'd content does not decode to index.html")
  endif()
endforeach()
file(READ "${bin}/out/13" refused)
if(NOT refused MATCHES "GET and HEAD")
  message(FATAL_ERROR "answer 13: the 405's text is '${refused}'")
endif()
message(STATUS "13 requests through hexarray::http::resolve answered as RFC 9110 says, each content the file's bytes")
