# Drives hexarray_embed_collection() in small generated projects, as a
# user's build would, one row of a table:
#   cmake -DROW=<row> -DCOMPILER=<path> -DSOURCE_DIR=<hexarray source> -DHEXARRAY=<built tool>
#         -DWORK=<scratch dir> -DGENERATOR=<gen> -P embed_collection_test.cmake
#   build     three collections in one program, a C project for a C compiler
#             and a C++ project for a C++ one: every entry's name, bytes,
#             hash and trailing 0 against the files, lookups that must fail,
#             the way the units took, and files changed, added, removed and
#             renamed between builds, with what each rebuild compiled
#   built     a tree and files the build makes, whole on the first clean
#             build, and following the step that makes them; a source file
#             a command rewrites, held as the command left it
#   paths     each character a path may hold, through both functions: the
#             right bytes before and after a change, or refused by name
#   agree     a random tree built by CMake (in two units or more), Make and
#             Meson (in one): the same table, entry by entry, bytes and gzip'd
#             bytes included, in any locale; plain, with Make and Meson told
#             CMake's units: the same table, data and header by cmp
#   starts    the first bytes of each file of a batch, short files among them
#   interrupted  a table's and a unit's step killed while they write, then
#             the build again
#   stale     objects of a unit and of the table, of earlier files, left
#             last, later than their sources, as a slower build at the same
#             time leaves them, and the object of a file embedded on its own:
#             compiled again by the build after
#   names     the names the options give, read from the list a configure writes
#   depfile   names with $ through the depfile Ninja (from Meson) and Make read:
#             a build after a build does nothing, a change is built
#   refusals  each call refused at configure time, with its message
cmake_minimum_required(VERSION 3.18...4.2)

include("${CMAKE_CURRENT_LIST_DIR}/embed_common.cmake")
# The units that hold the files; the table holds none.
set(unit_dirs "/hexarray_collection/.*_files_[0-9]+\\.c")
compiler_facts("${COMPILER}")

# The names of collection `name` as the configure of `bin` listed them, in order.
function(listed_names name out)
  file(GLOB lists "${bin}/hexarray_collection/*/${name}/files.list")
  file(STRINGS "${lists}" lines ENCODING UTF-8)
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "\t.*" "" line "${line}")
    list(APPEND names "${line}")
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# The tree of the build row: the web collection, nested folders, an empty
# file, names with a space and non-ASCII letters, hidden files, a symbolic
# link to a file and one to a folder.
function(write_tree)
  file(MAKE_DIRECTORY "${src}/web/css" "${src}/web/js/vendor" "${src}/web/.well-known" "${src}/web/css/.cache")
  file(WRITE "${src}/web/index.html" "<!doctype html><title>hexarray</title>\n")
  file(WRITE "${src}/web/css/site.css" "body { margin: 0 }\n")
  file(WRITE "${src}/web/js/app.js" "console.log('app')\n")
  random_file("${src}/web/js/vendor/lib.js" 5000)
  file(WRITE "${src}/web/empty.txt" "")
  file(WRITE "${src}/web/a file.txt" "a space in the name\n")
  file(WRITE "${src}/web/grüße.txt" "Grüße\n")
  random_file("${src}/web/big.bin" 300003)
  file(WRITE "${src}/web/.hidden" "never embedded\n")
  file(WRITE "${src}/web/.well-known/security.txt" "never embedded\n")
  file(WRITE "${src}/web/css/.cache/x" "never embedded\n")
  file(CREATE_LINK "index.html" "${src}/web/alias.html" SYMBOLIC)
  file(CREATE_LINK "css" "${src}/web/linked" SYMBOLIC)
  # Names that start one another, which a sort with anything after the name
  # puts out of the lookup's order, and case, digits and a byte that is no
  # UTF-8 at all.
  string(ASCII 233 latin1_e)
  foreach(name IN ITEMS index.html.gz a.css a.css.map woff woff2 a-b a_b a.b A.B 9.txt "caf${latin1_e}" css/site.css.map
                        "say \"hi\".txt")
    file(WRITE "${src}/web/${name}" "${name}\n")
  endforeach()
  # The prefixes collection: a file a beside a directory a/ of another tree.
  file(MAKE_DIRECTORY "${src}/pre/a" "${src}/other")
  foreach(name IN ITEMS a.b a-b a_b a/b a/b.c ab)
    file(WRITE "${src}/pre/${name}" "${name}\n")
  endforeach()
  file(WRITE "${src}/other/a" "a\n")
  # The docs collection: a directory, files from another, a prefix, globs.
  file(MAKE_DIRECTORY "${src}/more/sub" "${src}/more/deep" "${src}/extra")
  foreach(name a.txt b.md sub/c.md skip.txt .dot.txt deep/d.txt)
    file(WRITE "${src}/more/${name}" "more/${name}\n")
  endforeach()
  file(WRITE "${src}/extra/one.txt" "one\n")
  file(WRITE "${src}/extra/two.txt" "two\n")
  # The many collection: enough files for several units.
  file(MAKE_DIRECTORY "${src}/many")
  foreach(i RANGE 1 300)
    file(WRITE "${src}/many/file${i}.txt" "file number ${i}\n")
  endforeach()
endfunction()

# The program prints, for each entry of each collection, a line
# "<collection>|<index>|<name>|<size>|<sha256>|<byte after the last>" and
# writes its bytes to <collection>_<index>.out; it checks that the entries
# are in order and that each is found by its own name; then it looks up
# each argument in web and prints "<argument>|found" or "<argument>|missing".
function(write_program path)
  file(WRITE "${path}" [=[
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "web.h"
#include "docs.h"
#include "many.h"
#include "prefixes.h"

/* Each entry of a collection in turn, through its functions: in order,
   found by its own name, and its bytes as NAME_read gives them, which are
   data's where the entry has data. */
static int dump(const char *collection, const hexarray_collection *c) {
    size_t i;
    hexarray_entry before, e, found;
    for (i = 0; i < c->count; ++i) {
        char out[64];
        FILE *file;
        unsigned char *bytes;
        if (!c->entry(i, &e)) return 7;
        if (i > 0) {
            size_t common = before.name_size < e.name_size ? before.name_size : e.name_size;
            int order = memcmp(before.name, e.name, common);
            if (order > 0 || (order == 0 && before.name_size >= e.name_size)) return 4;
        }
        if (!c->find(e.name, e.name_size, &found) || found.name != e.name || strlen(e.name) != e.name_size) return 5;
        bytes = (unsigned char *)malloc(e.size + 1);
        if (bytes == NULL || c->read(&e, bytes, e.size) != HEXARRAY_READ_OK) return 8;
        if (e.data != NULL && e.size > 0 && memcmp(e.data, bytes, e.size) != 0) return 8;
        sprintf(out, "%.20s_%lu.out", collection, (unsigned long)i);
        file = fopen(out, "wb");
        if (!file || fwrite(bytes, 1, e.size, file) != e.size || fclose(file) != 0) return 3;
        free(bytes);
        printf("%s|%lu|%s|%lu|%s|%d\n", collection, (unsigned long)i, e.name, (unsigned long)e.size, e.sha256,
               e.data != NULL ? e.data[e.size] : 0);
        before = e;
    }
    return c->entry(c->count, &e) ? 7 : 0;
}

/* A name that the string goes on past, as a request's path with its query,
   and names cut short inside ones that start others: "<name>|<length>|<the
   entry wanted, or - for none>", each found with that many bytes of name. */
static const char *const cut_names[] = {
    "web|index.html?v=1|10|index.html",       "web|a.css?v=1|5|a.css",
    "docs|static/a.txt?v=1|12|static/a.txt",  "web|index.html.gz|10|index.html",
    "web|index.html.gz|13|index.html.gz",     "web|index.html.gz|11|-",
    "web|a.css.map|5|a.css",                  "prefixes|a.b|1|a",
    "prefixes|a/b.c|3|a/b",                   "prefixes|a/b.c|2|-",
    "prefixes|a.bc|3|a.b",                    "prefixes|a|0|-",
};

static int lookups(void) {
    size_t i, n, m, run;
    hexarray_entry e;
    for (i = 0; i < sizeof cut_names / sizeof cut_names[0]; ++i) {
        char row[64], *collection, *name, *length, *want;
        int got;
        strcpy(row, cut_names[i]);
        collection = strtok(row, "|");
        name = strtok(NULL, "|");
        length = strtok(NULL, "|");
        want = strtok(NULL, "|");
        got = strcmp(collection, "web") == 0    ? web_find(name, (size_t)atoi(length), &e)
              : strcmp(collection, "docs") == 0 ? docs_find(name, (size_t)atoi(length), &e)
                                                : prefixes_find(name, (size_t)atoi(length), &e);
        if (strcmp(want, "-") == 0 ? got : !got || strcmp(e.name, want) != 0) {
            printf("lookup failed: %s\n", cut_names[i]);
            return 6;
        }
    }
    /* The query cut at its ?, as a server would. */
    {
        const char *t = "static/a.txt?v=1";
        if (!docs_find(t, strcspn(t, "?"), &e) || strcmp(e.name, "static/a.txt") != 0) {
            printf("lookup failed: docs_find of %s cut at ?\n", t);
            return 6;
        }
    }
    /* A null count is allowed: the run is the same, its first entry the folder's first. */
    run = web_list("css", 3, NULL);
    if (!web_entry(run, &e) || strcmp(e.name, "css/site.css") != 0 || run != web_list("css/", 4, &n) || n != 2) {
        printf("lookup failed: web_list(\"css\", 3, NULL)\n");
        return 6;
    }
    run = prefixes_list("a", 1, NULL);
    if (!prefixes_entry(run, &e) || strcmp(e.name, "a/b") != 0 || run != prefixes_list("a", 1, &n) || n != 2 ||
        !prefixes_entry(run + 1, &e) || strcmp(e.name, "a/b.c") != 0) {
        printf("lookup failed: prefixes_list(\"a\", 1, NULL)\n");
        return 6;
    }
    /* None: the count, and 0; every entry: the first and the count. */
    m = 1;
    if (web_list("cs", 2, NULL) != web_count || web_list("cs", 2, &m) != web_count || m != 0 ||
        web_list("", 0, &n) != 0 || n != web_count) {
        printf("lookup failed: web_list of \"cs\" or \"\"\n");
        return 6;
    }
    return 0;
}

int main(int argc, char **argv) {
    hexarray_entry e;
    int i, failed = dump("web", &web_collection) + dump("docs", &docs_collection) + dump("many", &many_collection) +
                    dump("prefixes", &prefixes_collection) + lookups();
    for (i = 1; i < argc; ++i) printf("%s|%s\n", argv[i], web_find(argv[i], strlen(argv[i]), &e) ? "found" : "missing");
    return failed;
}
]=])
endfunction()

# The entries each collection must hold, as "<collection>|<name>|<file>",
# in no order: check_program() orders them itself.
function(expected_entries out)
  string(ASCII 233 latin1_e)
  set(web "a file.txt|a file.txt" "alias.html|index.html" "big.bin|big.bin" "css/site.css|css/site.css"
          "empty.txt|empty.txt" "grüße.txt|grüße.txt" "index.html|index.html" "js/app.js|js/app.js"
          "js/vendor/lib.js|js/vendor/lib.js" "linked/site.css|css/site.css" "linked/site.css.map|css/site.css.map")
  foreach(name IN ITEMS index.html.gz a.css a.css.map woff woff2 a-b a_b a.b A.B 9.txt "caf${latin1_e}" css/site.css.map
                        "say \"hi\".txt")
    list(APPEND web "${name}|${name}")
  endforeach()
  set(entries "")
  foreach(entry IN LISTS web)
    list(APPEND entries "web|${entry}")
  endforeach()
  foreach(added IN LISTS ARGN)
    list(APPEND entries "web|${added}|${added}")
  endforeach()
  list(APPEND entries "docs|static/.dot.txt|../more/.dot.txt" "docs|static/a.txt|../more/a.txt"
    "docs|static/deep/d.txt|../more/deep/d.txt" "docs|static/one.txt|../extra/one.txt"
    "docs|static/sub/c.md|../more/sub/c.md" "docs|static/two.txt|../extra/two.txt")
  foreach(i RANGE 1 300)
    list(APPEND entries "many|file${i}.txt|../many/file${i}.txt")
  endforeach()
  foreach(name IN ITEMS a.b a-b a_b a/b a/b.c ab)
    list(APPEND entries "prefixes|${name}|../pre/${name}")
  endforeach()
  list(APPEND entries "prefixes|a|../other/a")
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

# The names of `collection` among `entries`, in the lookup's order: bytes
# compared as unsigned, the shorter name first where one starts the other,
# which is how list(SORT) compares strings; and each name's file, in
# file_<hex of the name>.
function(ordered_names collection entries out)
  set(names "")
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 of)
    if(of STREQUAL collection)
      list(GET entry 1 name)
      list(GET entry 2 file)
      list(APPEND names "${name}")
      string(HEX "${name}" key)
      set(file_${key} "${file}" PARENT_SCOPE)
    endif()
  endforeach()
  list(SORT names COMPARE STRING CASE SENSITIVE ORDER ASCENDING)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# Runs the program and checks every entry, in order, and the lookups.
function(check_program)
  expected_entries(want ${ARGN})
  # The empty name too, which a list cannot hold, so it goes first on its own.
  set(failing "/index.html" "./index.html" "../index.html" "css//site.css" "css/" "css" "index.htm"
      "index.html/" "INDEX.HTML" ".hidden" ".well-known/security.txt" "css/.cache/x" "js/vendor" "static/a.txt")
  set(found "index.html" "css/site.css" "linked/site.css" "grüße.txt" "a file.txt" "index.html.gz" "a.css" "a.css.map" "woff" "woff2")
  file(REMOVE_RECURSE "${WORK}/out")
  file(MAKE_DIRECTORY "${WORK}/out")
  execute_process(COMMAND ${run_with} "${bin}/app" "" ${failing} ${found} WORKING_DIRECTORY "${WORK}/out" RESULT_VARIABLE rc
                  OUTPUT_VARIABLE printed ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the program failed (${rc}: 4 an entry out of order, 5 one not found by its name, "
                        "6 a lookup of a name cut short or a list with a null count):\n"
                        "${printed}${err}")
  endif()
  foreach(collection web docs many prefixes)
    set(index 0)
    ordered_names(${collection} "${want}" names)
    foreach(name IN LISTS names)
      string(HEX "${name}" key)
      set(file "${file_${key}}")
      if(collection STREQUAL "web")
        set(file "web/${file}")
      else()
        string(REGEX REPLACE "^\\.\\./" "" file "${file}")
      endif()
      file(SIZE "${src}/${file}" size)
      file(SHA256 "${src}/${file}" sum)
      string(FIND "${printed}" "${collection}|${index}|${name}|${size}|${sum}|0\n" at)
      if(at EQUAL -1)
        message(FATAL_ERROR "want entry ${index} of ${collection} to be '${name}' of ${size} bytes, "
                            "SHA-256 ${sum} and a 0 after it; the program printed:\n${printed}")
      endif()
      file(SHA256 "${WORK}/out/${collection}_${index}.out" got)
      if(NOT got STREQUAL sum)
        message(FATAL_ERROR "entry ${name} of ${collection} does not hold the bytes of ${file}")
      endif()
      math(EXPR index "${index} + 1")
    endforeach()
    if(printed MATCHES "(^|\n)${collection}\\|${index}\\|")
      message(FATAL_ERROR "${collection} holds more than the ${index} entries wanted:\n${printed}")
    endif()
  endforeach()
  string(FIND "${printed}" "\n|missing\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "looking up '' must find nothing:\n${printed}")
  endif()
  foreach(lookup IN LISTS failing)
    string(FIND "${printed}" "\n${lookup}|missing\n" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "looking up '${lookup}' must find nothing:\n${printed}")
    endif()
  endforeach()
  foreach(lookup IN LISTS found)
    string(FIND "${printed}" "\n${lookup}|found\n" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "looking up '${lookup}' must find it:\n${printed}")
    endif()
  endforeach()
endfunction()

# Builds, and sets the units a build compiled, the collections' steps it ran,
# and whether it configured again.
function(build)
  must("${CMAKE_COMMAND}" --build "${bin}")
  string(REGEX MATCHALL "Building (C|CXX) object [^\n]*hexarray_collection[^\n]*" compiled "${out}")
  # The units and tables it wrote, named as the steps that write them.
  written(units "/hexarray_collection/[^/]+/[a-z]+/[a-z]+_files_[0-9]+[.]c(pp)?$" units)
  set(embedded "")
  foreach(unit IN LISTS units)
    string(REGEX MATCH "/([a-z]+)_files_([0-9]+)[.]c(pp)?$" unused "${unit}")
    list(APPEND embedded "Embedding files of collection ${CMAKE_MATCH_1} (${CMAKE_MATCH_2})")
  endforeach()
  written(tables "/hexarray_collection/[^/]+/[a-z]+/[a-z]+[.]c(pp)?$" tables)
  set(indexed "")
  foreach(table IN LISTS tables)
    string(REGEX MATCH "/([a-z]+)/([a-z]+)[.]c(pp)?$" unused "${table}")
    if(CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2)
      list(APPEND indexed "Indexing collection ${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(LENGTH compiled n_compiled)
  set(compiled "${compiled}" PARENT_SCOPE)
  set(n_compiled ${n_compiled} PARENT_SCOPE)
  set(embedded "${embedded}" PARENT_SCOPE)
  set(indexed "${indexed}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
endfunction()

# The last build compiled exactly the table of `collection` and `n` of its units.
function(expect_rebuilt why collection n)
  list(LENGTH embedded n_embedded)
  math(EXPR want "${n} + 1")
  if(NOT n_embedded EQUAL n OR NOT n_compiled EQUAL want OR NOT indexed STREQUAL "Indexing collection ${collection}"
     OR NOT compiled MATCHES "/${collection}\\.c[p]*\\.o")
    message(FATAL_ERROR "${why}: want the table and ${n} unit(s) of ${collection} made and compiled, the build did:\n"
                        "${embedded}\n${indexed}\n${compiled}")
  endif()
  message("${why}: ${n} unit(s) of ${collection} and its table")
endfunction()

set(run_with "")
set(toolchain "")
set(skipped FALSE)

if(ROW STREQUAL "build")
  # A cross compiler's program runs under qemu-user: a 32-bit target reads
  # a table of 4-byte words.
  if(COMPILER MATCHES "-linux-gnu")
    cross_toolchain("${COMPILER}")
    if(skipped)
      return()
    endif()
  endif()
  write_tree()
  write_program("${src}/${main}")
  set(flags "")
  if(gnu)
    set(flags "-Wall -Wextra -Werror")
  endif()
  file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_collection_test LANGUAGES ${lang})
${imported}
add_executable(app ${main})
hexarray_embed_collection(app web DIRECTORY web)
hexarray_embed_collection(app docs DIRECTORY more FILES extra/./one.txt extra//two.txt BASE extra PREFIX static/
                          INCLUDE \"*.txt\" \"sub/**\" EXCLUDE \"skip*\" HIDDEN)
hexarray_embed_collection(app many DIRECTORY many)
hexarray_embed_collection(app prefixes DIRECTORY pre FILES other/a BASE other)
")
  must("${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" -DCMAKE_BUILD_TYPE=Release
       -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "-DCMAKE_${lang}_COMPILER=${COMPILER}" "-DCMAKE_${lang}_FLAGS=${flags}"
       ${toolchain})
  build()
  check_program()
  if(gnu AND elf)
    expect_paths(asm)
  else()
    expect_paths(text)
  endif()
  file(GLOB many_units "${bin}/hexarray_collection/app/many/many_files_*.c*")
  list(LENGTH many_units n_many)
  if(n_many LESS 2)
    message(FATAL_ERROR "300 files went into ${n_many} unit, so no rebuild below can show it spares the others")
  endif()

  # Nothing changed: nothing is done.
  build()
  if(embedded OR indexed OR out MATCHES "Building|Re-running")
    message(FATAL_ERROR "a build with nothing changed did something:\n${embedded}\n${indexed}\n${out}")
  endif()
  # A changed file: its unit and the table.
  file(WRITE "${src}/many/file7.txt" "file number seven, changed\n")
  build()
  expect_rebuilt("a changed file" many 1)
  check_program()
  # A new file: the build configures again and compiles its unit and the table.
  file(WRITE "${src}/web/new.js" "new\n")
  build()
  if(NOT out MATCHES "Re-running CMake|Configuring done")
    message(FATAL_ERROR "the build did not configure again for a new file:\n${out}")
  endif()
  expect_rebuilt("an added file" web 1)
  check_program("new.js")
  file(WRITE "${src}/many/file301.txt" "file number 301\n")
  build()
  expect_rebuilt("a file added to many" many 1)
  file(REMOVE "${src}/many/file301.txt")
  build()
  expect_rebuilt("a file removed from many" many 1)
  # A removed file, and a renamed one.
  file(REMOVE "${src}/web/new.js")
  build()
  check_program()
  file(RENAME "${src}/web/empty.txt" "${src}/web/nothing.txt")
  build()
  file(RENAME "${src}/web/nothing.txt" "${src}/web/empty.txt")
  if(NOT indexed MATCHES "Indexing collection web")
    message(FATAL_ERROR "a renamed file did not index web again:\n${out}")
  endif()
  build()
  check_program()
  build()
  if(embedded OR indexed OR out MATCHES "Building")
    message(FATAL_ERROR "a build with nothing changed did something:\n${embedded}\n${indexed}\n${out}")
  endif()

elseif(ROW STREQUAL "built")
  # A tree that a step of the build makes, as a bundler makes dist/, named
  # with DEPENDS, and FILES that custom commands make: none of them exists
  # when CMake configures, and the first clean build holds them all. The
  # step's list of files says what it makes; a later build follows it.
  file(MAKE_DIRECTORY "${src}")
  file(WRITE "${src}/bundle.cmake" [=[
file(REMOVE_RECURSE "${DIST}")
file(STRINGS "${LIST}" names)
foreach(name IN LISTS names)
  file(WRITE "${DIST}/${name}" "bundled ${name}\n")
endforeach()
]=])
  file(WRITE "${src}/${main}" [=[
#include <stdio.h>
#include <string.h>
#include "dist.h"
#include "made.h"
#include "products.h"

/* Prints "<collection>|<name>|<size>|<bytes>" for each entry, and fails
   where two entries are out of the lookup's order or one is not found. */
static int dump(const char *collection, const hexarray_collection *c) {
    size_t i;
    hexarray_entry before, e, found;
    for (i = 0; i < c->count; ++i) {
        if (!c->entry(i, &e)) return 7;
        if (i > 0) {
            size_t common = before.name_size < e.name_size ? before.name_size : e.name_size;
            int order = memcmp(before.name, e.name, common);
            if (order > 0 || (order == 0 && before.name_size >= e.name_size)) return 4;
        }
        if (!c->find(e.name, e.name_size, &found) || found.name != e.name) return 5;
        printf("%s|%s|%lu|%.*s\n", collection, e.name, (unsigned long)e.size, (int)e.size, (const char *)e.data);
        before = e;
    }
    return 0;
}

/* With an argument, the one entry of products alone: its name and size. */
int main(int argc, char **argv) {
    hexarray_entry e;
    (void)argv;
    if (argc > 1) {
        if (products_count != 1 || !products_entry(0, &e)) return 6;
        printf("%s|%lu\n", e.name, (unsigned long)e.size);
        return 0;
    }
    return dump("dist", &dist_collection) + dump("made", &made_collection) + (products_count == 1 ? 0 : 6);
}
]=])
  file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_collection_test LANGUAGES ${lang})
${imported}
set(dist \"\${CMAKE_CURRENT_BINARY_DIR}/dist\")
add_custom_command(OUTPUT bundled.stamp
  COMMAND \"\${CMAKE_COMMAND}\" -DDIST=\${dist} -DLIST=\${CMAKE_CURRENT_SOURCE_DIR}/bundle.list
          -P \${CMAKE_CURRENT_SOURCE_DIR}/bundle.cmake
  COMMAND \"\${CMAKE_COMMAND}\" -E touch bundled.stamp
  DEPENDS bundle.list bundle.cmake
  COMMENT \"Bundling\")
add_custom_target(bundle DEPENDS bundled.stamp)
foreach(name one two)
  add_custom_command(OUTPUT made/\${name}.txt
    COMMAND \"\${CMAKE_COMMAND}\" -E echo_append \"made \${name}\" > made/\${name}.txt
    COMMAND \"\${CMAKE_COMMAND}\" -E echo_append \"\" > /dev/null
    WORKING_DIRECTORY \"\${CMAKE_CURRENT_BINARY_DIR}\")
endforeach()
file(MAKE_DIRECTORY \"\${CMAKE_CURRENT_BINARY_DIR}/made\")
add_library(blob STATIC blob.c)
add_executable(app ${main})
hexarray_embed_collection(app dist DIRECTORY \"\${dist}\" DEPENDS bundle)
hexarray_embed_collection(app made FILES \"\${CMAKE_CURRENT_BINARY_DIR}/made/one.txt\" made/two.txt
                          BASE \"\${CMAKE_CURRENT_BINARY_DIR}\")
hexarray_embed_collection(app products FILES \"$<TARGET_FILE:blob>\" BASE \"$<TARGET_FILE_DIR:blob>\" DEPENDS blob)
file(WRITE \"\${CMAKE_CURRENT_BINARY_DIR}/copied/a.txt\" copied)
hexarray_embed_collection(app copied DIRECTORY \"\${CMAKE_CURRENT_BINARY_DIR}/copied\")
")
  file(WRITE "${src}/blob.c" "int blob(void) { return 42; }\n")
  # What the program must print for a bundle of these names, in the
  # lookup's order, which list(SORT) gives.
  function(expect_bundle why)
    set(want "")
    set(names ${ARGN})
    list(SORT names)
    foreach(name IN LISTS names)
      string(LENGTH "bundled ${name}\n" size)
      string(APPEND want "dist|${name}|${size}|bundled ${name}\n\n")
    endforeach()
    string(APPEND want "made|made/one.txt|8|made one\nmade|made/two.txt|8|made two\n")
    execute_process(COMMAND "${bin}/app" RESULT_VARIABLE rc OUTPUT_VARIABLE printed ERROR_VARIABLE printed)
    if(NOT rc EQUAL 0 OR NOT printed STREQUAL want)
      message(FATAL_ERROR "${why}: the program (${rc}: 4 an entry out of order, 5 one not found) printed\n"
                          "${printed}\nwant\n${want}")
    endif()
    message("${why}: every file the build made is in the table")
  endfunction()
  set(names index.html index.html.gz app.js app.js.map "css/site css.css" fonts/a.woff fonts/a.woff2)
  list(JOIN names "\n" listed)
  file(WRITE "${src}/bundle.list" "${listed}\n")
  must("${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" "-DCMAKE_${lang}_COMPILER=${COMPILER}")
  # A folder of the build tree without DEPENDS is listed, with a word on
  # what that misses.
  expect_in("DIRECTORY '${bin}/copied' is in the build tree, and is listed when CMake configures")
  must("${CMAKE_COMMAND}" --build "${bin}")
  expect_bundle("the first clean build" ${names})
  # The library's archive, a target's product, is the one entry of products.
  file(GLOB_RECURSE archive "${bin}/*libblob.a")
  file(SIZE "${archive}" size)
  execute_process(COMMAND "${bin}/app" products RESULT_VARIABLE rc OUTPUT_VARIABLE lines ERROR_VARIABLE lines)
  if(NOT rc EQUAL 0 OR NOT lines STREQUAL "libblob.a|${size}\n")
    message(FATAL_ERROR "the products collection does not hold libblob.a of ${size} bytes:\n${lines}")
  endif()
  # The step makes files of other names, and no longer one of the first.
  set(names index.html app.js app.js.map "css/site css.css" fonts/a.woff2 new/deep/x.json)
  list(JOIN names "\n" listed)
  file(WRITE "${src}/bundle.list" "${listed}\n")
  must("${CMAKE_COMMAND}" --build "${bin}")
  expect_bundle("after the step made other files" ${names})
  must("${CMAKE_COMMAND}" --build "${bin}")
  if(out MATCHES "Building [^\n]*hexarray_collection|Bundling")
    message(FATAL_ERROR "a build with nothing changed compiled a collection again:\n${out}")
  endif()
  # A clean build from nothing again, with the step's last list.
  file(REMOVE_RECURSE "${bin}")
  must("${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" "-DCMAKE_${lang}_COMPILER=${COMPILER}")
  must("${CMAKE_COMMAND}" --build "${bin}" --parallel 8)
  expect_bundle("a parallel clean build" ${names})

  # A file of the source tree that a custom command rewrites, slowly, and a
  # plain source beside it: the unit's step waits for the command, so the
  # build that runs it holds its new bytes, and an edit of the source is
  # seen although its step lists it nowhere.
  set(src "${WORK}/regen/src")
  set(bin "${WORK}/regen/build")
  file(MAKE_DIRECTORY "${src}")
  file(WRITE "${src}/made.txt" "old")
  file(WRITE "${src}/plain.txt" "plain")
  file(WRITE "${src}/main.c" [=[
#include <stdio.h>
#include "regen.h"
int main(void) {
    size_t i;
    hexarray_entry e;
    for (i = 0; regen_entry(i, &e); ++i) printf("%s|%.*s\n", e.name, (int)e.size, (const char *)e.data);
    return 0;
}
]=])
  file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_regen LANGUAGES C)
${imported}
add_custom_command(OUTPUT \${CMAKE_CURRENT_SOURCE_DIR}/made.txt
  COMMAND \"\${CMAKE_COMMAND}\" -E sleep 1
  COMMAND \"\${CMAKE_COMMAND}\" -E copy made.in made.txt
  DEPENDS made.in WORKING_DIRECTORY \${CMAKE_CURRENT_SOURCE_DIR})
add_executable(app main.c)
hexarray_embed_collection(app regen FILES made.txt plain.txt)
")
  # The command's input, newer than its output, so the first build runs it.
  execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1)
  file(WRITE "${src}/made.in" "new")
  function(expect_regen why want)
    execute_process(COMMAND "${bin}/app" RESULT_VARIABLE rc OUTPUT_VARIABLE printed ERROR_VARIABLE printed)
    if(NOT rc EQUAL 0 OR NOT printed STREQUAL want)
      message(FATAL_ERROR "${why}: the program (${rc}) printed\n${printed}\nwant\n${want}")
    endif()
    message("${why}: the table holds the files as they are")
  endfunction()
  must("${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" "-DCMAKE_${lang}_COMPILER=${COMPILER}")
  must("${CMAKE_COMMAND}" --build "${bin}" --parallel 8)
  expect_regen("a file rewritten by a command" "made.txt|new\nplain.txt|plain\n")
  file(WRITE "${src}/plain.txt" "edited")
  must("${CMAKE_COMMAND}" --build "${bin}")
  expect_regen("a plain source edited" "made.txt|new\nplain.txt|edited\n")

elseif(ROW STREQUAL "paths")
  # Every character a path may hold works, in a file's name and a folder's,
  # through hexarray_embed_data(), a collection's DIRECTORY and its FILES:
  # the right bytes, and the new ones after the files change. Each one that
  # CMake, Make or Ninja would take for syntax is refused when CMake
  # configures, naming the path and the character.
  string(ASCII 9 tab)
  string(ASCII 13 cr)
  string(ASCII 233 latin1_e)
  set(working " " "!" "\"" "#" "$" "%" "&" "'" "(" ")" "*" "+" "," "-" "=" "@" "^" "_" "`" "{" "}" "~"
      "<" ">" "é" "${latin1_e}" "%%" "..." "x." "a b  c" "\${X}" "$X" "a\"b\"c")
  file(MAKE_DIRECTORY "${src}/tree" "${src}/files")
  set(calls "")
  set(listed "")
  set(program "#include <stdio.h>\n#include \"tree.h\"\n#include \"listed.h\"\n")
  set(body "")
  # The Makefile generators cannot watch a folder whose name holds a quote
  # or ${, which is refused below: their files go in a plain folder.
  set(unwatched "")
  if(GENERATOR MATCHES "Makefiles")
    set(unwatched "\"" "\${X}" "a\"b\"c")
  endif()
  set(i 0)
  foreach(c IN LISTS working)
    if(c IN_LIST unwatched)
      set(d_${i} "d_d")
    else()
      set(d_${i} "d${c}d")
    endif()
    file(MAKE_DIRECTORY "${src}/files/d${c}d" "${src}/tree/${d_${i}}")
    random_file("${src}/files/d${c}d/x${c}y.bin" 20)
    random_file("${src}/tree/${d_${i}}/f${c}f.bin" 21)
    string(APPEND calls "hexarray_embed_data(app [==[files/d${c}d/x${c}y.bin]==] SYMBOL data_${i})\n")
    string(APPEND listed " [==[files/d${c}d/x${c}y.bin]==]")
    string(APPEND program "#include \"data_${i}.h\"\n")
    string(APPEND body "    show(\"data_${i}\", data_${i}, data_${i}_size);\n")
    math(EXPR i "${i} + 1")
  endforeach()
  string(APPEND calls "hexarray_embed_collection(app tree DIRECTORY tree)\n"
                      "hexarray_embed_collection(app listed FILES${listed} BASE files)\n")
  string(APPEND program [=[
static void show(const char *what, const unsigned char *bytes, size_t size) {
    size_t i;
    printf("%s|", what);
    for (i = 0; i < size; ++i) printf("%02x", bytes[i]);
    printf("\n");
}
static void list(const hexarray_collection *c) {
    size_t i;
    hexarray_entry e, found;
    for (i = 0; i < c->count; ++i)
        if (c->entry(i, &e) && c->find(e.name, e.name_size, &found) && found.name == e.name) show(e.name, e.data, e.size);
}
int main(void) {
    list(&tree_collection);
    list(&listed_collection);
]=] "${body}    return 0;\n}\n")
  file(WRITE "${src}/main.c" "${program}")
  file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_paths LANGUAGES C)
${imported}
add_executable(app main.c)
${calls}")
  # Each symbol and entry against the bytes of its file as they are now.
  function(expect_files why)
    execute_process(COMMAND "${bin}/app" RESULT_VARIABLE rc OUTPUT_VARIABLE printed ERROR_VARIABLE printed)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${why}: the program failed:\n${printed}")
    endif()
    set(printed "\n${printed}")
    set(i 0)
    foreach(c IN LISTS working)
      foreach(pair IN ITEMS "data_${i}|files/d${c}d/x${c}y.bin" "${d_${i}}/f${c}f.bin|tree/${d_${i}}/f${c}f.bin"
                            "d${c}d/x${c}y.bin|files/d${c}d/x${c}y.bin")
        string(FIND "${pair}" "|" bar)
        string(SUBSTRING "${pair}" 0 ${bar} what)
        math(EXPR bar "${bar} + 1")
        string(SUBSTRING "${pair}" ${bar} -1 file)
        file(READ "${src}/${file}" bytes HEX)
        string(FIND "${printed}" "\n${what}|${bytes}\n" at)
        if(at EQUAL -1)
          message(FATAL_ERROR "${why}: '${what}' does not hold the bytes of '${file}'; the program printed:${printed}")
        endif()
      endforeach()
      math(EXPR i "${i} + 1")
    endforeach()
    message("${why}: each of ${i} paths' files holds its bytes, three ways")
  endfunction()
  must("${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" "-DCMAKE_C_COMPILER=${COMPILER}")
  must("${CMAKE_COMMAND}" --build "${bin}")
  expect_files("the first build")
  set(i 0)
  foreach(c IN LISTS working)
    random_file("${src}/files/d${c}d/x${c}y.bin" 22)
    random_file("${src}/tree/${d_${i}}/f${c}f.bin" 23)
    math(EXPR i "${i} + 1")
  endforeach()
  must("${CMAKE_COMMAND}" --build "${bin}")
  expect_files("after every file changed")
  # A file added to one folder: the build configures again and takes it,
  # for the folders whose names a generator must write with escapes.
  foreach(c IN ITEMS " " "\"" "$" "\${X}" "#" "'")
    if(c IN_LIST unwatched)
      continue()
    endif()
    random_file("${src}/tree/d${c}d/added.bin" 5)
    must("${CMAKE_COMMAND}" --build "${bin}")
    execute_process(COMMAND "${bin}/app" OUTPUT_VARIABLE printed)
    file(READ "${src}/tree/d${c}d/added.bin" bytes HEX)
    string(FIND "${printed}" "d${c}d/added.bin|${bytes}\n" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "a file added to 'tree/d${c}d' is not in the collection:\n${printed}")
    endif()
  endforeach()
  message("a file added to a folder is in the collection, whatever the folder's name")
  if(unwatched)
    file(MAKE_DIRECTORY "${src}/tree/d\"d")
    run("${CMAKE_COMMAND}" --build "${bin}")
    expect_in("the folder '${src}/tree/d\"d' holds a '\"', which the '${GENERATOR}' generator cannot watch")
    message("a folder the generator cannot watch is refused")
  endif()

  # The refused characters, one at a time from a string, since a list
  # cannot hold [ and ] alone, and last $(; a ; never reaches hexarray, as
  # CMake splits the argument at it first.
  set(refused "[]:|?\\${tab}${cr}")
  set(src "${WORK}/refused/src")
  set(bin "${WORK}/refused/build")
  string(LENGTH "${refused}" n)
  foreach(at RANGE ${n})
    if(at EQUAL n)
      set(c "$(")
    else()
      string(SUBSTRING "${refused}" ${at} 1 c)
    endif()
    # CMake's file() takes a backslash for a /, so the shell makes them.
    file(REMOVE_RECURSE "${WORK}/refused")
    # Not through must(), whose list of arguments cannot hold a [ alone.
    execute_process(COMMAND mkdir -p "${src}/t${c}t" "${src}/u/d${c}d" RESULT_VARIABLE rc)
    execute_process(COMMAND sh -c "echo x > \"\$1\" && echo y > \"\$2\"" sh "${src}/t${c}t/x.bin"
                            "${src}/u/d${c}d/y${c}y.bin" RESULT_VARIABLE written)
    if(NOT rc EQUAL 0 OR NOT written EQUAL 0)
      message(FATAL_ERROR "cannot make the files of '${c}'")
    endif()
    file(WRITE "${src}/main.c" "int main(void) { return 0; }\n")
    if(c MATCHES "[${tab}${cr}]")
      string(HEX "${c}" code)
      set(what "a control character (0x${code})")
    else()
      set(what "a '${c}'")
    endif()
    foreach(form RANGE 3)
      if(form EQUAL 0)
        set(call "hexarray_embed_data(app [==[t${c}t/x.bin]==])")
        set(want "'t${c}t/x.bin' holds ${what}")
      elseif(form EQUAL 1)
        set(call "hexarray_embed_collection(app c DIRECTORY [==[t${c}t]==])")
        set(want "DIRECTORY 't${c}t' holds ${what}")
      elseif(form EQUAL 2)
        # The folder is named where a control character makes it the first
        # path that holds one.
        set(call "hexarray_embed_collection(app c DIRECTORY u)")
        set(want "'${src}/u/d${c}d")
        if(NOT c MATCHES "[${tab}${cr}]")
          string(APPEND want "/y${c}y.bin")
        endif()
        string(APPEND want "' holds ${what}")
      else()
        set(call "hexarray_embed_collection(app c FILES [==[u/d${c}d/y${c}y.bin]==] BASE u)")
        set(want "'u/d${c}d/y${c}y.bin' holds ${what}")
      endif()
      file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_refused LANGUAGES C)
${imported}
add_executable(app main.c)
${call}
")
      run("${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" "-DCMAKE_C_COMPILER=${COMPILER}")
      if(rc EQUAL 0)
        message(FATAL_ERROR "${call} was taken; want it refused with \"${want}\"")
      endif()
      expect_in("${want}")
    endforeach()
  endforeach()
  message("each of ${n} characters and $( refused in a file's name and a folder's, four ways")
  # A ; in a file's name under DIRECTORY, which no CMake argument can hold
  # whole, is refused by the listing.
  file(REMOVE_RECURSE "${WORK}/refused")
  execute_process(COMMAND mkdir -p "${src}/u/d;d" RESULT_VARIABLE rc)
  execute_process(COMMAND sh -c "echo y > \"\$1\"" sh "${src}/u/d;d/y;y.bin" RESULT_VARIABLE written)
  if(NOT rc EQUAL 0 OR NOT written EQUAL 0)
    message(FATAL_ERROR "cannot make the file of ';'")
  endif()
  file(WRITE "${src}/main.c" "int main(void) { return 0; }\n")
  file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_refused LANGUAGES C)
${imported}
add_executable(app main.c)
hexarray_embed_collection(app c DIRECTORY u)
")
  run("${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" "-DCMAKE_C_COMPILER=${COMPILER}")
  if(rc EQUAL 0)
    message(FATAL_ERROR "a file with a ; in its name under DIRECTORY was taken")
  endif()
  expect_in("'${src}/u/d;d/y;y.bin' holds a ';'")
  message("a ; in a name under DIRECTORY is refused")
  # A ${ in the build directory is refused too, before the compile probe.
  file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_refused LANGUAGES C)
${imported}
add_executable(app main.c)
file(WRITE \"\${CMAKE_CURRENT_SOURCE_DIR}/ok.bin\" ok)
hexarray_embed_data(app ok.bin)
")
  set(odd_bin "${WORK}/refused/b\${X}d")
  # CMake 3.18's own check of the compiler fails in such a directory, whose
  # path it writes into the check's CMakeLists.txt as it stands, before the
  # project runs: the compiler is said to work, so that the call is reached.
  run("${CMAKE_COMMAND}" -S "${src}" -B "${odd_bin}" -G "${GENERATOR}" "-DCMAKE_C_COMPILER=${COMPILER}"
      -DCMAKE_C_COMPILER_WORKS=ON)
  if(rc EQUAL 0)
    message(FATAL_ERROR "a build directory with \${ in its name was taken")
  endif()
  expect_in("the build directory '${odd_bin}' holds a '\${'")
  message("a build directory with \${ in its name is refused")

elseif(ROW STREQUAL "agree")
  # A random tree of names that start one another, through CMake, Make and
  # Meson (where this machine has it), Make and Meson in a locale that sorts
  # otherwise where one is installed: each build's table, entry by entry,
  # against the files and the lookup's order as list(SORT) works it out.
  set(parts a b A Z 0 9 . - _ " " é "#" "$")
  string(ASCII 233 latin1_e)
  list(APPEND parts "${latin1_e}" ab a.b index.html .gz)
  list(LENGTH parts n_parts)
  string(RANDOM LENGTH 8 ALPHABET 0123456789 RANDOM_SEED 22 unused)
  set(names "")
  foreach(i RANGE 1 300)
    string(RANDOM LENGTH 1 ALPHABET 1234 n)
    set(name "")
    foreach(j RANGE 1 ${n})
      string(RANDOM LENGTH 2 ALPHABET 0123456789 pick)
      math(EXPR pick "${pick} % (${n_parts} + 2)")
      if(pick GREATER_EQUAL n_parts)
        string(APPEND name "/")
      else()
        list(GET parts ${pick} part)
        string(APPEND name "${part}")
      endif()
    endforeach()
    # Only names a tree can hold: no empty, hidden, . or .. part, and no
    # file where another name wants a folder.
    if(name MATCHES "(^|/)(\\.|/|$)" OR name MATCHES "/$" OR name IN_LIST names)
      continue()
    endif()
    set(clash FALSE)
    foreach(other IN LISTS names)
      string(LENGTH "${other}/" length)
      string(SUBSTRING "${name}/" 0 ${length} head)
      string(LENGTH "${name}/" length)
      string(SUBSTRING "${other}/" 0 ${length} other_head)
      if(head STREQUAL "${other}/" OR other_head STREQUAL "${name}/")
        set(clash TRUE)
      endif()
    endforeach()
    if(NOT clash)
      list(APPEND names "${name}")
      # Every third file long enough for gzip to shrink it.
      math(EXPR third "${i} % 3")
      set(line "${i} ${name}\n")
      if(third EQUAL 0)
        string(REPEAT "${line}" 20 line)
      endif()
      file(WRITE "${src}/tree/${name}" "${line}")
    endif()
  endforeach()
  # And plain files enough that CMake splits the tree into two units or
  # more, where Make and Meson take one: the split must not show in a table.
  foreach(i RANGE 100 399)
    list(APPEND names "many/${i}")
    file(WRITE "${src}/tree/many/${i}" "plain file ${i} of many\n")
  endforeach()
  list(LENGTH names count)
  list(SORT names)
  # Each entry's media type, by a rule of the test's own: html and gz as
  # registered, b as the builds' option sets it, the rest none known; and
  # whether it holds gzip'd bytes, smaller than the file, which it does where
  # gzip -9n makes it smaller (the tree's files are far from the edge).
  set(want "")
  foreach(name IN LISTS names)
    file(SIZE "${src}/tree/${name}" size)
    file(SHA256 "${src}/tree/${name}" sum)
    set(type application/octet-stream)
    if(name MATCHES "[.]([^./]+)$")
      string(TOLOWER "${CMAKE_MATCH_1}" extension)
      if(extension STREQUAL "html")
        set(type text/html)
      elseif(extension STREQUAL "gz")
        set(type application/gzip)
      elseif(extension STREQUAL "b")
        set(type application/x-b)
      endif()
    endif()
    execute_process(COMMAND gzip -9n -c "${src}/tree/${name}" OUTPUT_FILE "${WORK}/entry.gz" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "gzip failed on ${src}/tree/${name}")
    endif()
    file(SIZE "${WORK}/entry.gz" gzip_size)
    if(NOT gzip_size LESS size)
      set(gzip_size 0)
    endif()
    set(gzip_mark -)
    if(gzip_size GREATER 0)
      set(gzip_mark smaller)
    endif()
    string(APPEND want "${name}|${size}|${sum}|${type}|${gzip_mark}\n")
  endforeach()
  file(WRITE "${src}/main.c" [=[
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "tree.h"
/* Each entry's bytes as tree_read gives them, and its gzip'd bytes, into DIR/i.data and DIR/i.gz,
   which the test reads with cmp and gzip -dc. */
static int save(const char *dir, size_t i, const char *suffix, const unsigned char *data, size_t size) {
    char path[4096];
    FILE *file;
    snprintf(path, sizeof path, "%s/%lu.%s", dir, (unsigned long)i, suffix);
    file = fopen(path, "wb");
    if (file == NULL || fwrite(data, 1, size, file) != size) return 1;
    return fclose(file) != 0;
}
int main(int argc, char **argv) {
    size_t i;
    if (argc != 2) return 4;
    for (i = 0; i < tree_count; ++i) {
        hexarray_entry e, found;
        unsigned char *bytes;
        if (!tree_entry(i, &e) || !tree_find(e.name, e.name_size, &found) || found.name != e.name) return 5;
        /* Stored compressed (data a null pointer) only where gzip made it smaller. */
        if (e.data != NULL ? e.data[e.size] != 0 : e.gzip_size == 0 || e.gzip_size >= e.size) return 5;
        bytes = (unsigned char *)malloc(e.size + 1);
        if (bytes == NULL || tree_read(&e, bytes, e.size) != HEXARRAY_READ_OK) return 7;
        if (save(argv[1], i, "data", bytes, e.size) != 0 ||
            (e.gzip_size != 0 && save(argv[1], i, "gz", e.gzip_data, e.gzip_size) != 0)) return 6;
        free(bytes);
        printf("%s|%lu|%s|%s|%s\n", e.name, (unsigned long)e.size, e.sha256, e.mime,
               e.data == NULL ? "only" : e.gzip_size == 0 ? "-" : e.gzip_size < e.size ? "smaller" : "not smaller");
    }
    return 0;
}
]=])
  # Each build's program must print exactly the entries wanted, and save
  # each entry's bytes, which cmp finds the file's, and its gzip'd bytes,
  # which gzip -dc makes the file's and which are CMake's, byte for byte.
  string(REPLACE ";" "\n" listed "${names}")
  file(WRITE "${WORK}/names" "${listed}\n")
  function(expect_table how program)
    string(MAKE_C_IDENTIFIER "${how}" saved)
    set(saved "${WORK}/saved_${saved}")
    file(REMOVE_RECURSE "${saved}")
    file(MAKE_DIRECTORY "${saved}")
    execute_process(COMMAND "${program}" "${saved}" RESULT_VARIABLE rc OUTPUT_VARIABLE printed ERROR_VARIABLE printed)
    if(NOT rc EQUAL 0 OR NOT printed STREQUAL want)
      file(WRITE "${WORK}/${how}.printed" "${printed}")
      file(WRITE "${WORK}/want" "${want}")
      message(FATAL_ERROR "${how}: the table (${rc}) is not the tree's; compare ${WORK}/${how}.printed with ${WORK}/want")
    endif()
    execute_process(COMMAND sh -c [=[
saved=$1 tree=$2 first=$3 i=0
while IFS= read -r name; do
  cmp -s "$saved/$i.data" "$tree/$name" || { echo "'$name': other bytes than the file's"; exit 1; }
  if [ -f "$saved/$i.gz" ]; then
    gzip -dc < "$saved/$i.gz" | cmp -s - "$tree/$name" || { echo "'$name': gzip -dc gives other bytes"; exit 1; }
    cmp -s "$saved/$i.gz" "$first/$i.gz" || { echo "'$name': other gzip'd bytes than CMake's"; exit 1; }
  fi
  i=$((i + 1))
done
]=] sh "${saved}" "${src}/tree" "${WORK}/saved_CMake" INPUT_FILE "${WORK}/names"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE why ERROR_VARIABLE why)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${how}: ${why}(each entry saved in ${saved})")
    endif()
    string(REGEX MATCHALL "[|](smaller|only)\n" gzipped "${want}")
    list(LENGTH gzipped gzipped)
    message("${how}: ${count} entries, each as the tree has it, its bytes and gzip'd bytes by cmp and gzip -dc, "
            "with its media type and whether gzip'd (${gzipped} gzip'd), in the lookup's order")
  endfunction()
  set(locale "")
  execute_process(COMMAND locale -a OUTPUT_VARIABLE locales ERROR_QUIET)
  foreach(candidate de_DE.utf8 en_US.utf8 C.utf8)
    if(locales MATCHES "(^|\n)${candidate}\n")
      set(locale "${candidate}")
      break()
    endif()
  endforeach()
  set(env "${CMAKE_COMMAND}" -E env "LC_ALL=${locale}")
  if(locale STREQUAL "")
    set(env "")
  endif()

  file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_agree LANGUAGES C)
${imported}
add_executable(app main.c)
hexarray_embed_collection(app tree DIRECTORY tree COMPRESS gzip MEDIA_TYPES b application/x-b)
")
  must("${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" "-DCMAKE_C_COMPILER=${COMPILER}")
  must("${CMAKE_COMMAND}" --build "${bin}")
  file(GLOB units "${bin}/hexarray_collection/*/tree/tree_files_*.c")
  list(LENGTH units n_units)
  if(n_units LESS 2)
    message(FATAL_ERROR "CMake split ${count} files into ${n_units} unit, where a unit holds 256 at most")
  endif()
  expect_table(CMake "${bin}/app")

  # Stored compressed: the same entries, those gzip shrinks held gzip'd
  # alone and read back whole with tree_read, whose table alone needs
  # libdeflate, linked here by hand.
  file(WRITE "${WORK}/deflate_probe.c"
       "#include <libdeflate.h>\nint main(void) { libdeflate_free_decompressor(libdeflate_alloc_decompressor()); return 0; }\n")
  execute_process(COMMAND "${COMPILER}" -o "${WORK}/deflate_probe" "${WORK}/deflate_probe.c" -ldeflate
                  RESULT_VARIABLE no_libdeflate OUTPUT_QUIET ERROR_QUIET)
  if(no_libdeflate EQUAL 0)
    file(MAKE_DIRECTORY "${WORK}/only")
    file(COPY "${src}/main.c" "${src}/tree" DESTINATION "${WORK}/only")
    file(WRITE "${WORK}/only/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_agree_only LANGUAGES C)
${imported}
add_executable(app main.c)
target_link_libraries(app PRIVATE deflate)
hexarray_embed_collection(app tree DIRECTORY tree COMPRESS gzip-only MEDIA_TYPES b application/x-b)
")
    must("${CMAKE_COMMAND}" -S "${WORK}/only" -B "${WORK}/only/build" -G "${GENERATOR}"
         "-DCMAKE_C_COMPILER=${COMPILER}")
    must("${CMAKE_COMMAND}" --build "${WORK}/only/build")
    set(kept_want "${want}")
    string(REPLACE "|smaller\n" "|only\n" want "${want}")
    expect_table("CMake, COMPRESS gzip-only" "${WORK}/only/build/app")
    set(want "${kept_want}")
  else()
    message("COMPRESS gzip-only: no libdeflate to link here, so it is not built")
  endif()

  # Plain, in the units CMake's plan chose, which Make and Meson below are
  # told with --units: then their tables are CMake's, byte for byte.
  file(MAKE_DIRECTORY "${WORK}/plain")
  file(COPY "${src}/main.c" "${src}/tree" DESTINATION "${WORK}/plain")
  file(WRITE "${WORK}/plain/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_agree_plain LANGUAGES C)
${imported}
add_executable(app main.c)
hexarray_embed_collection(app tree DIRECTORY tree MEDIA_TYPES b application/x-b)
")
  must("${CMAKE_COMMAND}" -S "${WORK}/plain" -B "${WORK}/plain/build" -G "${GENERATOR}" "-DCMAKE_C_COMPILER=${COMPILER}")
  must("${CMAKE_COMMAND}" --build "${WORK}/plain/build")
  set(plain_tree "${WORK}/plain/build/hexarray_collection/app/tree")
  file(STRINGS "${plain_tree}/units" plain_units)
  set(kept_want "${want}")
  string(REPLACE "|smaller\n" "|-\n" plain_want "${want}")
  set(want "${plain_want}")
  expect_table("CMake, plain" "${WORK}/plain/build/app")
  set(want "${kept_want}")
  math(EXPR last_unit "${plain_units} - 1")
  set(unit_objects "")
  set(unit_sources "")
  set(meson_units "")
  set(meson_outputs "")
  foreach(u RANGE ${last_unit})
    string(APPEND unit_objects " embed/tree_files_${u}.o")
    string(APPEND unit_sources " embed/tree_files_${u}.c")
    string(APPEND meson_units "'tree_files_${u}.c', ")
    math(EXPR at "${u} + 3")
    string(APPEND meson_outputs ", tree[${at}]")
  endforeach()
  math(EXPR at "${plain_units} + 3")
  string(APPEND meson_outputs ", tree[${at}]")

  find_program(make NAMES gmake make)
  if(make)
    file(MAKE_DIRECTORY "${WORK}/make")
    file(WRITE "${WORK}/make/Makefile" "app: main.o embed/tree_files.o embed/tree_table.o
	\$(CC) -o \$@ \$^
embed/tree.stamp:
	'${HEXARRAY_EMBED}' collection all --name tree --directory '${src}/tree' --out embed --use-asm 1 --use-embed 1 --text 0 --compress gzip --media-type b=application/x-b --depfile embed/tree.d --stamp \$@
embed/tree.h embed/tree_files.c embed/tree_table.c: | embed/tree.stamp ;
-include embed/tree.d
main.o: ${src}/main.c embed/tree.h
	\$(CC) -Iembed -c -o \$@ ${src}/main.c
embed/%.o: embed/%.c embed/tree.h
	\$(CC) -c -o \$@ \$<
")
    must(${env} "${make}" -C "${WORK}/make" "CC=${COMPILER}")
    expect_table("Make, LC_ALL=${locale}" "${WORK}/make/app")

    file(MAKE_DIRECTORY "${WORK}/make_units")
    file(WRITE "${WORK}/make_units/Makefile" "app: main.o${unit_objects} embed/tree_table.o
	\$(CC) -o \$@ \$^
embed/tree.stamp:
	'${HEXARRAY_EMBED}' collection all --name tree --directory '${src}/tree' --out embed --units ${plain_units} --use-asm 1 --use-embed 1 --text 0 --media-type b=application/x-b --depfile embed/tree.d --stamp \$@
embed/tree.h${unit_sources} embed/tree_table.c: | embed/tree.stamp ;
-include embed/tree.d
main.o: ${src}/main.c embed/tree.h
	\$(CC) -Iembed -c -o \$@ ${src}/main.c
embed/%.o: embed/%.c embed/tree.h
	\$(CC) -c -o \$@ \$<
")
    must(${env} "${make}" -C "${WORK}/make_units" "CC=${COMPILER}")
    set(want "${plain_want}")
    expect_table("Make, plain, --units ${plain_units}, LC_ALL=${locale}" "${WORK}/make_units/app")
    set(want "${kept_want}")
    expect_same_table("Make, plain, --units ${plain_units}, LC_ALL=${locale}" tree "${plain_tree}"
                      "${WORK}/make_units/embed")
  endif()

  find_program(meson NAMES meson)
  find_program(ninja NAMES ninja ninja-build)
  if(meson AND ninja)
    file(MAKE_DIRECTORY "${WORK}/meson")
    file(COPY "${src}/main.c" DESTINATION "${WORK}/meson")
    file(WRITE "${WORK}/meson/meson.build" "project('embed_agree', 'c')
tree = custom_target('tree', output: ['tree.stamp', 'tree.h', 'hexarray_collection.h', 'tree_files.c', 'tree_table.c'],
  depfile: 'tree.d',
  command: ['${HEXARRAY_EMBED}', 'collection', 'all', '--name', 'tree', '--directory', '${src}/tree', '--out', '@OUTDIR@',
            '--use-asm', '1', '--use-embed', '1', '--text', '0', '--compress', 'gzip',
            '--media-type', 'b=application/x-b', '--depfile', '@DEPFILE@',
            '--stamp', '@OUTPUT0@'])
executable('app', 'main.c', tree[1], tree[2], tree[3], tree[4])
")
    must(${env} "${meson}" setup "${WORK}/meson/build" "${WORK}/meson" "-Dc_args=" --native-file /dev/null)
    must(${env} "${ninja}" -C "${WORK}/meson/build")
    expect_table("Meson, LC_ALL=${locale}" "${WORK}/meson/build/app")

    file(MAKE_DIRECTORY "${WORK}/meson_units")
    file(COPY "${src}/main.c" DESTINATION "${WORK}/meson_units")
    file(WRITE "${WORK}/meson_units/meson.build" "project('embed_agree_units', 'c')
tree = custom_target('tree', output: ['tree.stamp', 'tree.h', 'hexarray_collection.h', ${meson_units}'tree_table.c'],
  depfile: 'tree.d',
  command: ['${HEXARRAY_EMBED}', 'collection', 'all', '--name', 'tree', '--directory', '${src}/tree', '--out', '@OUTDIR@',
            '--units', '${plain_units}', '--use-asm', '1', '--use-embed', '1', '--text', '0',
            '--media-type', 'b=application/x-b', '--depfile', '@DEPFILE@', '--stamp', '@OUTPUT0@'])
executable('app', 'main.c', tree[1], tree[2]${meson_outputs})
")
    must(${env} "${meson}" setup "${WORK}/meson_units/build" "${WORK}/meson_units" "-Dc_args=" --native-file /dev/null)
    must(${env} "${ninja}" -C "${WORK}/meson_units/build")
    set(want "${plain_want}")
    expect_table("Meson, plain, --units ${plain_units}, LC_ALL=${locale}" "${WORK}/meson_units/build/app")
    set(want "${kept_want}")
    expect_same_table("Meson, plain, --units ${plain_units}, LC_ALL=${locale}" tree "${plain_tree}"
                      "${WORK}/meson_units/build")
  else()
    message("Meson: not on this machine, so its table is not compared")
  endif()

  # Two files of one name, as Meson and Make may list them, are refused.
  list(GET names 0 first)
  run(${env} "${HEXARRAY_EMBED}" collection all --name tree --base "${src}/tree" --out "${WORK}/twice" --use-asm 1
      --use-embed 1 --text 0
      -- "${src}/tree/${first}" "${src}/tree/./${first}")
  if(rc EQUAL 0)
    message(FATAL_ERROR "two files named '${first}' were taken")
  endif()
  expect_in("would both be named '${first}'")
  message("two files of one name: refused, as they are with CMake")

elseif(ROW STREQUAL "batches")
  # The asset steps of a collection's units run at once, each writing into
  # the one folder the copies of its files' bytes and removing those of
  # bytes that changed: none may lose sight of another's work. Eight
  # batches of 150 files, three times, with a third of the files changed
  # between; then each asset header names a copy whose name is the SHA-256
  # of what it holds, the file's own, each header has the record its step
  # keeps beside it, and nothing else is left.
  file(MAKE_DIRECTORY "${src}" "${WORK}/out")
  set(batches 8)
  set(per_batch 150)
  math(EXPR last_batch "${batches} - 1")
  math(EXPR last_file "${per_batch} - 1")
  foreach(round RANGE 2)
    set(commands "")
    foreach(b RANGE ${last_batch})
      set(pairs "")
      foreach(f RANGE ${last_file})
        math(EXPR changed "(${f} + ${round}) % 3")
        if(round EQUAL 0 OR changed EQUAL 0)
          file(WRITE "${src}/b${b}_${f}.txt" "batch ${b}, file ${f}, round ${round}")
        endif()
        string(APPEND pairs "${src}/b${b}_${f}.txt\t${WORK}/out/hexarray_c_${b}_${f}.asset.h\n")
      endforeach()
      file(WRITE "${WORK}/pairs_${b}" "${pairs}")
      # Each a little after the one before, so that one lists the folder
      # while others copy into it.
      string(APPEND commands "(sleep 0.0${b}; while IFS='	' read -r in out; do "
                             "'${HEXARRAY_EMBED}' asset --input \"\$in\" --output \"\$out\" || exit 1; "
                             "done < '${WORK}/pairs_${b}') & ")
    endforeach()
    execute_process(COMMAND sh -c "${commands} failed=0; for job in $(jobs -p); do wait $job || failed=1; done; exit $failed"
                    RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "round ${round}: a batch failed:\n${err}")
    endif()
  endforeach()
  file(GLOB left RELATIVE "${WORK}/out" "${WORK}/out/*" "${WORK}/out/.*")
  list(LENGTH left n_left)
  math(EXPR want "${batches} * ${per_batch} * 3")
  foreach(b RANGE ${last_batch})
    foreach(f RANGE ${last_file})
      file(SHA256 "${src}/b${b}_${f}.txt" sum)
      set(copy "${WORK}/out/hexarray_c_${b}_${f}.asset.${sum}")
      file(READ "${WORK}/out/hexarray_c_${b}_${f}.asset.h" header)
      if(NOT EXISTS "${copy}" OR NOT header MATCHES "hexarray_c_${b}_${f}\\.asset\\.${sum}")
        message(FATAL_ERROR "file ${b}_${f}: no copy named by its SHA-256 ${sum}, or its header names another:\n${header}")
      endif()
      file(SHA256 "${copy}" copy_sum)
      if(NOT copy_sum STREQUAL sum)
        message(FATAL_ERROR "file ${b}_${f}: the copy named ${sum} holds other bytes (${copy_sum})")
      endif()
      if(NOT EXISTS "${WORK}/out/hexarray_c_${b}_${f}.asset.h.hexarray-record")
        message(FATAL_ERROR "file ${b}_${f}: its header has no record beside it")
      endif()
    endforeach()
  endforeach()
  if(NOT n_left EQUAL want)
    list(FILTER left EXCLUDE REGEX "\\.asset\\.(h|h\\.hexarray-record|[0-9a-f]+)$")
    message(FATAL_ERROR "want ${want} files, a header, its record and a copy for each; the folder holds ${n_left}: "
                        "${left}")
  endif()
  message("${batches} batches at once, three times: each file's header, its record and one copy of its bytes, "
          "named by them")

elseif(ROW STREQUAL "starts")
  # The first bytes of each file of a batch decide whether #embed may read
  # it (clang takes a file that starts like a byte order mark for text it
  # cannot read): files shorter than four bytes among longer ones must not
  # shift what the next file is taken to start with.
  file(MAKE_DIRECTORY "${src}")
  set(files "1|61" "2|fffe4142" "3|6162" "4|feff0041" "5|" "6|616263" "7|2b2f7638" "8|efbbbf41" "9|41"
            "10|0000feff" "11|ff" "12|4142fffe")
  # Where the file starts with one of these, #embed may not read it.
  set(marks 0000feff feff fffe 2b2f76 f7644c dd736673 0efeff fbee28 84319533)
  set(inputs "")
  set(outputs "")
  foreach(entry IN LISTS files)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 n)
    list(LENGTH entry fields)
    set(hex "")
    if(fields GREATER 1)
      list(GET entry 1 hex)
    endif()
    # The shell's printf writes the bytes from octal escapes, since CMake's
    # strings hold no 0 and xxd is not on every machine.
    set(octal "")
    string(LENGTH "${hex}" length)
    math(EXPR length "${length} / 2")
    set(at 0)
    while(at LESS length)
      math(EXPR offset "${at} * 2")
      string(SUBSTRING "${hex}" ${offset} 2 byte)
      math(EXPR byte "0x${byte}")
      math(EXPR high "${byte} / 64")
      math(EXPR middle "${byte} / 8 % 8")
      math(EXPR low "${byte} % 8")
      string(APPEND octal "\\${high}${middle}${low}")
      math(EXPR at "${at} + 1")
    endwhile()
    execute_process(COMMAND sh -c "printf \"$1\" > \"$2\"" sh "${octal}" "${src}/f${n}" RESULT_VARIABLE rc)
    file(SIZE "${src}/f${n}" size)
    if(NOT rc EQUAL 0 OR NOT size EQUAL length)
      message(FATAL_ERROR "printf wrote ${size} bytes of file ${n}, not ${length}")
    endif()
    file(READ "${src}/f${n}" written HEX)
    if(NOT written STREQUAL hex)
      message(FATAL_ERROR "printf wrote '${written}' for file ${n}, not '${hex}'")
    endif()
    list(APPEND inputs "${src}/f${n}")
    list(APPEND outputs "${src}/f${n}.asset.h")
  endforeach()
  # hexarray-embed asset takes one file a run.
  foreach(input output IN ZIP_LISTS inputs outputs)
    must("${HEXARRAY_EMBED}" asset --input "${input}" --output "${output}")
  endforeach()
  foreach(entry IN LISTS files)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 n)
    file(READ "${src}/f${n}" hex HEX)
    set(want 1)
    foreach(mark IN LISTS marks)
      string(LENGTH "${mark}" length)
      string(SUBSTRING "${hex}" 0 ${length} start)
      if(start STREQUAL mark)
        set(want 0)
      endif()
    endforeach()
    file(READ "${src}/f${n}.asset.h" header)
    if(NOT header MATCHES "#define HEXARRAY_ASSET_EMBED_OK ${want}\n")
      message(FATAL_ERROR "file ${n} starts '${hex}': want HEXARRAY_ASSET_EMBED_OK ${want}, the batch wrote\n${header}")
    endif()
  endforeach()
  message("each file of a batch, short ones among them, is taken for what it starts with")

elseif(ROW STREQUAL "interrupted")
  # A build killed while a step writes leaves nothing that the next build
  # takes for done: a stand-in for hexarray-embed that, while ${WORK}/kill
  # is there, writes part of the table or a unit where it goes and then
  # kills the whole build, as a power cut or a kill -9 would, with no time
  # to clean up; then a build without it, which must give every file's new
  # bytes.
  find_program(setsid setsid)
  if(NOT setsid)
    skip("this row needs setsid")
    return()
  endif()
  file(MAKE_DIRECTORY "${src}/web/css" "${WORK}/shim")
  foreach(name index.html css/site.css a.txt)
    random_file("${src}/web/${name}" 3000)
  endforeach()
  file(WRITE "${src}/${main}" [=[
#include <stdio.h>
#include "web.h"
int main(void) {
    size_t i, j;
    hexarray_entry e;
    for (i = 0; web_entry(i, &e); ++i) {
        printf("%s|", e.name);
        for (j = 0; j < e.size; ++j) printf("%02x", e.data[j]);
        printf("\n");
    }
    return 0;
}
]=])
  string(CONFIGURE [=[#!/bin/sh
if [ "$1 $2" = "collection $(cat '@WORK@/kill' 2>/dev/null)" ]; then
  out= previous=
  for word in "$@"; do
    [ "$previous" = --output ] && out=$word
    previous=$word
  done
  printf '/* part of a step' > "$out"
  kill -KILL 0
  exit 1
fi
exec '@HEXARRAY_EMBED@' "$@"
]=] stand_in @ONLY)
  file(WRITE "${WORK}/shim/hexarray-embed" "${stand_in}")
  chmod(755 "${WORK}/shim/hexarray-embed")
  file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_interrupted LANGUAGES ${lang})
add_executable(hexarray::embed IMPORTED)
set_target_properties(hexarray::embed PROPERTIES IMPORTED_LOCATION \"${WORK}/shim/hexarray-embed\")
include(\"${SOURCE_DIR}/cmake/hexarrayEmbed.cmake\")
add_executable(app ${main})
hexarray_embed_collection(app web DIRECTORY web)
")
  function(expect_bytes why)
    execute_process(COMMAND "${bin}/app" RESULT_VARIABLE rc OUTPUT_VARIABLE printed)
    foreach(name index.html css/site.css a.txt)
      file(READ "${src}/web/${name}" bytes HEX)
      string(FIND "${printed}" "${name}|${bytes}\n" at)
      if(NOT rc EQUAL 0 OR at EQUAL -1)
        message(FATAL_ERROR "${why}: entry ${name} does not hold the file's bytes (${rc})")
      endif()
    endforeach()
  endfunction()
  must("${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" "-DCMAKE_${lang}_COMPILER=${COMPILER}")
  must("${CMAKE_COMMAND}" --build "${bin}")
  expect_bytes("the first build")
  foreach(what IN ITEMS table unit)
    file(WRITE "${WORK}/kill" "${what}")
    foreach(name index.html css/site.css a.txt)
      random_file("${src}/web/${name}" 3001)
    endforeach()
    # In a session of its own, so that the kill takes the build and not this test.
    run("${setsid}" -w "${CMAKE_COMMAND}" --build "${bin}")
    if(rc EQUAL 0)
      message(FATAL_ERROR "the build was killed in the ${what} step, and succeeded:\n${out}")
    endif()
    file(REMOVE "${WORK}/kill")
    must("${CMAKE_COMMAND}" --build "${bin}")
    expect_bytes("the build after the one killed in the ${what} step")
    message("the build after the one killed in the ${what} step holds every file's new bytes")
  endforeach()

elseif(ROW MATCHES "^stale")
  # Two builds of one tree at once while a file changes: the slower one
  # writes last its objects of a unit and of the table, of the earlier
  # files, later than the sources of the new ones, and neither Ninja (whose
  # record of the compile is the slower build's) nor Make takes them for
  # old. A launcher that, while ${WORK}/earlier is there, leaves an earlier
  # build's object (kept beside it) in place of the one it compiled stands
  # for that build; the mark each object holds must give it away. For the
  # tree listed at configure time, and at build time (DEPENDS); and through
  # docs/make.md's rules (stale_makefile) and docs/meson.md's recipe
  # (stale_meson), which name the objects themselves. a.bin is embedded on
  # its own too (hexarray_embed_data(), the page's EMBEDDED rules, the
  # page's recipe of a file of its own), so that the program holds its
  # bytes twice and an earlier object of either gives it away.
  string(CONFIGURE [=[#!/bin/sh
"$@" || exit
out= previous=
for word in "$@"; do
  [ "$previous" = -o ] && out=$word
  previous=$word
done
if [ -e '@WORK@/earlier' ] && [ -e "$out.earlier" ]; then cp "$out.earlier" "$out"; fi
]=] launcher @ONLY)
  file(WRITE "${WORK}/launcher" "${launcher}")
  chmod(755 "${WORK}/launcher")
  # The bytes of a.bin and its SHA-256, which the table holds as digits or
  # as bytes, each in hexadecimal, as file(READ ... HEX) reads a program.
  function(a_bin out)
    file(READ "${src}/web/a.bin" bytes HEX)
    file(SHA256 "${src}/web/a.bin" sum)
    string(HEX "${sum}" digits)
    set(${out} "${bytes}" "${sum}" "${digits}" PARENT_SCOPE)
  endfunction()
  # Whether the program holds a.bin's bytes and SHA-256 of now, and none of `old`'s.
  set(program "${bin}/app")
  function(expect_bytes why old)
    a_bin(new)
    list(GET new 0 new_bytes)
    file(READ "${program}" program HEX)
    string(FIND "${program}" "${new_bytes}" at_bytes)
    list(GET new 1 new_sum)
    list(GET new 2 new_digits)
    string(FIND "${program}" "${new_sum}" at_sum)
    string(FIND "${program}" "${new_digits}" at_digits)
    set(at_old -1)
    foreach(part IN LISTS ${old})
      string(FIND "${program}" "${part}" at)
      if(NOT at EQUAL -1)
        set(at_old ${at})
      endif()
    endforeach()
    if(at_bytes EQUAL -1 OR (at_sum EQUAL -1 AND at_digits EQUAL -1) OR NOT at_old EQUAL -1)
      message(FATAL_ERROR "${why}: the program does not hold a.bin's bytes (${at_bytes}) and SHA-256 "
                          "(${at_sum}, ${at_digits}) of now, or holds some of before (${at_old})")
    endif()
  endfunction()
  if(ROW STREQUAL "stale")
    foreach(how configure build)
      set(listed "")
      if(how STREQUAL "build")
        set(listed "DEPENDS web/b.txt")
      endif()
      file(REMOVE_RECURSE "${src}" "${bin}")
      file(MAKE_DIRECTORY "${src}/web")
      random_file("${src}/web/a.bin" 3000)
      file(WRITE "${src}/web/b.txt" "b\n")
      file(WRITE "${src}/${main}" "int main(void) { return 0; }\n")
      file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_stale LANGUAGES ${lang})
${imported}
add_executable(app ${main})
hexarray_embed_collection(app web DIRECTORY web ${listed})
hexarray_embed_data(app web/a.bin)
")
      must("${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" "-DCMAKE_${lang}_COMPILER=${COMPILER}"
           "-DCMAKE_${lang}_COMPILER_LAUNCHER=${WORK}/launcher")
      build()
      file(GLOB_RECURSE objects "${bin}/CMakeFiles/*/web*.o" "${bin}/CMakeFiles/*/a_bin.c.o")
      foreach(object IN LISTS objects)
        must("${CMAKE_COMMAND}" -E copy "${object}" "${object}.earlier")
      endforeach()
      a_bin(first)
      random_file("${src}/web/a.bin" 3001)
      file(WRITE "${WORK}/earlier" "")
      build()
      file(REMOVE "${WORK}/earlier")
      build()
      # The file of its own, out of the units build() lists.
      string(REGEX MATCH "Building C object [^\n]*/hexarray_embed_data/app/a_bin\\.c\\.o" own "${out}")
      list(APPEND compiled ${own})
      if(NOT compiled MATCHES "web_files_" OR NOT compiled MATCHES "/web(_table)?\\.c" OR NOT own)
        message(FATAL_ERROR "listed at ${how} time: the build after earlier objects were left in place of the units' "
                            "and the table's did not compile all three, but:\n${compiled}")
      endif()
      expect_bytes("listed at ${how} time: the build after earlier objects were left in place" first)
      build()
      if(NOT n_compiled EQUAL 0 OR out MATCHES "/a_bin\\.c\\.o")
        message(FATAL_ERROR "listed at ${how} time: the build after that compiled, where nothing changed:\n${compiled}")
      endif()
      message("listed at ${how} time: the build after earlier objects were left in place of the units' and the "
              "table's compiled all three again, and the next nothing")
    endforeach()

  elseif(ROW STREQUAL "stale_makefile")
    find_program(make NAMES gmake make)
    if(NOT make)
      skip("no make on this machine")
      return()
    endif()
    # The page's rules and its web collection, as a user copies them, for no file of its own.
    file(READ "${SOURCE_DIR}/docs/make.md" page)
    set(makefile "a_bin = web/a.bin\nEMBEDDED = a_bin\napp: main.o \$(EMBEDDED:%=embed/%.o)\n")
    string(APPEND makefile "\t\$(LINK.o) \$^ \$(LDLIBS) -o \$@\nmain.o: \$(EMBEDDED:%=embed/%.h)\n")
    foreach(first "HEXARRAY [?]= hexarray\n" "# A collection, every file under web/")
      string(REGEX MATCH "\n```make\n(${first}[^`]*)```" block "${page}")
      if(NOT block)
        message(FATAL_ERROR "docs/make.md holds no block that starts '${first}'")
      endif()
      string(APPEND makefile "${CMAKE_MATCH_1}")
    endforeach()
    file(MAKE_DIRECTORY "${src}/web")
    random_file("${src}/web/a.bin" 3000)
    file(WRITE "${src}/web/b.txt" "b\n")
    file(WRITE "${src}/main.c" "#include \"web.h\"\nint main(void) { return (int)web_count - 2; }\n")
    file(WRITE "${src}/Makefile" "${makefile}")
    set(program "${src}/app")
    set(build "${make}" -C "${src}" "CC=${WORK}/launcher ${COMPILER}" "HEXARRAY_EMBED=${HEXARRAY_EMBED}")
    set(objects "${src}/embed/web_files.o" "${src}/embed/web_table.o" "${src}/embed/a_bin.o")
    set(compiles "-o embed/(web_[a-z]+|a_bin)[.]o")
  elseif(ROW STREQUAL "stale_meson")
    find_program(meson NAMES meson)
    find_program(ninja NAMES ninja ninja-build)
    if(NOT meson OR NOT ninja)
      skip("no Meson with Ninja on this machine")
      return()
    endif()
    # The page's collection of a listed tree, as a user copies it, after
    # its first block's variables; the recipe names each object by the
    # path where Meson puts it, which a Meson of another layout would miss.
    # Ninja from 1.12 compiles such an object again by itself, so the row
    # proves the recipe's check with an older Ninja alone.
    file(READ "${SOURCE_DIR}/docs/meson.md" page)
    string(REGEX MATCH "\nobject_suffix = [^\n]*\n" suffix "${page}")
    string(REGEX MATCH "\nunits = \\[\\]\n.*\nembedded = static_library\\([^\n]*\n[^\n]*b_lto=false'\\]\\)\n" own "${page}")
    string(REGEX MATCH "<!-- snippet: meson-directory meson.build -->\n```meson\n([^`]*)```" block "${page}")
    if(NOT suffix OR NOT own OR NOT block)
      message(FATAL_ERROR "docs/meson.md holds no object_suffix, no recipe of a file of its own, or no collection "
                          "of a listed tree")
    endif()
    # The page's files of their own are a.bin here, linked into site with the collection.
    string(REPLACE "link_with: web_units)" "link_with: [web_units, embedded])" block "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "foreach file : \\[[^]\n]*\\]" "foreach file : ['web/a.bin']" own "${own}")
    file(MAKE_DIRECTORY "${src}/web")
    random_file("${src}/web/a.bin" 3000)
    file(WRITE "${src}/web/b.txt" "b\n")
    file(WRITE "${src}/site.c" "#include \"web.h\"\nint main(void) { return (int)web_count - 2; }\n")
    file(WRITE "${src}/meson.build" "project('stale', 'c')
cc = meson.get_compiler('c')
embed = find_program('${HEXARRAY_EMBED}')
fs = import('fs')
compiler = []
use_asm = '1'
text = '0'
${suffix}${own}${block}")
    must("${CMAKE_COMMAND}" -E env "CC=${WORK}/launcher ${COMPILER}" "${meson}" setup "${bin}" "${src}")
    set(program "${bin}/site")
    set(build "${ninja}" -C "${bin}")
    set(objects "${bin}/libweb.a.p/meson-generated_.._web_files.c.o"
                "${bin}/libweb.a.p/meson-generated_.._web_table.c.o"
                "${bin}/libembedded.a.p/meson-generated_.._a_bin.c.o")
    set(compiles "Compiling C object [^\n]*(web_[a-z]+|a_bin)[.]c[.]o")
  endif()
  if(NOT ROW STREQUAL "stale")
    must(${build})
    foreach(object IN LISTS objects)
      if(NOT EXISTS "${object}")
        message(FATAL_ERROR "the build left no ${object}, where the recipe names the object")
      endif()
      must("${CMAKE_COMMAND}" -E copy "${object}" "${object}.earlier")
    endforeach()
    a_bin(first)
    random_file("${src}/web/a.bin" 3001)
    file(WRITE "${WORK}/earlier" "")
    must(${build})
    file(REMOVE "${WORK}/earlier")
    must(${build})
    string(REGEX MATCHALL "${compiles}" compiled "${out}")
    list(LENGTH compiled n_compiled)
    list(LENGTH objects n_objects)
    if(NOT n_compiled EQUAL n_objects)
      message(FATAL_ERROR "${ROW}: the build after earlier objects were left in place of ${objects} "
                          "did not compile each, but:\n${out}")
    endif()
    expect_bytes("${ROW}: the build after earlier objects were left in place" first)
    must(${build})
    string(REGEX MATCHALL "${compiles}" compiled "${out}")
    if(compiled)
      message(FATAL_ERROR "${ROW}: the build after that compiled, where nothing changed:\n${out}")
    endif()
    message("${ROW}: the build after earlier objects were left in place of ${objects} compiled each again, "
            "and the next none")
  endif()

elseif(ROW STREQUAL "names")
  # What each option makes of the names, as the configure lists them; the
  # names a row wants stand between commas.
  file(MAKE_DIRECTORY "${src}/d/sub/deep" "${src}/d/.git" "${src}/d/x/sub" "${src}/f")
  foreach(name a.js b.css sub/c.js sub/deep/e.js .git/HEAD .env x/.keep x/y.js "x/a b.js" x/Z.JS x/sub/y.js)
    file(WRITE "${src}/d/${name}" "${name}")
  endforeach()
  file(WRITE "${src}/f/one.txt" "one")
  file(WRITE "${src}/main.c" "int main(void) { return 0; }\n")
  set(rows
    "DIRECTORY d|a.js,b.css,sub/c.js,sub/deep/e.js,x/Z.JS,x/a b.js,x/sub/y.js,x/y.js"
    "DIRECTORY d HIDDEN|.env,.git/HEAD,a.js,b.css,sub/c.js,sub/deep/e.js,x/.keep,x/Z.JS,x/a b.js,x/sub/y.js,x/y.js"
    "DIRECTORY d/ PREFIX static/|static/a.js,static/b.css,static/sub/c.js,static/sub/deep/e.js,static/x/Z.JS,static/x/a b.js,static/x/sub/y.js,static/x/y.js"
    "DIRECTORY d PREFIX ./s//|s/a.js,s/b.css,s/sub/c.js,s/sub/deep/e.js,s/x/Z.JS,s/x/a b.js,s/x/sub/y.js,s/x/y.js"
    "DIRECTORY d INCLUDE *.js|a.js,sub/c.js,sub/deep/e.js,x/a b.js,x/sub/y.js,x/y.js"
    "DIRECTORY d INCLUDE sub/*|sub/c.js"
    "DIRECTORY d INCLUDE sub/**|sub/c.js,sub/deep/e.js"
    "DIRECTORY d INCLUDE **/*.js|a.js,sub/c.js,sub/deep/e.js,x/a b.js,x/sub/y.js,x/y.js"
    "DIRECTORY d INCLUDE *.js EXCLUDE sub/**|a.js,x/a b.js,x/sub/y.js,x/y.js"
    "DIRECTORY d EXCLUDE *.js x/*|b.css"
    "DIRECTORY d INCLUDE ?.js|a.js,sub/c.js,sub/deep/e.js,x/sub/y.js,x/y.js"
    "DIRECTORY d INCLUDE [ab].*|a.js,b.css"
    "DIRECTORY d INCLUDE [!a].*|b.css,sub/c.js,sub/deep/e.js,x/Z.JS,x/sub/y.js,x/y.js"
    "DIRECTORY d INCLUDE *.JS|x/Z.JS"
    "DIRECTORY d HIDDEN INCLUDE .*|.env,x/.keep"
    "FILES f/one.txt|f/one.txt"
    "FILES ./f//one.txt BASE f|one.txt"
    "FILES f/one.txt BASE f/ PREFIX a/b/|a/b/one.txt"
    "FILES f/one.txt BASE f PREFIX a/./|a/one.txt"
    "DIRECTORY d/sub FILES f/one.txt BASE f|c.js,deep/e.js,one.txt"
    "DIRECTORY f INCLUDE *.png|")
  set(calls "")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "[|].*" "" arguments "${row}")
    list(APPEND calls "hexarray_embed_collection(app c ${arguments})")
  endforeach()
  write_call_project(${lang} calls)
  set(index 0)
  foreach(row IN LISTS rows)
    string(FIND "${row}" "|" bar)
    string(SUBSTRING "${row}" 0 ${bar} arguments)
    math(EXPR bar "${bar} + 1")
    string(SUBSTRING "${row}" ${bar} -1 want)
    string(REPLACE "," ";" want "${want}")
    must("${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" "-DCMAKE_${lang}_COMPILER=${COMPILER}"
         -DCALL=${index})
    listed_names(c got)
    if(NOT got STREQUAL want)
      message(FATAL_ERROR "hexarray_embed_collection(app c ${arguments}) named\n  '${got}'\nwant\n  '${want}'")
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  # The empty collection builds, with a count of 0.
  file(WRITE "${src}/main.c" "#include \"c.h\"\nint main(void) { hexarray_entry e; return (int)c_count + c_find(\"x\", 1, &e); }\n")
  must("${CMAKE_COMMAND}" --build "${bin}")
  must("${bin}/app")

elseif(ROW STREQUAL "depfile")
  # The depfile that Ninja (through Meson's custom_target) and Make (through
  # -include) read, over a tree whose names hold $, which both take for the
  # start of a variable unless it is written $$: a build right after a build
  # has nothing to do, and a change to a file with $ in its name, or one
  # added to a folder with $ in its name, makes the collection again.
  set(tree "${src}/tree")
  set(names [=[a$b.txt]=] [=[$x]=] [=[$$two]=] [=[${X}.txt]=] [=[s $p.txt]=] [=[d$d/f$.txt]=]
            [=[d$d/plain.txt]=])
  foreach(name IN LISTS names)
    get_filename_component(folder "${tree}/${name}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(WRITE "${tree}/${name}" "${name}\n")
  endforeach()
  file(WRITE "${src}/main.c" "#include \"tree.h\"\nint main(void) { return tree_count == 0; }\n")

  # What the next build of `how` has to do, none or some, is `want`; Ninja
  # says it with -n, Make with -q's status.
  function(expect_work how want)
    if(how STREQUAL "Meson")
      run("${ninja}" -C "${WORK}/meson/build" -n -d explain)
      if(out MATCHES "no work to do")
        set(got none)
      else()
        set(got some)
      endif()
    else()
      run("${make}" -C "${WORK}/make" -q "CC=${COMPILER}" app)
      if(rc EQUAL 0)
        set(got none)
      else()
        set(got some)
      endif()
    endif()
    set(said "${out}")
    if(NOT got STREQUAL want)
      # Ninja keeps what it read of the depfile in its log and removes it.
      if(how STREQUAL "Meson")
        run("${ninja}" -C "${WORK}/meson/build" -t deps tree.stamp)
        set(read "what Ninja read of the depfile:\n${out}")
      else()
        file(READ "${depfile}" read)
        set(read "the depfile ${depfile}:\n${read}")
      endif()
      message(FATAL_ERROR "${how}, ${what}: want ${want} to do, the build tool has ${got}:\n${said}\n${read}")
    endif()
  endfunction()

  # Builds with `how`, then asks what the next build has to do: nothing,
  # then something after a file with $ in its name changes, and after a
  # file is added to a folder with $ in its name.
  # A kernel may stamp a file it was just asked about finer than the next
  # file written, which can then look older by a few microseconds: each
  # build starts a clock tick after the change, as a person's would.
  macro(build_a_tick_later)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 0.05)
    must(${build})
  endmacro()

  function(build_twice how)
    if(how STREQUAL "Meson")
      set(build "${ninja}" -C "${WORK}/meson/build")
      set(depfile "${WORK}/meson/build/tree.d")
    else()
      set(build "${make}" -C "${WORK}/make" "CC=${COMPILER}" app)
      set(depfile "${WORK}/make/embed/tree.d")
    endif()
    set(changed [=[d$d/f$.txt]=])
    set(added [=[d$d/new$.txt]=])
    file(WRITE "${tree}/${changed}" "${changed}\n")
    file(REMOVE "${tree}/${added}")
    build_a_tick_later()
    set(what "after a build")
    expect_work(${how} none)
    file(WRITE "${tree}/${changed}" "changed\n")
    set(what "after ${changed} changed")
    expect_work(${how} some)
    build_a_tick_later()
    set(what "after a build of the change")
    expect_work(${how} none)
    file(WRITE "${tree}/${added}" "new\n")
    set(what "after ${added} was added")
    expect_work(${how} some)
    build_a_tick_later()
    set(what "after a build of the new file")
    expect_work(${how} none)
    message("${how}: a build after a build does nothing, and one after a change to a file named with \$ remakes it")
  endfunction()

  find_program(meson NAMES meson)
  find_program(ninja NAMES ninja ninja-build)
  find_program(make NAMES gmake make)
  if(NOT (meson AND ninja) AND NOT make)
    skip("neither Meson with Ninja nor Make, whose builds read the depfile, is on this machine")
  endif()
  if(meson AND ninja)
    file(MAKE_DIRECTORY "${WORK}/meson")
    file(COPY "${src}/main.c" DESTINATION "${WORK}/meson")
    file(WRITE "${WORK}/meson/meson.build" "project('dollar', 'c')
tree = custom_target('tree', output: ['tree.stamp', 'tree.h', 'hexarray_collection.h', 'tree_files.c', 'tree_table.c'],
  depfile: 'tree.d',
  command: ['${HEXARRAY_EMBED}', 'collection', 'all', '--name', 'tree', '--directory', '${tree}', '--out', '@OUTDIR@',
            '--use-asm', '1', '--use-embed', '0', '--text', '0', '--depfile', '@DEPFILE@', '--stamp', '@OUTPUT0@'])
executable('app', 'main.c', tree[1], tree[2], tree[3], tree[4])
")
    must("${CMAKE_COMMAND}" -E env "CC=${COMPILER}" "${meson}" setup "${WORK}/meson/build" "${WORK}/meson"
         --native-file /dev/null)
    build_twice(Meson)
  else()
    message("Meson: not on this machine, so its depfile is not read")
  endif()
  if(make)
    file(MAKE_DIRECTORY "${WORK}/make")
    file(WRITE "${WORK}/make/Makefile" "app: main.o embed/tree_files.o embed/tree_table.o
	\$(CC) -o \$@ \$^
embed/tree.stamp:
	'${HEXARRAY_EMBED}' collection all --name tree --directory '${tree}' --out embed --use-asm 1 --use-embed 0 --text 0 --depfile embed/tree.d --stamp \$@
embed/tree.h embed/tree_files.c embed/tree_table.c: | embed/tree.stamp ;
-include embed/tree.d
main.o: ${src}/main.c embed/tree.h
	\$(CC) -Iembed -c -o \$@ ${src}/main.c
embed/%.o: embed/%.c embed/tree.h
	\$(CC) -c -o \$@ \$<
")
    build_twice(Make)
  else()
    message("Make: not on this machine, so its depfile is not read")
  endif()

elseif(ROW STREQUAL "refusals")
  # Each call is refused at configure time with a message that names what
  # is wrong.
  file(MAKE_DIRECTORY "${src}/d/sub" "${src}/looping" "${src}/dangling" "${src}/files" "${src}/empty")
  file(WRITE "${src}/d/index.html" "index")
  file(WRITE "${src}/d/sub/a.txt" "a")
  file(WRITE "${src}/files/index.html" "another index")
  file(WRITE "${src}/files/tab\tname.txt" "a tab")
  file(CREATE_LINK ".." "${src}/looping/up" SYMBOLIC)
  file(CREATE_LINK "nowhere" "${src}/dangling/link" SYMBOLIC)
  file(CREATE_LINK "b" "${src}/files/a" SYMBOLIC)
  file(CREATE_LINK "a" "${src}/files/b" SYMBOLIC)
  file(WRITE "${src}/main.c" "int main(void) { return 0; }\n")
  set(rows
    "hexarray_embed_collection(app 9web DIRECTORY d)|hexarray_embed_collection(app): '9web' is no C identifier"
    "hexarray_embed_collection(app int DIRECTORY d)|'int' is a C or C++ keyword"
    "hexarray_embed_collection(app web)|give the files with DIRECTORY, FILES or both"
    "hexarray_embed_collection(app web FILES)|FILES names no file, and no DIRECTORY is given"
    "hexarray_embed_collection(app web DIRECTORY d BASE d)|BASE names FILES, and no FILES are given"
    "hexarray_embed_collection(app web DIRECTORY d RECURSE)|'RECURSE' is no option"
    "hexarray_embed_collection(app web DIRECTORY d)\n  hexarray_embed_collection(app web DIRECTORY d/sub)|the target has a collection named 'web' already"
    "hexarray_embed_collection(app web DIRECTORY nothing)|DIRECTORY '${src}/nothing' is no directory"
    "hexarray_embed_collection(app web DIRECTORY empty)|DIRECTORY '${src}/empty' holds no file"
    "hexarray_embed_collection(app web FILES d/missing.txt)|'${src}/d/missing.txt' is no file"
    "hexarray_embed_collection(app web FILES d/sub)|'${src}/d/sub' is no file"
    "hexarray_embed_collection(app web FILES files/index.html BASE d)|'${src}/files/index.html' is not under BASE '${src}/d'"
    "hexarray_embed_collection(app web DIRECTORY d PREFIX /static/)|PREFIX '/static/' starts with /"
    "hexarray_embed_collection(app web DIRECTORY d PREFIX ../)|would be named '../index.html', which is no relative path"
    "hexarray_embed_collection(app web FILES d/index.html BASE d PREFIX a/../)|would be named 'a/../index.html', which is no relative path"
    "hexarray_embed_collection(app web DIRECTORY d FILES files/index.html BASE files)|'${src}/d/index.html' and '${src}/files/index.html' would both be named 'index.html'"
    "hexarray_embed_collection(app web DIRECTORY looping)|'${src}/looping/up' is a symbolic link to a directory it is in"
    "hexarray_embed_collection(app web DIRECTORY dangling)|'${src}/dangling/link' is a symbolic link to nothing there is, or into a loop"
    "hexarray_embed_collection(app web FILES files/a)|'${src}/files/a' is a symbolic link to nothing there is, or into a loop"
    "hexarray_embed_collection(app web FILES \"files/tab\tname.txt\")|holds a control character"
    "hexarray_embed_collection(nothing web DIRECTORY d)|hexarray_embed_collection: no target named 'nothing'")
  set(calls "")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "[|].*" "" row "${row}")
    list(APPEND calls "${row}")
  endforeach()
  write_call_project(${lang} calls)
  set(configure "${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" "-DCMAKE_${lang}_COMPILER=${COMPILER}")
  expect_refused(rows)

else()
  message(FATAL_ERROR "unknown ROW '${ROW}'")
endif()
