# A user's project that asks for an old CMake, cmake_minimum_required(VERSION
# 3.0) or 2.8.12, and so runs under that version's policies, uses each of
# the package's functions: hexarray_embed_data(), hexarray_embed_collection()
# and hexarray_embed(). One row of a table for each version and each way the
# project finds hexarray: installed under a prefix, the build tree's package,
# and hexarray's source in the same build. Each row checks every array's,
# entry's and element list's bytes, before and after its files change.
#   cmake -DSOURCE_DIR=<hexarray source> -DHEXARRAY=<built tool> -DWORK=<scratch dir> -DGENERATOR=<gen>
#         -DBUILD_TREE=<hexarray build tree> -DPACKAGE=<ON where the build tree is a package>
#         -DC_COMPILER=<a C compiler> -P embed_policies_test.cmake
cmake_minimum_required(VERSION 3.18...4.2)

include("${CMAKE_CURRENT_LIST_DIR}/embed_common.cmake")

# The files: bytes above 0x7f and a 0 among them, an empty file and a
# one-byte one, a name with a blank; a tree whose names start one another.
function(write_files round)
  file(MAKE_DIRECTORY "${src}/assets/sub dir" "${src}/web/b")
  # printf writes the 0, which no CMake string holds.
  execute_process(COMMAND printf "\\377\\200\\000\\177\\303\\050round ${round}" OUTPUT_FILE "${src}/assets/high.bin")
  file(WRITE "${src}/assets/empty.bin" "")
  execute_process(COMMAND printf "\\376" OUTPUT_FILE "${src}/assets/sub dir/one.bin")
  file(WRITE "${src}/greeting text.txt" "Grüße, round ${round}\n")
  foreach(name a a.b ab a-b b/a b/ab)
    file(WRITE "${src}/web/${name}" "${name}: ${round} é")
  endforeach()
endfunction()
set(web_names a a.b ab a-b b/a b/ab)

file(MAKE_DIRECTORY "${src}")
file(WRITE "${src}/main.c" [=[
#include <stdio.h>
#include <string.h>
#include "high_bin.h"
#include "empty_bin.h"
#include "tiny.h"
#include "web.h"

static const unsigned char greeting[] = {
#include "greeting text.txt.inc"
};

static void hex(const unsigned char *bytes, size_t size) {
    size_t i;
    for (i = 0; i < size; ++i) printf("%02x", bytes[i]);
}

static void data(const char *name, const unsigned char *bytes, size_t size) {
    printf("data|%s|%lu|", name, (unsigned long)size);
    hex(bytes, size);
    printf("|%d\n", bytes[size]);
}

int main(void) {
    size_t i;
    hexarray_entry e, found;
    static const char *missing[] = {"", "A", "a/", "b", "b/", "/a", "ab.", "web/a"};
    data("high_bin", high_bin, high_bin_size);
    data("empty_bin", empty_bin, empty_bin_size);
    data("tiny", tiny, tiny_size);
    for (i = 0; web_entry(i, &e); ++i) {
        printf("entry|%s|%lu|", e.name, (unsigned long)e.size);
        hex(e.data, e.size);
        printf("|%d|%s\n", e.data[e.size],
               web_find(e.name, e.name_size, &found) && found.name == e.name ? "found" : "lost");
    }
    for (i = 0; i < sizeof missing / sizeof missing[0]; ++i)
        if (web_find(missing[i], strlen(missing[i]), &found)) printf("found '%s'\n", missing[i]);
    printf("inc|");
    hex(greeting, sizeof greeting);
    printf("\n");
    return 0;
}
]=])

# What the program must print, from the files as they are now: the arrays,
# the entries in the lookup's order, which list(SORT) gives, and the
# element list; no lookup of a name the tree lacks finds anything.
function(expected out)
  set(want "")
  foreach(pair "high_bin|assets/high.bin" "empty_bin|assets/empty.bin" "tiny|assets/sub dir/one.bin")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 symbol)
    list(GET pair 1 file)
    file(SIZE "${src}/${file}" size)
    file(READ "${src}/${file}" bytes HEX)
    string(APPEND want "data|${symbol}|${size}|${bytes}|0\n")
  endforeach()
  set(names ${web_names})
  list(SORT names)
  foreach(name IN LISTS names)
    file(SIZE "${src}/web/${name}" size)
    file(READ "${src}/web/${name}" bytes HEX)
    string(APPEND want "entry|${name}|${size}|${bytes}|0|found\n")
  endforeach()
  file(READ "${src}/greeting text.txt" bytes HEX)
  string(APPEND want "inc|${bytes}\n")
  set(${out} "${want}" PARENT_SCOPE)
endfunction()

function(expect_program why)
  expected(want)
  execute_process(COMMAND "${bin}/app" RESULT_VARIABLE rc OUTPUT_VARIABLE printed ERROR_VARIABLE printed)
  if(NOT rc EQUAL 0 OR NOT printed STREQUAL want)
    message(FATAL_ERROR "${row}, ${why}: the program (${rc}) printed\n${printed}\nwant\n${want}")
  endif()
endfunction()

# The package installed under a prefix of its own, as a user's would be.
set(prefix "${WORK}/prefix")
if(PACKAGE)
  must("${CMAKE_COMMAND}" --install "${BUILD_TREE}" --prefix "${prefix}")
endif()

# CMake 4 refuses a project that asks for less than 3.5, unless told the
# oldest policies to take instead.
set(policy_minimum "")
if(NOT CMAKE_VERSION VERSION_LESS 4.0)
  set(policy_minimum -DCMAKE_POLICY_VERSION_MINIMUM=3.5)
  message("CMake ${CMAKE_VERSION} takes no project that asks for less than 3.5: each row is configured with "
          "-DCMAKE_POLICY_VERSION_MINIMUM=3.5, and runs under 3.5's policies")
endif()

# "<the version the project asks for>|<how it finds hexarray>"
set(rows "3.0|installed" "3.0|build tree" "3.0|source" "2.8.12|installed" "2.8.12|build tree" "2.8.12|source")
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 version)
  list(GET fields 1 how)
  if(how STREQUAL "source")
    set(find "add_subdirectory(\"${SOURCE_DIR}\" hexarray EXCLUDE_FROM_ALL)")
    # The rows of embed_test.cmake build hexarray-embed from the source.
    set(where "-DHEXARRAY_EMBED_EXECUTABLE=${HEXARRAY_EMBED}")
  elseif(NOT PACKAGE)
    message("${row}: left out, since this build tree has no install rules (HEXARRAY_INSTALL=OFF)")
    continue()
  elseif(how STREQUAL "installed")
    set(find "find_package(hexarray CONFIG REQUIRED)")
    set(where "-DCMAKE_PREFIX_PATH=${prefix}")
  else()
    set(find "find_package(hexarray CONFIG REQUIRED)")
    set(where "-Dhexarray_DIR=${BUILD_TREE}")
  endif()
  file(REMOVE_RECURSE "${bin}")
  write_files(1)
  file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION ${version})
project(old_policies C)
${find}
add_executable(app main.c)
hexarray_embed_data(app assets/high.bin assets/empty.bin)
hexarray_embed_data(app \"assets/sub dir/one.bin\" SYMBOL tiny)
hexarray_embed_collection(app web DIRECTORY web)
hexarray_embed(app \"greeting text.txt\")
")
  must("${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" "-DCMAKE_C_COMPILER=${C_COMPILER}"
       -DCMAKE_BUILD_TYPE=Release ${where} ${policy_minimum})
  must("${CMAKE_COMMAND}" --build "${bin}" --parallel 4)
  expect_program("the first build")
  # Every file changes: a rebuild takes each one's new bytes.
  write_files(2)
  must("${CMAKE_COMMAND}" --build "${bin}" --parallel 4)
  expect_program("after every file changed")
  message("${row}: every array, entry and element list holds its file's bytes, before and after a change")
endforeach()
