# Builds tests/collection_view_test.cpp, the C++ view of a collection
# (embed/hexarray/collection.hpp) against a collection written by hand, with one
# C++ compiler in each standard it knows from C++17, under its strictest
# warnings as errors, and runs each program:
#   cmake -DCOMPILER=<path> -DSOURCE_DIR=<hexarray source> -DWORK=<scratch dir> -P collection_view_test.cmake
# The header is copied beside every collection's header and built with
# whatever flags the project has, so a warning in it is a fault. Where the
# compiler's sanitizers work, the programs run under AddressSanitizer and
# UndefinedBehaviorSanitizer, which see a read past a buffer's end.
cmake_minimum_required(VERSION 3.18)

if(NOT COMPILER)
  message("skipped: no C++ compiler on PATH")
  return()
endif()
if(NOT EXISTS "${COMPILER}")
  message("skipped: ${COMPILER} does not exist")
  return()
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(test_source "${SOURCE_DIR}/tests/collection_view_test.cpp")
file(WRITE "${WORK}/probe.cpp" "int main() { return 0; }\n")

# Whether the compiler takes these flags on a program that does nothing; with
# RUN, whether that program also links and runs.
function(accepts out)
  cmake_parse_arguments(arg "RUN" "" "" ${ARGN})
  if(arg_RUN)
    set(output -o "${WORK}/probe")
  else()
    set(output -fsyntax-only)
  endif()
  execute_process(COMMAND "${COMPILER}" ${arg_UNPARSED_ARGUMENTS} "${WORK}/probe.cpp" ${output}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(rc EQUAL 0 AND arg_RUN)
    execute_process(COMMAND "${WORK}/probe" RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(rc EQUAL 0)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

execute_process(COMMAND "${COMPILER}" -dM -E -x c++ /dev/null RESULT_VARIABLE rc OUTPUT_VARIABLE macros ERROR_QUIET)
if(NOT rc EQUAL 0)
  message("skipped: ${COMPILER} does not preprocess C++")
  return()
endif()
if(macros MATCHES "#define __clang__ ")
  # Everything clang has, unsafe-buffer-usage among it, but warnings about
  # C++98, which this header was never meant for.
  set(flags -Weverything -Werror -pedantic-errors -Wno-c++98-compat -Wno-c++98-compat-pedantic)
  set(extra "")
elseif(macros MATCHES "#define __GNUC__ ")
  set(flags -Wall -Wextra -Wpedantic -pedantic-errors -Wconversion -Wsign-conversion -Wshadow -Wold-style-cast
            -Wuseless-cast -Wcast-qual -Wnull-dereference -Wundef -Weffc++ -Werror)
  # What else gcc has that is strict and not about style; each where this
  # gcc knows it, since older ones lack some.
  set(extra -Wmissing-declarations -Wredundant-decls -Wzero-as-null-pointer-constant -Wunused-macros -Wextra-semi
            -Wctor-dtor-privacy -Wnon-virtual-dtor -Wsign-promo -Wduplicated-cond -Wduplicated-branches -Wlogical-op
            -Wcast-align=strict -Wformat=2 -Wmismatched-tags -Wredundant-tags -Wfloat-equal -Wdouble-promotion
            -Wimplicit-fallthrough=5 -Wstrict-null-sentinel -Wsuggest-override -Woverloaded-virtual -Warith-conversion
            -Wdeprecated-copy-dtor -Wcomma-subscript -Wvolatile -Wswitch-enum -Wswitch-default
            -Wconditionally-supported -Wnoexcept -Wpadded -Wctad-maybe-unsupported -Wstrict-overflow=5 -Walloca -Wvla
            -Wunused-const-variable=2 -Wcatch-value=3 -Wshift-overflow=2 -Wstringop-overflow=4 -Winvalid-constexpr)
else()
  message("skipped: ${COMPILER} is neither gcc nor clang, whose warnings this test names")
  return()
endif()
accepts(base_ok -std=c++17 ${flags})
if(NOT base_ok)
  message("skipped: ${COMPILER} does not compile C++17 with ${flags}")
  return()
endif()
accepts(all_known -std=c++17 ${flags} ${extra})
if(all_known)
  list(APPEND flags ${extra})
else()
  foreach(flag IN LISTS extra)
    accepts(known -std=c++17 ${flags} ${flag})
    if(known)
      list(APPEND flags ${flag})
    endif()
  endforeach()
endif()

# The library's own checks of bounds, and the sanitizers where they link and run.
list(APPEND flags -O2 -D_GLIBCXX_ASSERTIONS)
set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all)
accepts(sanitizers_ok ${sanitizers} RUN)
if(sanitizers_ok)
  list(APPEND flags ${sanitizers})
else()
  message("no sanitizers: ${COMPILER} cannot build and run a program with ${sanitizers}")
endif()
# Each standard once, by the first spelling the compiler knows.
set(standards "")
foreach(spellings IN ITEMS "c++17" "c++20" "c++23;c++2b" "c++26;c++2c")
  foreach(standard IN LISTS spellings)
    accepts(known -std=${standard})
    if(known)
      list(APPEND standards ${standard})
      break()
    endif()
  endforeach()
endforeach()

# The header's include directory; until embed/hexarray_collection.h has the
# read API (the table's rewrite lands on another branch), that header as the
# collections of this round declare it, from a folder searched first.
set(includes "-I${SOURCE_DIR}/embed")
file(READ "${SOURCE_DIR}/embed/hexarray_collection.h" entry_header)
if(NOT entry_header MATCHES "HEXARRAY_READ_OK")
  file(WRITE "${WORK}/entry/hexarray_collection.h" [=[
#ifndef HEXARRAY_COLLECTION_H
#define HEXARRAY_COLLECTION_H
#include <stddef.h>
typedef struct hexarray_entry {
    const char *name;
    size_t name_size;
    const unsigned char *data;
    size_t size;
    const unsigned char *gzip_data;
    size_t gzip_size;
    const char *mime;
    char sha256[65];
} hexarray_entry;
enum { HEXARRAY_READ_OK = 0, HEXARRAY_READ_SHORT_BUFFER = 1, HEXARRAY_READ_CORRUPT = 2,
       HEXARRAY_READ_NO_MEMORY = 3 };
typedef struct hexarray_collection {
    size_t count;
    int (*entry)(size_t index, hexarray_entry *entry);
    int (*find)(const char *path, size_t path_size, hexarray_entry *entry);
    size_t (*list)(const char *dir, size_t dir_size, size_t *count);
    int (*read)(const hexarray_entry *entry, void *buffer, size_t buffer_size);
} hexarray_collection;
#endif
]=])
  set(includes "-I${WORK}/entry" "-I${SOURCE_DIR}/embed")
endif()

string(REPLACE ";" " " shown_flags "${flags}")
set(failed "")
foreach(standard IN LISTS standards)
  string(REPLACE "+" "x" program "collection_view_${standard}")
  set(program "${WORK}/${program}")
  execute_process(COMMAND "${COMPILER}" -std=${standard} ${flags} ${includes} "${test_source}" -o "${program}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message("FAILED to compile: ${COMPILER} -std=${standard} ${shown_flags}\n${out}${err}")
    list(APPEND failed "${standard} (compile)")
    continue()
  endif()
  execute_process(COMMAND "${program}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message("FAILED to run: ${COMPILER} -std=${standard} ${shown_flags}: ${rc}\n${out}${err}")
    list(APPEND failed "${standard} (run)")
    continue()
  endif()
  message("passed: ${COMPILER} -std=${standard} ${shown_flags}")
endforeach()
if(failed)
  message(FATAL_ERROR "${COMPILER} failed in: ${failed}")
endif()
