# Drives what a server needs of a collection, in small generated projects,
# one row of a table:
#   cmake -DROW=<row> -DCOMPILER=<path> -DSOURCE_DIR=<hexarray source> -DHEXARRAY=<built tool>
#         -DWORK=<scratch dir> -DGENERATOR=<gen> -P embed_web_test.cmake
#   fields    each entry's media type (by extension, any case, and as
#             MEDIA_TYPES overrides it), its gzip'd bytes (where gzip -9n
#             shrinks the file: smaller, and gzip -dc gives the file), and
#             <name>_list's run for nested, empty, missing and
#             prefix-sharing folders, on each way
#             the units take; from C++, hexarray/collection.hpp's view
#             against the C functions
#   refusals  each option refused at configure time, with its message
cmake_minimum_required(VERSION 3.18...4.2)

include("${CMAKE_CURRENT_LIST_DIR}/embed_common.cmake")
compiler_facts("${COMPILER}")

find_program(gzip NAMES gzip)
if(NOT gzip)
  message("skipped: no gzip, which COMPRESS gzip needs")
  return()
endif()

# The fixture: names that start one another, cases, bytes above 0x7f, tiny
# and incompressible files beside compressible ones.
macro(write_site)
  file(MAKE_DIRECTORY "${src}/site/dir/sub" "${src}/site/dir2" "${src}/site/dir-a" "${src}/site/été")
  string(REPEAT "<p>a line of text that gzip shrinks well</p>\n" 80 html)
  file(WRITE "${src}/site/index.html" "<!doctype html>\n${html}")
  string(REPEAT "document.body.dataset.ran = 'yes';\n" 40 js)
  file(WRITE "${src}/site/App.JS" "${js}")
  string(REPEAT "body { color: rgb(1, 2, 3); }\n" 30 css)
  file(WRITE "${src}/site/dir/style.css" "${css}")
  string(REPEAT "# A heading\n\nSome text.\n" 20 md)
  file(WRITE "${src}/site/notes.md" "${md}")
  file(WRITE "${src}/site/dir/sub/logo.svg" "<svg xmlns=\"http://www.w3.org/2000/svg\"/>")
  file(WRITE "${src}/site/dir/data.json" "{}")
  file(WRITE "${src}/site/dir2/z.txt" "z")
  file(WRITE "${src}/site/dir-a/q.txt" "${md}")
  file(WRITE "${src}/site/dir.b" "${md}")
  file(WRITE "${src}/site/tiny.txt" "a")
  file(WRITE "${src}/site/noext" "${md}")
  file(WRITE "${src}/site/été/ü.txt" "${md}")
  random_file("${src}/site/random.bin" 3000)
  random_file("${src}/site/font.woff2" 700)
  random_file("${src}/site/favicon.ICO" 64)
  execute_process(COMMAND "${gzip}" -9n -c "${src}/site/notes.md" OUTPUT_FILE "${src}/site/old.tar.gz")
endmacro()

# What each extension of the fixture must give: the registered types, and
# md and b as the call's MEDIA_TYPES set them (md is text/markdown without).
set(want_type_html text/html)
set(want_type_js text/javascript)
set(want_type_css text/css)
set(want_type_md text/x-markdown)
set(want_type_svg image/svg+xml)
set(want_type_json application/json)
set(want_type_txt text/plain)
set(want_type_gz application/gzip)
set(want_type_ico image/vnd.microsoft.icon)
set(want_type_woff2 font/woff2)
set(want_type_b application/x-b)
set(want_type_bin application/octet-stream)

# The program prints "<collection>|<index>|<name>|<mime>|<gzip size>" for each
# entry and writes the gzip'd bytes to <collection>_<index>.gz; then, for each
# argument, "list|<dir>|<count>|<name>,<name>,..." of <collection>_list.
set(program [=[
#include <stdio.h>
#include <string.h>
#include "site.h"
#include "plain.h"
#include "none.h"

static int dump(const char *collection, const hexarray_collection *c) {
    size_t i;
    hexarray_entry e;
    for (i = 0; c->entry(i, &e); ++i) {
        char out[64];
        FILE *file;
        if ((e.gzip_data == NULL) != (e.gzip_size == 0) || e.mime == NULL || e.data == NULL) return 6;
        sprintf(out, "%.20s_%lu.gz", collection, (unsigned long)i);
        file = fopen(out, "wb");
        if (!file || fwrite(e.gzip_data ? (const void *)e.gzip_data : "", 1, e.gzip_size, file) != e.gzip_size ||
            fclose(file) != 0)
            return 3;
        printf("%s|%lu|%s|%s|%lu\n", collection, (unsigned long)i, e.name, e.mime, (unsigned long)e.gzip_size);
    }
    return i == c->count ? 0 : 6;
}

static int list(const char *collection, const char *dir, const hexarray_collection *c) {
    size_t n = 12345, i;
    const size_t first = c->list(dir, strlen(dir), &n);
    hexarray_entry e;
    if ((first == c->count) != (n == 0)) return 7;
    if (first + n > c->count) return 8;
    printf("list|%s|%s|%lu|", collection, dir, (unsigned long)n);
    for (i = 0; i < n; ++i) {
        if (!c->entry(first + i, &e)) return 8;
        printf("%s%s", i ? "," : "", e.name);
    }
    printf("\n");
    return 0;
}

#ifdef __cplusplus
#include <hexarray/collection.hpp>

/* The C++ view finds and lists what the C functions do, and its bytes are
   the entry's. */
static int view(const char *dir) {
    const hexarray::collection site(site_collection);
    size_t n = 0, k = 0;
    const size_t first = site_list(dir, strlen(dir), &n);
    hexarray_entry c;
    for (const hexarray_entry &e : site.list(dir)) {
        if (!site_entry(first + k, &c) || c.name != e.name) return 9;
        ++k;
    }
    if (k != n) return 9;
    for (const hexarray_entry &e : site) {
        const auto found = site.find(hexarray::name(e));
        if (!found || !site_find(e.name, e.name_size, &c) || found->name != c.name) return 9;
        if (hexarray::bytes(e).data() != e.data || hexarray::bytes(e).size() != e.size) return 9;
        if (hexarray::gzip_bytes(e).size() != e.gzip_size || hexarray::mime(e) != e.mime) return 9;
    }
    return site.find(dir).has_value() == (site_find(dir, strlen(dir), &c) != 0) ? 0 : 9;
}
#else
static int view(const char *dir) { return dir == NULL; }
#endif

int main(int argc, char **argv) {
    int i, failed = dump("site", &site_collection) + dump("plain", &plain_collection) + dump("none", &none_collection);
    for (i = 1; i < argc; ++i)
        failed += list("site", argv[i], &site_collection) + list("none", argv[i], &none_collection) + view(argv[i]);
    return failed;
}
]=])

if(ROW STREQUAL "fields")
  write_site()
  file(WRITE "${src}/${main}" "${program}")
  file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_web LANGUAGES ${lang})
set(CMAKE_CXX_STANDARD 17)
${imported}
add_executable(app ${main})
hexarray_embed_collection(app site DIRECTORY site COMPRESS gzip MEDIA_TYPES md text/x-markdown .B application/x-b)
hexarray_embed_collection(app plain DIRECTORY site INCLUDE *.html *.md)
hexarray_embed_collection(app none DIRECTORY site INCLUDE *.nothing)
")
  # Every file, by its name in the collection, in the lookup's order: names
  # compared as bytes, which CMake's list(SORT) does.
  file(GLOB_RECURSE files RELATIVE "${src}/site" "${src}/site/*")
  list(SORT files)
  # Besides "", which no list can hold and goes first on its own.
  set(dirs "dir" "dir/" "dir/sub" "dir/sub/" "dir2" "dir-a" "d" "di" "dir/s" "nothing" "tiny.txt" "dir.b"
      "été" "App.JS/")
  # The fastest way the compiler has, whose table is the assembler's where
  # its units' are, and the text, whose table is C.
  foreach(way fastest text)
    if(way STREQUAL "text")
      set(mode -DHEXARRAY_EMBED_MODE=TEXT)
    else()
      set(mode -DHEXARRAY_EMBED_MODE=AUTO)
    endif()
    file(REMOVE_RECURSE "${bin}")
    must("${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" "-DCMAKE_${lang}_COMPILER=${COMPILER}" ${mode})
    must("${CMAKE_COMMAND}" --build "${bin}")
    file(REMOVE_RECURSE "${WORK}/out")
    file(MAKE_DIRECTORY "${WORK}/out")
    execute_process(COMMAND "${bin}/app" "" ${dirs} WORKING_DIRECTORY "${WORK}/out" RESULT_VARIABLE rc
                    OUTPUT_VARIABLE printed ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${way}: the program failed (${rc}: 6 gzip_data and gzip_size disagree or no mime, "
                          "7 a run's pointer and count disagree, 8 a run outside the table, 9 the C++ view disagrees):\n${printed}${err}")
    endif()
    set(index 0)
    set(gzipped 0)
    foreach(name IN LISTS files)
      set(type application/octet-stream)
      if(name MATCHES "[.]([^./]+)$")
        string(TOLOWER "${CMAKE_MATCH_1}" extension)
        if(DEFINED want_type_${extension})
          set(type "${want_type_${extension}}")
        endif()
      endif()
      # gzip'd where gzip -9n makes the file smaller (the site's files are
      # far from the edge either way): a gzip member, smaller than the file,
      # that gzip -dc reads back as the file.
      execute_process(COMMAND "${gzip}" -9n -c "${src}/site/${name}" OUTPUT_FILE "${WORK}/want.gz")
      file(SIZE "${WORK}/want.gz" want_size)
      file(SIZE "${src}/site/${name}" size)
      set(head "\nsite|${index}|${name}|${type}|")
      string(FIND "\n${printed}" "${head}" at)
      if(at EQUAL -1)
        message(FATAL_ERROR "${way}: want entry ${index} of site to be '${name}', ${type}; the program "
                            "printed:\n${printed}")
      endif()
      string(LENGTH "${head}" length)
      math(EXPR at "${at} + ${length}")
      string(SUBSTRING "\n${printed}" ${at} -1 rest)
      string(REGEX MATCH "^[0-9]+" gzip_size "${rest}")
      set(got "${WORK}/out/site_${index}.gz")
      if(NOT want_size LESS size)
        if(NOT gzip_size EQUAL 0)
          message(FATAL_ERROR "${way}: '${name}' holds ${gzip_size} bytes gzip'd, where gzip -9n does not make "
                              "it smaller")
        endif()
      else()
        if(NOT gzip_size GREATER 0 OR NOT gzip_size LESS size)
          message(FATAL_ERROR "${way}: '${name}' (${size} bytes) holds '${gzip_size}' bytes gzip'd, where gzip -9n "
                              "makes it ${want_size}")
        endif()
        execute_process(COMMAND "${gzip}" -dc "${got}" OUTPUT_FILE "${WORK}/got.plain" RESULT_VARIABLE rc)
        execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/got.plain" "${src}/site/${name}"
                        RESULT_VARIABLE differ)
        if(NOT rc EQUAL 0 OR NOT differ EQUAL 0)
          message(FATAL_ERROR "${way}: gzip -dc of the gzip'd bytes of '${name}' (${got}) is not the file (${rc})")
        endif()
        math(EXPR gzipped "${gzipped} + 1")
      endif()
      math(EXPR index "${index} + 1")
    endforeach()
    # Without COMPRESS no entry holds gzip'd bytes; the types are the same.
    if(NOT printed MATCHES "plain\\|0\\|index.html\\|text/html\\|0\n" OR
       NOT printed MATCHES "plain\\|1\\|notes.md\\|text/markdown\\|0\n")
      message(FATAL_ERROR "${way}: the collection without COMPRESS or MEDIA_TYPES printed:\n${printed}")
    endif()
    foreach(dir "" ${dirs})
      string(REGEX REPLACE "/$" "" folder "${dir}")
      set(run "")
      set(n 0)
      foreach(name IN LISTS files)
        string(LENGTH "${folder}/" length)
        string(SUBSTRING "${name}" 0 ${length} head)
        if(folder STREQUAL "" OR head STREQUAL "${folder}/")
          list(APPEND run "${name}")
          math(EXPR n "${n} + 1")
        endif()
      endforeach()
      string(REPLACE ";" "," run "${run}")
      string(FIND "${printed}" "list|site|${dir}|${n}|${run}\n" at)
      if(at EQUAL -1)
        message(FATAL_ERROR "${way}: want site_list(\"${dir}\") to give ${n} entries, '${run}'; the program "
                            "printed:\n${printed}")
      endif()
      string(FIND "${printed}" "list|none|${dir}|0|\n" at)
      if(at EQUAL -1)
        message(FATAL_ERROR "${way}: want none_list(\"${dir}\") empty; the program printed:\n${printed}")
      endif()
    endforeach()
    list(LENGTH files n_files)
    list(LENGTH dirs n_dirs)
    math(EXPR n_dirs "${n_dirs} + 1")
    message("${way}: ${n_files} entries with their media types, ${gzipped} gzip'd where gzip -9n shrinks them, "
            "the rest not smaller; the runs of ${n_dirs} folders, and none of an empty collection")
  endforeach()

elseif(ROW STREQUAL "refusals")
  write_site()
  file(WRITE "${src}/main.c" "int main(void) { return 0; }\n")
  set(rows
    "hexarray_embed_collection(app web DIRECTORY site COMPRESS zstd)|--compress 'zstd' is neither gzip nor gzip-only"
    "hexarray_embed_collection(app web DIRECTORY site MEDIA_TYPES md)|MEDIA_TYPES takes pairs of an extension and its type"
    "hexarray_embed_collection(app web DIRECTORY site MEDIA_TYPES md text)|'text' of .md is no media type"
    "hexarray_embed_collection(app web DIRECTORY site MEDIA_TYPES md \"text/x\\\"y\")|of .md is no media type"
    "hexarray_embed_collection(app web DIRECTORY site MEDIA_TYPES tar.gz application/x-tar)|'tar.gz=application/x-tar' is no EXT=TYPE")
  set(calls "")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "[|].*" "" row "${row}")
    list(APPEND calls "${row}")
  endforeach()
  write_call_project(C calls)
  set(configure "${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" "-DCMAKE_C_COMPILER=${COMPILER}")
  expect_refused(rows)
  message("each bad COMPRESS and MEDIA_TYPES refused, naming what is wrong")

else()
  message(FATAL_ERROR "unknown ROW '${ROW}'")
endif()
