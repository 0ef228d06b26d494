# A collection stored compressed (COMPRESS gzip-only) and libdeflate, which
# its table inflates with, through CMake, Make and Meson, one row of a table:
#   cmake -DROW=<row> -DCOMPILER=<path> -DSOURCE_DIR=<hexarray source> -DHEXARRAY=<built tool>
#         -DHEXARRAY_EMBED=<built hexarray-embed> -DWORK=<scratch dir> -DGENERATOR=<gen> -P embed_inflate_test.cmake
#   links     gzip-only in a program, in a static library linked into one
#             with the plain signature, and in that library installed with
#             install(EXPORT) and linked by another project: each reads every
#             entry back equal to its file (cmp) and links libdeflate; a plain
#             and a COMPRESS gzip collection do not link it
#   missing   no libdeflate for the target, or another machine's: configure
#             stops, naming the collection, the target and the package
#   cross     an aarch64 build finds the target's libdeflate below its
#             find root, not the build machine's, and links it
#   agree     the same tree gzip-only through CMake, Make (docs/make.md's
#             block that finds libdeflate) and Meson (docs/meson.md's), where this machine has
#             them: the same entries, stored or compressed alike, the same
#             gzip'd bytes, each read back as its file; Make's -ldeflate
#             without pkg-config, and its stop where nothing finds it
cmake_minimum_required(VERSION 3.18...4.2)

include("${CMAKE_CURRENT_LIST_DIR}/embed_common.cmake")
compiler_facts("${COMPILER}")
if(NOT lang STREQUAL "C")
  message(FATAL_ERROR "this script takes a C compiler, not ${COMPILER}")
endif()

# The tree: names that start one another, a file gzip makes far smaller, a
# large one, random bytes it cannot shrink, an empty file and a 1-byte one,
# bytes above 0x7f in a name.
function(write_tree dir)
  file(MAKE_DIRECTORY "${dir}/ab")
  string(REPEAT "the same line, again and again\n" 400 text)
  file(WRITE "${dir}/a.txt" "${text}")
  string(REPEAT "${text}" 30 big)
  file(WRITE "${dir}/ab/big.txt" "${big}")
  file(WRITE "${dir}/a" "a")
  file(WRITE "${dir}/empty" "")
  random_file("${dir}/noise.bin" 4000)
  file(WRITE "${dir}/grüße.html" "<p>${text}</p>\n")
endfunction()

# Each entry read back whole through the collection's functions into
# DIR/<index>.data (its gzip'd bytes, where it has them, into DIR/<index>.gz),
# and a line "<name>|<size>|<sha256>|stored or compressed" for it.
set(dump_c [=[
#include <stdio.h>
#include <stdlib.h>
#include "hexarray_collection.h"
static int save(const char *dir, size_t i, const char *suffix, const void *data, size_t size) {
    char path[4096];
    FILE *file;
    snprintf(path, sizeof path, "%s/%lu.%s", dir, (unsigned long)i, suffix);
    file = fopen(path, "wb");
    if (file == NULL || (size > 0 && fwrite(data, 1, size, file) != size)) return 1;
    return fclose(file) != 0;
}
static int dump(const hexarray_collection *c, const char *dir) {
    size_t i;
    for (i = 0; i < c->count; ++i) {
        hexarray_entry e;
        unsigned char *bytes;
        int status;
        if (!c->entry(i, &e)) return 2;
        bytes = (unsigned char *)malloc(e.size + 1);
        if (bytes == NULL) return 3;
        status = c->read(&e, bytes, e.size);
        if (status != HEXARRAY_READ_OK) {
            printf("%s: read answered %d\n", e.name, status);
            return 4;
        }
        if (save(dir, i, "data", bytes, e.size) != 0 || (e.gzip_data && save(dir, i, "gz", e.gzip_data, e.gzip_size)))
            return 5;
        free(bytes);
        printf("%s|%lu|%s|%s\n", e.name, (unsigned long)e.size, e.sha256, e.data ? "stored" : "compressed");
    }
    return 0;
}
]=])

# The lines a program of the tree in `dir` must print, in the lookup's
# order, by a rule of the test's own: a file is compressed where `gzip` (the
# collection's option) is gzip-only and gzip -9n makes it smaller (the
# tree's files are far from that edge), else stored.
function(expected_lines dir gzip out)
  file(GLOB_RECURSE files RELATIVE "${dir}" "${dir}/*")
  list(SORT files)
  set(lines "")
  foreach(name IN LISTS files)
    file(SIZE "${dir}/${name}" size)
    file(SHA256 "${dir}/${name}" sum)
    execute_process(COMMAND gzip -9n -c "${dir}/${name}" OUTPUT_FILE "${WORK}/entry.gz" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "gzip failed on ${dir}/${name}")
    endif()
    file(SIZE "${WORK}/entry.gz" gzip_size)
    set(how stored)
    if(gzip STREQUAL "gzip-only" AND gzip_size LESS size)
      set(how compressed)
    endif()
    string(APPEND lines "${name}|${size}|${sum}|${how}\n")
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# Runs `program` (with its arguments after the saved folder's) and checks
# its lines against the tree's, and each entry's bytes with cmp, its gzip'd
# bytes with gzip -dc, and, with SAME_GZIP <folder>, against those saved there.
function(expect_read how gzip program)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "SAME_GZIP" "ARGS")
  expected_lines("${src}/tree" "${gzip}" want)
  string(MAKE_C_IDENTIFIER "${how}" saved)
  set(saved "${WORK}/saved_${saved}")
  file(REMOVE_RECURSE "${saved}")
  file(MAKE_DIRECTORY "${saved}")
  execute_process(COMMAND ${run_with} "${program}" "${saved}" ${arg_ARGS} RESULT_VARIABLE rc OUTPUT_VARIABLE printed
                  ERROR_VARIABLE printed)
  if(NOT rc EQUAL 0 OR NOT printed STREQUAL want)
    message(FATAL_ERROR "${how}: the program (${rc}) printed\n${printed}\nwhere the tree wants\n${want}")
  endif()
  file(GLOB_RECURSE files RELATIVE "${src}/tree" "${src}/tree/*")
  list(SORT files)
  string(REPLACE ";" "\n" listed "${files}")
  file(WRITE "${WORK}/names" "${listed}\n")
  execute_process(COMMAND sh -c [=[
saved=$1 tree=$2 other=$3 i=0
while IFS= read -r name; do
  cmp -s "$saved/$i.data" "$tree/$name" || { echo "'$name': other bytes than the file's"; exit 1; }
  if [ -f "$saved/$i.gz" ]; then
    gzip -dc < "$saved/$i.gz" | cmp -s - "$tree/$name" || { echo "'$name': gzip -dc gives other bytes"; exit 1; }
  fi
  if [ -n "$other" ] && { [ -f "$saved/$i.gz" ] || [ -f "$other/$i.gz" ]; } && ! cmp -s "$saved/$i.gz" "$other/$i.gz"; then
    echo "'$name': other gzip'd bytes than in $other"; exit 1
  fi
  i=$((i + 1))
done
]=] sh "${saved}" "${src}/tree" "${arg_SAME_GZIP}" INPUT_FILE "${WORK}/names" RESULT_VARIABLE rc OUTPUT_VARIABLE why
                  ERROR_VARIABLE why)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${how}: ${why}(each entry saved in ${saved})")
  endif()
  string(REGEX MATCHALL "\\|compressed\n" compressed "${printed}")
  list(LENGTH compressed n_compressed)
  message("${how}: every entry read back as its file, ${n_compressed} of them stored compressed")
endfunction()

# Whether `program` needs libdeflate, by its dynamic section where the
# library is a shared one, else by its symbols.
function(links_libdeflate program out)
  execute_process(COMMAND readelf -d "${program}" OUTPUT_VARIABLE dynamic ERROR_QUIET)
  execute_process(COMMAND nm "${program}" OUTPUT_VARIABLE symbols ERROR_QUIET)
  set(${out} FALSE PARENT_SCOPE)
  if(dynamic MATCHES "NEEDED[^\n]*libdeflate" OR symbols MATCHES " libdeflate_gzip_decompress\n")
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

set(run_with "")
set(skipped FALSE)

if(ROW STREQUAL "links")
  write_tree("${src}/tree")
  file(WRITE "${src}/dump.h" "${dump_c}")
  file(WRITE "${src}/main.c" [=[
#include "dump.h"
#include "packed.h"
int main(int argc, char **argv) { return argc == 2 ? dump(&packed_collection, argv[1]) : 9; }
]=])
  file(WRITE "${src}/plain.c" [=[
#include <string.h>
#include "dump.h"
#include "stored.h"
#include "twins.h"
int main(int argc, char **argv) {
    if (argc != 3) return 9;
    return dump(strcmp(argv[2], "gzip") == 0 ? &twins_collection : &stored_collection, argv[1]);
}
]=])
  file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_inflate LANGUAGES C)
${imported}
add_executable(app main.c)
hexarray_embed_collection(app packed DIRECTORY tree COMPRESS gzip-only)
add_library(assets STATIC)
hexarray_embed_collection(assets packed DIRECTORY tree COMPRESS gzip-only)
add_executable(from_lib main.c)
target_link_libraries(from_lib assets)
add_executable(plain plain.c)
hexarray_embed_collection(plain stored DIRECTORY tree)
hexarray_embed_collection(plain twins DIRECTORY tree COMPRESS gzip)
install(TARGETS assets EXPORT assets ARCHIVE DESTINATION lib)
install(EXPORT assets NAMESPACE my:: DESTINATION lib/cmake/assets)
")
  must("${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" "-DCMAKE_C_COMPILER=${COMPILER}"
       "-DCMAKE_C_FLAGS=-Wall -Wextra -Werror")
  must("${CMAKE_COMMAND}" --build "${bin}")
  expect_read("a program's own collection" gzip-only "${bin}/app")
  expect_read("a static library's, linked with the plain signature" gzip-only "${bin}/from_lib")
  expect_read("a plain collection" - "${bin}/plain" ARGS stored)
  expect_read("COMPRESS gzip" gzip "${bin}/plain" ARGS gzip)
  foreach(program app from_lib plain)
    links_libdeflate("${bin}/${program}" needs)
    if(program STREQUAL "plain" AND needs)
      message(FATAL_ERROR "plain, of a plain and a COMPRESS gzip collection, links libdeflate")
    elseif(NOT program STREQUAL "plain" AND NOT needs)
      message(FATAL_ERROR "${program}, of a collection stored compressed, does not link libdeflate")
    endif()
  endforeach()
  # The link line too, which names the library even where the linker drops
  # what nothing uses.
  if(GENERATOR STREQUAL "Ninja")
    execute_process(COMMAND ninja -C "${bin}" -t commands plain OUTPUT_VARIABLE commands)
  else()
    file(READ "${bin}/CMakeFiles/plain.dir/link.txt" commands)
  endif()
  if(commands MATCHES "deflate")
    message(FATAL_ERROR "plain's link names libdeflate:\n${commands}")
  endif()
  message("app and from_lib link libdeflate; plain, of a plain and a COMPRESS gzip collection, does not")

  # The installed library's users link libdeflate after it: its export
  # names hexarray::libdeflate, which hexarray_find_libdeflate() makes.
  must("${CMAKE_COMMAND}" --install "${bin}" --prefix "${WORK}/prefix")
  file(GLOB exports "${WORK}/prefix/lib/cmake/assets/assets*.cmake")
  file(READ "${WORK}/prefix/lib/cmake/assets/assets.cmake" exported)
  if(NOT exported MATCHES "LINK_ONLY:hexarray::libdeflate")
    message(FATAL_ERROR "the exported assets do not name hexarray::libdeflate for their users:\n${exported}")
  endif()
  file(GLOB header_dir LIST_DIRECTORIES TRUE "${bin}/hexarray_collection/assets/packed")
  file(MAKE_DIRECTORY "${WORK}/user")
  file(COPY "${src}/main.c" "${src}/dump.h" DESTINATION "${WORK}/user")
  file(WRITE "${WORK}/user/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_inflate_user LANGUAGES C)
${imported}
hexarray_find_libdeflate()
include(\"${WORK}/prefix/lib/cmake/assets/assets.cmake\")
add_executable(user main.c)
target_include_directories(user PRIVATE \"${header_dir}\" \"${bin}/hexarray_collection/include\")
target_link_libraries(user PRIVATE my::assets)
")
  must("${CMAKE_COMMAND}" -S "${WORK}/user" -B "${WORK}/user/build" -G "${GENERATOR}" "-DCMAKE_C_COMPILER=${COMPILER}")
  must("${CMAKE_COMMAND}" --build "${WORK}/user/build")
  expect_read("the installed library in another project" gzip-only "${WORK}/user/build/user")

elseif(ROW STREQUAL "missing")
  write_tree("${src}/tree")
  file(WRITE "${src}/main.c" "int main(void) { return 0; }\n")
  file(MAKE_DIRECTORY "${WORK}/empty")
  # Each case: "<COMPRESS value or ->|<cross: 1 or 0>|<extra -D settings, ; as ,>|<text wanted, or - to configure>".
  set(nowhere "-DCMAKE_FIND_ROOT_PATH=${WORK}/empty,-DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY,-DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY")
  set(cases
    "gzip-only|0|${nowhere}|hexarray_embed_collection(app packed): COMPRESS gzip-only inflates the files with libdeflate, and this build finds no libdeflate.h and library deflate for the target below '${WORK}/empty'"
    "gzip-only|0|${nowhere}|install libdeflate-dev (Debian, Ubuntu), or name the header's folder and the library with -DHEXARRAY_LIBDEFLATE_INCLUDE_DIR=<dir> -DHEXARRAY_LIBDEFLATE_LIBRARY=<file>"
    "gzip|0|${nowhere}|-"
    "-|0|${nowhere}|-")
  set(cross "")
  find_program(cross_gcc aarch64-linux-gnu-gcc)
  # The build machine's library, as its compiler finds it.
  execute_process(COMMAND "${COMPILER}" -print-file-name=libdeflate.so OUTPUT_VARIABLE native_deflate
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${native_deflate}")
    set(native_deflate "")
  else()
    # Without its .., as CMake keeps a path it is given.
    get_filename_component(native_deflate "${native_deflate}" ABSOLUTE)
  endif()
  if(cross_gcc AND IS_DIRECTORY /usr/aarch64-linux-gnu)
    file(WRITE "${WORK}/aarch64.cmake" "set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER \"${cross_gcc}\")
set(CMAKE_FIND_ROOT_PATH \"${WORK}/empty\")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
")
    list(APPEND cases "gzip-only|1||install libdeflate-dev:arm64 (Debian, Ubuntu)")
    # The build machine's own library, named by hand, is no library of the target's.
    if(native_deflate AND EXISTS /usr/include/libdeflate.h)
      list(APPEND cases "gzip-only|1|-DHEXARRAY_LIBDEFLATE_LIBRARY=${native_deflate},-DHEXARRAY_LIBDEFLATE_INCLUDE_DIR=/usr/include|the target's C compiler does not link a program with '${native_deflate}'")
    endif()
  else()
    message("no aarch64-linux-gnu-gcc and /usr/aarch64-linux-gnu: the cross cases are left out")
  endif()
  set(i 0)
  foreach(case IN LISTS cases)
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 compress)
    list(GET case 1 is_cross)
    list(GET case 2 settings)
    list(GET case 3 wanted)
    string(REPLACE "," ";" settings "${settings}")
    set(option "")
    if(NOT compress STREQUAL "-")
      set(option "COMPRESS ${compress}")
    endif()
    set(with "-DCMAKE_C_COMPILER=${COMPILER}")
    if(is_cross)
      set(with "-DCMAKE_TOOLCHAIN_FILE=${WORK}/aarch64.cmake")
    endif()
    file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_inflate_missing LANGUAGES C)
${imported}
add_executable(app main.c)
hexarray_embed_collection(app packed DIRECTORY tree ${option})
")
    run("${CMAKE_COMMAND}" -S "${src}" -B "${bin}_${i}" -G "${GENERATOR}" ${with} ${settings})
    if(wanted STREQUAL "-")
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "'${option}' with no libdeflate for the target did not configure:\n${out}")
      endif()
    else()
      if(rc EQUAL 0)
        message(FATAL_ERROR "'${option}' (cross: ${is_cross}, ${settings}) configured with no libdeflate for the target")
      endif()
      expect_in("${wanted}")
    endif()
    math(EXPR i "${i} + 1")
  endforeach()
  message("${i} cases: refused with the collection, the target and the package named, or configured where nothing inflates")

elseif(ROW STREQUAL "cross")
  # A cross build finds the target's libdeflate below its find root, not
  # the build machine's in /usr: a stand-in for aarch64, whose functions
  # only say the bytes are bad, in a root of its own, its header the build
  # machine's (libdeflate.h is the same on every machine).
  find_program(cross_gcc aarch64-linux-gnu-gcc)
  find_program(cross_ar aarch64-linux-gnu-ar)
  if(NOT cross_gcc OR NOT cross_ar OR NOT IS_DIRECTORY /usr/aarch64-linux-gnu OR NOT EXISTS /usr/include/libdeflate.h)
    skip("this row needs aarch64-linux-gnu-gcc, its C library and the build machine's libdeflate.h")
    return()
  endif()
  set(root "${WORK}/root")
  file(MAKE_DIRECTORY "${root}/usr/include" "${root}/usr/lib/aarch64-linux-gnu")
  file(COPY /usr/include/libdeflate.h DESTINATION "${root}/usr/include")
  file(WRITE "${WORK}/stand-in.c" [=[
#include <libdeflate.h>
static struct libdeflate_decompressor *none;
struct libdeflate_decompressor *libdeflate_alloc_decompressor(void) { return none; }
void libdeflate_free_decompressor(struct libdeflate_decompressor *d) { (void)d; }
enum libdeflate_result libdeflate_gzip_decompress(struct libdeflate_decompressor *d, const void *in, size_t in_size,
                                                  void *out, size_t out_size, size_t *made) {
    (void)d, (void)in, (void)in_size, (void)out, (void)out_size, (void)made;
    return LIBDEFLATE_BAD_DATA;
}
]=])
  must("${cross_gcc}" -I "${root}/usr/include" -c -o "${WORK}/stand-in.o" "${WORK}/stand-in.c")
  must("${cross_ar}" rcs "${root}/usr/lib/aarch64-linux-gnu/libdeflate.a" "${WORK}/stand-in.o")
  file(WRITE "${WORK}/aarch64.cmake" "set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER \"${cross_gcc}\")
set(CMAKE_FIND_ROOT_PATH \"${root}\" /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
")
  write_tree("${src}/tree")
  file(WRITE "${src}/main.c" "#include \"packed.h\"\nint main(void) { return (int)packed_count; }\n")
  file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_inflate_cross LANGUAGES C)
${imported}
add_executable(app main.c)
hexarray_embed_collection(app packed DIRECTORY tree COMPRESS gzip-only)
")
  must("${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" "-DCMAKE_TOOLCHAIN_FILE=${WORK}/aarch64.cmake")
  file(STRINGS "${bin}/CMakeCache.txt" found REGEX "^HEXARRAY_LIBDEFLATE_(LIBRARY|INCLUDE_DIR):")
  if(NOT found MATCHES "LIBRARY:FILEPATH=${root}/usr/lib/aarch64-linux-gnu/libdeflate.a"
     OR NOT found MATCHES "INCLUDE_DIR:PATH=${root}/usr/include")
    message(FATAL_ERROR "the cross build did not take the target's libdeflate below ${root}:\n${found}")
  endif()
  must("${CMAKE_COMMAND}" --build "${bin}")
  execute_process(COMMAND readelf -h "${bin}/app" OUTPUT_VARIABLE header)
  if(NOT header MATCHES "AArch64")
    message(FATAL_ERROR "the cross build's program is no aarch64 program:\n${header}")
  endif()
  message("the aarch64 build found and linked its root's libdeflate, not the build machine's")

elseif(ROW STREQUAL "agree")
  write_tree("${src}/tree")
  # And files enough that CMake splits the tree into two units, where Make
  # and Meson take one: the split must not show.
  foreach(i RANGE 100 399)
    string(REPEAT "plain file ${i} of many, " 8 line)
    file(WRITE "${src}/tree/many/${i}" "${line}\n")
  endforeach()
  file(WRITE "${src}/main.c" "${dump_c}
#include \"tree.h\"
int main(int argc, char **argv) { return argc == 2 ? dump(&tree_collection, argv[1]) : 9; }
")
  file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_inflate_agree LANGUAGES C)
${imported}
add_executable(app main.c)
hexarray_embed_collection(app tree DIRECTORY tree COMPRESS gzip-only)
")
  must("${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" "-DCMAKE_C_COMPILER=${COMPILER}")
  must("${CMAKE_COMMAND}" --build "${bin}")
  file(GLOB units "${bin}/hexarray_collection/*/tree/tree_files_*.c")
  list(LENGTH units n_units)
  if(n_units LESS 2)
    message(FATAL_ERROR "CMake split the tree into ${n_units} unit, where a unit holds 256 files at most")
  endif()
  expect_read(CMake gzip-only "${bin}/app")

  # Make, with docs/make.md's block that finds libdeflate, as a user
  # copies it: through pkg-config, through the compiler's search where
  # pkg-config has none, and a stop that names the collection where neither
  # finds it (a link that cannot link anything stands for that).
  find_program(make NAMES gmake make)
  if(make)
    file(READ "${SOURCE_DIR}/docs/make.md" page)
    string(REGEX MATCH "\n```make\n(# libdeflate, which a collection stored compressed[^`]*)```" block "${page}")
    if(NOT block)
      message(FATAL_ERROR "docs/make.md holds no block that finds libdeflate")
    endif()
    file(MAKE_DIRECTORY "${WORK}/make")
    file(WRITE "${WORK}/make/Makefile" "${CMAKE_MATCH_1}
app: main.o embed/tree_files.o embed/tree_table.o
	\$(CC) -o \$@ \$^ \$(HEXARRAY_INFLATE_LIBS)
embed/tree.stamp:
	\$(call hexarray_inflate,tree)
	'${HEXARRAY_EMBED}' collection all --name tree --directory '${src}/tree' --out embed --use-asm 1 --use-embed 1 --text 0 --compress gzip-only --stamp \$@
embed/tree.h embed/tree_files.c embed/tree_table.c: | embed/tree.stamp ;
main.o: ${src}/main.c embed/tree.h
	\$(CC) -Iembed -c -o \$@ ${src}/main.c
embed/%.o: embed/%.c embed/tree.h
	\$(CC) \$(HEXARRAY_INFLATE_CFLAGS) -c -o \$@ \$<
libs:
	@echo '\$(HEXARRAY_INFLATE_LIBS)'
")
    must("${make}" -C "${WORK}/make" "CC=${COMPILER}")
    expect_read(Make gzip-only "${WORK}/make/app" SAME_GZIP "${WORK}/saved_CMake")
    run("${make}" -C "${WORK}/make" -s "CC=${COMPILER}" PKG_CONFIG=false libs)
    if(NOT rc EQUAL 0 OR NOT out STREQUAL "-ldeflate\n")
      message(FATAL_ERROR "Make with no libdeflate.pc: want -ldeflate, got (${rc}) '${out}'")
    endif()
    file(REMOVE_RECURSE "${WORK}/make/embed")
    run("${make}" -C "${WORK}/make" "CC=${COMPILER}" PKG_CONFIG=false LDFLAGS=-Wl,--no-such-option)
    if(rc EQUAL 0)
      message(FATAL_ERROR "Make with no libdeflate found built the collection stored compressed")
    endif()
    expect_in("hexarray: collection tree is stored compressed (--compress gzip-only) and needs libdeflate for the "
              "machine the program runs on, which neither false nor ${COMPILER} finds: install libdeflate-dev")
    message("Make: -ldeflate where pkg-config has no libdeflate.pc, and a stop naming the collection where neither finds it")
  else()
    message("Make: not on this machine, so its table is not compared")
  endif()

  # Meson, with docs/meson.md's lines that find libdeflate for the host
  # machine, as a user copies them.
  find_program(meson NAMES meson)
  find_program(ninja NAMES ninja ninja-build)
  if(meson AND ninja)
    file(READ "${SOURCE_DIR}/docs/meson.md" page)
    string(REGEX MATCH "\n```meson\n(# libdeflate for the host machine[^`]*)\nweb = custom_target" block "${page}")
    if(NOT block)
      message(FATAL_ERROR "docs/meson.md holds no lines that find libdeflate")
    endif()
    file(MAKE_DIRECTORY "${WORK}/meson")
    file(COPY "${src}/main.c" DESTINATION "${WORK}/meson")
    file(WRITE "${WORK}/meson/meson.build" "project('embed_inflate_agree', 'c')
cc = meson.get_compiler('c')
${CMAKE_MATCH_1}
tree = custom_target('tree', output: ['tree.stamp', 'tree.h', 'hexarray_collection.h', 'tree_files.c', 'tree_table.c'],
  command: ['${HEXARRAY_EMBED}', 'collection', 'all', '--name', 'tree', '--directory', '${src}/tree', '--out', '@OUTDIR@',
            '--use-asm', '1', '--use-embed', '1', '--text', '0', '--compress', 'gzip-only', '--stamp', '@OUTPUT0@'])
executable('app', 'main.c', tree[1], tree[2], tree[3], tree[4], dependencies: inflate)
")
    must("${meson}" setup "${WORK}/meson/build" "${WORK}/meson" --native-file /dev/null)
    must("${ninja}" -C "${WORK}/meson/build")
    expect_read(Meson gzip-only "${WORK}/meson/build/app" SAME_GZIP "${WORK}/saved_CMake")
  else()
    message("Meson: not on this machine, so its table is not compared")
  endif()

else()
  message(FATAL_ERROR "unknown ROW '${ROW}'")
endif()
