# Drives hexarray_embed() in small generated projects, as a user's build would.
#   cmake -DMODE=<in_tree|failure|interrupted|duplicate|names|build_tree_package|cross_in_tree|cross_given_tool|
#                older|concurrent|long_name>
#         -DSOURCE_DIR=<hexarray source> -DHEXARRAY=<built tool> -DHEXARRAY_EMBED=<built hexarray-embed> -DWORK=<scratch dir> -DGENERATOR=<gen>
#         [-DBUILD_TREE=<hexarray build tree>] [-DC_COMPILER=<a C compiler>] -P embed_test.cmake
cmake_minimum_required(VERSION 3.18...4.2)

if(GENERATOR STREQUAL "Unix Makefiles")
  find_program(make_program NAMES gmake make)
  if(NOT make_program)
    message("skipped: no make program for Unix Makefiles")
    return()
  endif()
endif()

include("${CMAKE_CURRENT_LIST_DIR}/embed_common.cmake")
file(MAKE_DIRECTORY "${src}")

# main.c prints the embedded bytes in hex, for comparison with the file.
set(main_c [=[
#include <stdio.h>
static const unsigned char data[] = {
#include "INCLUDE"
};
int main(void) {
    for (size_t i = 0; i < sizeof data; ++i) printf("%02x", data[i]);
    printf("\n");
    return 0;
}
]=])

function(write_project body include)
  string(REPLACE "INCLUDE" "${include}" main "${main_c}")
  file(WRITE "${src}/main.c" "${main}")
  file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)\nproject(embed_test LANGUAGES C)\n${body}\n")
endfunction()

# A copy of hexarray's source without its build trees, to edit and touch
# in place of the real one.
set(hexarray_copy "${WORK}/hexarray")
function(copy_hexarray_source)
  file(GLOB entries LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
  foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^(build.*|out|\\.git)$")
      file(COPY "${SOURCE_DIR}/${entry}" DESTINATION "${hexarray_copy}")
    endif()
  endforeach()
endfunction()

function(configure)
  run("${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" -DCMAKE_BUILD_TYPE=Release ${ARGN})
  set(rc "${rc}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
endfunction()

# Configures, and stops the test when that fails.
function(must_configure)
  configure(${ARGN})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "configure ${ARGN} failed:\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

function(build_and_check input)
  run("${CMAKE_COMMAND}" --build "${bin}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "build failed:\n${out}")
  endif()
  run("${bin}/app")
  file(READ "${input}" want HEX)
  if(NOT out STREQUAL "${want}\n")
    message(FATAL_ERROR "embedded bytes differ from ${input}:\n${out}\nwant:\n${want}")
  endif()
endfunction()

# The path of the text named `name` that the build made: each input's text
# has a directory of its own under hexarray_embed/.
function(text_path name out_path)
  file(GLOB_RECURSE texts "${bin}/hexarray_embed/*")
  foreach(text IN LISTS texts)
    get_filename_component(found "${text}" NAME)
    if(found STREQUAL name)
      set(${out_path} "${text}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "the build made no '${name}' among: ${texts}")
endfunction()

# The hexarray-embed that the build of a project with hexarray's source in
# its tree builds when it configures.
set(embed_program "${bin}/_hexarray_embed_build/hexarray-embed")

# Builds and expects hexarray-embed to be built again, when CMake configures
# again, after `why`, and the .inc made by it right.
function(expect_embedding why input)
  file(TIMESTAMP "${embed_program}" before "%s%f")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1.1)
  run("${CMAKE_COMMAND}" --build "${bin}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the build failed after ${why}:\n${out}")
  endif()
  file(TIMESTAMP "${embed_program}" after "%s%f")
  if(before STREQUAL after)
    message(FATAL_ERROR "hexarray-embed was not built again after ${why}:\n${out}")
  endif()
  build_and_check("${input}")
endfunction()

if(MODE STREQUAL "in_tree")
  # hexarray built in the same tree, an input path with spaces, taken
  # relative to the source directory; rebuilt on a change and not otherwise.
  file(MAKE_DIRECTORY "${src}/my assets")
  file(WRITE "${src}/my assets/a file.bin" "first contents\n")
  copy_hexarray_source()
  write_project("add_subdirectory(\"${hexarray_copy}\" hexarray EXCLUDE_FROM_ALL)
add_executable(app main.c)
hexarray_embed(app \"my assets/a file.bin\")" "a file.bin.inc")
  must_configure()
  build_and_check("${src}/my assets/a file.bin")

  text_path("a file.bin.inc" inc)
  file(READ "${inc}" text)
  string(REGEX MATCH "\n$" final_newline "${text}")
  if(NOT final_newline)
    message(FATAL_ERROR "the .inc does not end with a newline")
  endif()

  # To the microsecond from CMake 3.23 on; before it the second's sleep
  # between the two makes whole seconds enough.
  set(stamp "%s%f")
  if(CMAKE_VERSION VERSION_LESS 3.23)
    set(stamp "%s")
  endif()
  file(TIMESTAMP "${inc}" before "${stamp}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1.1)
  build_and_check("${src}/my assets/a file.bin")
  file(TIMESTAMP "${inc}" after "${stamp}")
  if(NOT before STREQUAL after)
    message(FATAL_ERROR "the .inc was made again although its input did not change")
  endif()

  # Configuring again with nothing of hexarray's changed leaves the build
  # machine's hexarray-embed as it was.
  file(TIMESTAMP "${embed_program}" before "${stamp}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1.1)
  must_configure()
  file(TIMESTAMP "${embed_program}" after "${stamp}")
  if(NOT before STREQUAL after)
    message(FATAL_ERROR "a second configure built hexarray-embed again:\n${out}")
  endif()

  file(WRITE "${src}/my assets/a file.bin" "other contents, longer than the first\n")
  build_and_check("${src}/my assets/a file.bin")

  # A new hexarray-embed may write other text: an edit of its source
  # builds it again when CMake configures again, and the steps run with it.
  file(APPEND "${hexarray_copy}/src/embed/inc.cpp" "// edited\n")
  expect_embedding("an edit of hexarray-embed's source" "${src}/my assets/a file.bin")

elseif(MODE STREQUAL "failure")
  # A directory cannot be embedded: the build stops, says why, and leaves
  # no .inc behind, not even the one of an earlier good build, that a later
  # build could take for a good one.
  file(WRITE "${WORK}/older/logo.png" "bytes older than the first .inc")
  file(WRITE "${src}/logo.png" "first bytes")
  write_project("${imported}
add_executable(app main.c)
hexarray_embed(app logo.png)" "logo.png.inc")
  must_configure()
  build_and_check("${src}/logo.png")
  file(REMOVE "${src}/logo.png")
  file(MAKE_DIRECTORY "${src}/logo.png")
  run("${CMAKE_COMMAND}" --build "${bin}")
  if(rc EQUAL 0)
    message(FATAL_ERROR "the build succeeded although the input is a directory")
  endif()
  expect_in("cannot embed '${src}/logo.png': it cannot be opened")
  file(GLOB_RECURSE left "${bin}/*.inc" "${bin}/*.inc.*")
  if(left)
    message(FATAL_ERROR "left behind: ${left}")
  endif()

  # A file put back with a time stamp older than the first .inc (cp -p) is
  # embedded: nothing of the first build is taken for it.
  file(REMOVE_RECURSE "${src}/logo.png")
  file(COPY "${WORK}/older/logo.png" DESTINATION "${src}")
  build_and_check("${src}/logo.png")

  # A step ended by a signal after half its text (a crash, the OOM killer)
  # fails the build, and its half is never taken: the next build makes the
  # text again. The stand-in for hexarray-embed writes the half where the
  # text goes, as a writer that stages nothing would, then dies, while
  # ${WORK}/die is there.
  foreach(signal SEGV KILL)
    string(CONFIGURE [=[#!/bin/sh
if [ "$1" = inc ] && [ -e '@WORK@/die' ]; then
  printf '0x66, 0x69,' > "$5"
  kill -@signal@ $$
fi
exec '@HEXARRAY_EMBED@' "$@"
]=] stand_in @ONLY)
    file(WRITE "${WORK}/dying-${signal}" "${stand_in}")
    chmod(700 "${WORK}/dying-${signal}")
    file(WRITE "${WORK}/die" "")
    file(REMOVE_RECURSE "${bin}")
    write_project("add_executable(hexarray::embed IMPORTED)
set_target_properties(hexarray::embed PROPERTIES IMPORTED_LOCATION \"${WORK}/dying-${signal}\")
include(\"${SOURCE_DIR}/cmake/hexarrayEmbed.cmake\")
add_executable(app main.c)
hexarray_embed(app logo.png)" "logo.png.inc")
    must_configure()
    run("${CMAKE_COMMAND}" --build "${bin}")
    if(rc EQUAL 0)
      message(FATAL_ERROR "the build succeeded although hexarray-embed was killed by SIG${signal}:\n${out}")
    endif()
    file(REMOVE "${WORK}/die")
    build_and_check("${src}/logo.png")
  endforeach()

elseif(MODE STREQUAL "interrupted")
  # A build killed while hexarray-embed writes leaves no .inc that the next
  # build takes as done, though Makefiles go by time stamps: the step runs
  # in every build. The stand-in for hexarray-embed writes two elements
  # where the text goes, then kills with SIGKILL itself and the make
  # processes above it, up to `cmake --build`: nothing is left to clean up,
  # as after the OOM killer or a power cut.
  file(WRITE "${src}/data.bin" "fourteen bytes")
  file(WRITE "${WORK}/kill" "")
  string(CONFIGURE [=[#!/bin/sh
if [ "$1" = inc ] && [ -e '@WORK@/kill' ]; then
  printf '0x66, 0x6f,' > "$5"
  build=
  pid=$(sed 's/.*) //' /proc/$PPID/stat | cut -d' ' -f2)
  while [ "$pid" -gt 1 ] && [ "$(cat /proc/$pid/comm)" != cmake ]; do
    build="$build $pid"
    pid=$(sed 's/.*) //' /proc/$pid/stat | cut -d' ' -f2)
  done
  kill -KILL $build $PPID $$
  exit 1
fi
exec '@HEXARRAY_EMBED@' "$@"
]=] stand_in @ONLY)
  file(WRITE "${WORK}/hexarray-embed" "${stand_in}")
  chmod(700 "${WORK}/hexarray-embed")
  write_project("add_executable(hexarray::embed IMPORTED)
set_target_properties(hexarray::embed PROPERTIES IMPORTED_LOCATION \"${WORK}/hexarray-embed\")
include(\"${SOURCE_DIR}/cmake/hexarrayEmbed.cmake\")
add_executable(app main.c)
hexarray_embed(app data.bin)" "data.bin.inc")
  must_configure()
  run("${CMAKE_COMMAND}" --build "${bin}")
  if(rc EQUAL 0)
    message(FATAL_ERROR "the build succeeded although hexarray-embed was killed:\n${out}")
  endif()
  file(REMOVE "${WORK}/kill")
  build_and_check("${src}/data.bin")

elseif(MODE STREQUAL "duplicate")
  # Two inputs of one file name in one target are refused at configure time...
  file(MAKE_DIRECTORY "${src}/a" "${src}/b")
  file(WRITE "${src}/a/icon.bin" "aaa")
  file(WRITE "${src}/b/icon.bin" "bbb")
  write_project("${imported}
add_executable(app main.c)
hexarray_embed(app a/icon.bin b/icon.bin)" "icon.bin.inc")
  configure()
  if(rc EQUAL 0)
    message(FATAL_ERROR "configure accepted two inputs named icon.bin")
  endif()
  expect_in("would both be included as \"icon.bin.inc\"")

  # ...unless NAME tells them apart.
  file(REMOVE_RECURSE "${bin}")
  write_project("${imported}
add_executable(app main.c)
hexarray_embed(app a/icon.bin)
hexarray_embed(app b/icon.bin NAME b_icon.inc)" "b_icon.inc")
  must_configure()
  build_and_check("${src}/b/icon.bin")

elseif(MODE STREQUAL "names")
  # File names a user may well have: each is embedded, byte for byte...
  set(names "a b.bin" "$HOME.bin" "it's.bin" "say \"hi\".bin" "a&b.bin" "[x].bin" "a,b.bin" "a=b.bin"
            "c++.bin" "100%.bin" "-lead.bin" "grüße.bin" "naïve café.bin")
  set(body "${imported}\nadd_executable(app main.c)\n")
  foreach(name IN LISTS names)
    file(WRITE "${src}/${name}" "bytes of ${name}")
    string(REPLACE "\"" "\\\"" quoted "${name}")
    string(REPLACE "$" "\\$" quoted "${quoted}")
    string(APPEND body "hexarray_embed(app \"${quoted}\")\n")
  endforeach()
  write_project("${body}" "a b.bin.inc")
  must_configure()
  build_and_check("${src}/a b.bin")
  foreach(name IN LISTS names)
    run("${HEXARRAY}" "${src}/${name}")
    text_path("${name}.inc" text)
    file(READ "${text}" got)
    if(NOT got STREQUAL "${out}\n")
      message(FATAL_ERROR "'${name}.inc' holds\n${got}\nwant\n${out}")
    endif()
  endforeach()

  # ...but CMake allows no '#' in a generated file's name: a clear message
  # that says what to do, and NAME does it.
  file(REMOVE_RECURSE "${bin}")
  file(WRITE "${src}/issue#7.bin" "seven")
  write_project("${imported}
add_executable(app main.c)
hexarray_embed(app \"issue#7.bin\")" "issue7.inc")
  configure()
  if(rc EQUAL 0)
    message(FATAL_ERROR "configure accepted an output named issue#7.bin.inc")
  endif()
  expect_in("hexarray_embed(app): cannot embed '${src}/issue#7.bin' as \"issue#7.bin.inc\"")
  expect_in("give it another name with NAME")
  file(REMOVE_RECURSE "${bin}")
  write_project("${imported}
add_executable(app main.c)
hexarray_embed(app \"issue#7.bin\" NAME issue7.inc)" "issue7.inc")
  must_configure()
  build_and_check("${src}/issue#7.bin")

elseif(MODE STREQUAL "build_tree_package")
  # hexarray_DIR pointing at the build tree the tool comes from, not
  # installed; the tree is only read.
  set(tree "${BUILD_TREE}")
  file(WRITE "${src}/data.bin" "bytes through the build tree's package")
  write_project("find_package(hexarray CONFIG REQUIRED)
add_executable(app main.c)
hexarray_embed(app data.bin)" "data.bin.inc")
  must_configure("-Dhexarray_DIR=${tree}")
  build_and_check("${src}/data.bin")

elseif(MODE MATCHES "^cross_")
  # A cross build of a C-only project (the toolchain names no C++ compiler)
  # with hexarray in its tree. The "target" here is this machine under
  # another system name, so that the program can run to show its bytes.
  file(WRITE "${WORK}/toolchain.cmake" "set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR not-this-one)
set(CMAKE_C_COMPILER \"${C_COMPILER}\")
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
")
  file(WRITE "${src}/data.bin" "cross-built bytes\n")
  copy_hexarray_source()
  write_project("add_subdirectory(\"${hexarray_copy}\" hexarray EXCLUDE_FROM_ALL)
add_executable(app main.c)
hexarray_embed(app data.bin)" "data.bin.inc")
  if(MODE STREQUAL "cross_given_tool")
    must_configure("-DCMAKE_TOOLCHAIN_FILE=${WORK}/toolchain.cmake" "-DHEXARRAY_EXECUTABLE=${HEXARRAY}" "-DHEXARRAY_EMBED_EXECUTABLE=${HEXARRAY_EMBED}")
  else()
    # The target's toolchain and C++ compiler as a user may export them, for
    # every build: neither may reach the build machine's tool. CMake reads
    # the toolchain from the environment from 3.21 on; before it, it is
    # given on the command line, and the C++ compiler alone is exported.
    set(ENV{CXX} "${WORK}/no-such-c++")
    if(CMAKE_VERSION VERSION_LESS 3.21)
      message("CMake ${CMAKE_VERSION} reads no CMAKE_TOOLCHAIN_FILE from the environment (CMake 3.21 does): "
              "the toolchain is given with -D, and only CXX is exported")
      must_configure("-DCMAKE_TOOLCHAIN_FILE=${WORK}/toolchain.cmake")
    else()
      set(ENV{CMAKE_TOOLCHAIN_FILE} "${WORK}/toolchain.cmake")
      must_configure()
    endif()
  endif()
  file(STRINGS "${bin}/CMakeCache.txt" cxx REGEX "^CMAKE_CXX_COMPILER")
  if(cxx)
    message(FATAL_ERROR "the C-only cross build enabled a C++ compiler: ${cxx}")
  endif()
  build_and_check("${src}/data.bin")
  if(MODE STREQUAL "cross_in_tree")
    if(NOT EXISTS "${embed_program}")
      message(FATAL_ERROR "no hexarray-embed was built for the build machine at ${embed_program}")
    endif()
    file(STRINGS "${bin}/_hexarray_embed_build/CMakeCache.txt" leaked REGEX "toolchain\\.cmake|no-such-c")
    if(leaked)
      message(FATAL_ERROR "the target's toolchain reached the build machine's hexarray-embed: ${leaked}")
    endif()
    # A second build writes no .inc again, and configures nothing.
    text_path("data.bin.inc" inc)
    file(TIMESTAMP "${inc}" before "%s%f")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1.1)
    run("${CMAKE_COMMAND}" --build "${bin}")
    file(TIMESTAMP "${inc}" after "%s%f")
    if(NOT before STREQUAL after)
      message(FATAL_ERROR "the .inc was written again with nothing changed:\n${out}")
    endif()
    string(FIND "${out}" "Re-running CMake" told_at)
    if(NOT told_at EQUAL -1)
      message(FATAL_ERROR "a build with nothing changed configured again:\n${out}")
    endif()
    # An edit of hexarray-embed builds it again, and embeds with the new
    # one: of a source, of a header, and of what both builds share.
    file(APPEND "${hexarray_copy}/src/embed/main.cpp" "// edited\n")
    expect_embedding("an edit of hexarray-embed's source" "${src}/data.bin")
    file(APPEND "${hexarray_copy}/src/format.hpp" "// edited\n")
    expect_embedding("an edit of a header of hexarray's" "${src}/data.bin")
    file(READ "${hexarray_copy}/common-build.txt" common)
    string(REPLACE "\nwarnings " "\nwarnings -Wshadow " common "${common}")
    file(WRITE "${hexarray_copy}/common-build.txt" "${common}")
    expect_embedding("a new warning in common-build.txt" "${src}/data.bin")
  elseif(EXISTS "${embed_program}")
    message(FATAL_ERROR "hexarray-embed was built although HEXARRAY_EMBED_EXECUTABLE names one")
  endif()

elseif(MODE MATCHES "^(older|concurrent|long_name)$")
  # One program that prints a file's bytes through hexarray_embed() and
  # through hexarray_embed_data(), a line each.
  set(long_name "")
  foreach(i RANGE 1 251)
    string(APPEND long_name "n")
  endforeach()
  string(APPEND long_name ".bin")
  set(name data.bin)
  set(inc data.bin.inc)
  set(calls "hexarray_embed(app data.bin)\nhexarray_embed_data(app data.bin)")
  set(symbol data_bin)
  set(options "")
  if(MODE STREQUAL "long_name")
    # A name of 255 bytes, the most a file's may have: its text and asset
    # header are named apart from it; the include name of hexarray_embed()
    # would be longer, and is refused when CMake configures unless NAME
    # gives another; the symbol takes SYMBOL, as its header's name would be.
    set(name "${long_name}")
    set(inc long.inc)
    set(calls "hexarray_embed(app ${name} NAME long.inc)\nhexarray_embed_data(app ${name} SYMBOL long_file)")
    set(symbol long_file)
    set(options -DHEXARRAY_EMBED_MODE=TEXT)
  endif()
  file(WRITE "${src}/main.c" "#include <stdio.h>
#include \"${symbol}.h\"
static const unsigned char data[] = {
#include \"${inc}\"
};
int main(void) {
    size_t i;
    for (i = 0; i < sizeof data; ++i) printf(\"%02x\", data[i]);
    printf(\"\\n\");
    for (i = 0; i < ${symbol}_size; ++i) printf(\"%02x\", ${symbol}[i]);
    printf(\"\\n\");
    return 0;
}
")
  file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_test LANGUAGES C)
${imported}
add_executable(app main.c)
${calls}
")
  # The program holds the file's bytes twice, as CMake reads them; with
  # `only_data`, the line of hexarray_embed_data() alone.
  function(expect_bytes why)
    run("${bin}/app")
    file(READ "${src}/${name}" want HEX)
    if(ARGN STREQUAL "only_data")
      string(FIND "${out}" "\n" at)
      math(EXPR at "${at} + 1")
      string(SUBSTRING "${out}" ${at} -1 out)
      set(want_out "${want}\n")
    else()
      set(want_out "${want}\n${want}\n")
    endif()
    if(NOT out STREQUAL want_out)
      message(FATAL_ERROR "${why}: the program does not hold the file's bytes:\n${out}\nwant:\n${want}")
    endif()
  endfunction()
  function(must_build why)
    run("${CMAKE_COMMAND}" --build "${bin}")
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${why}: the build failed:\n${out}")
    endif()
  endfunction()
  file(WRITE "${src}/${name}" "first bytes\n")

  if(MODE STREQUAL "long_name")
    file(WRITE "${src}/short.c" "int main(void) { return 0; }\n")
    file(WRITE "${src}/refused/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_refused LANGUAGES C)
${imported}
add_executable(app \"${src}/short.c\")
hexarray_embed(app \"${src}/${name}\")
")
    run("${CMAKE_COMMAND}" -S "${src}/refused" -B "${WORK}/refused" -G "${GENERATOR}")
    if(rc EQUAL 0)
      message(FATAL_ERROR "hexarray_embed() took an include name of 259 bytes")
    endif()
    expect_in("the name is longer than the 255 bytes a file's name may have; give it a shorter one with NAME")
    must_configure(${options})
    must_build("a name of 255 bytes")
    expect_bytes("a name of 255 bytes")
    file(WRITE "${src}/${name}" "other bytes, longer than the first\n")
    must_build("a name of 255 bytes, changed")
    expect_bytes("a name of 255 bytes, changed")
    message("a file named with 255 bytes is embedded as text by both functions")

  elseif(MODE STREQUAL "older")
    # A file replaced by one whose time is older than what the last build
    # made: by touch -d, and by cp -p of a file written long before. Its
    # bytes are embedded though no time says it changed.
    find_program(touch_program touch)
    find_program(cp_program cp)
    must_configure()
    must_build("the first build")
    expect_bytes("the first build")
    set(old "${WORK}/old/${name}")
    file(WRITE "${old}" "bytes of an old copy\n")
    foreach(way IN ITEMS "touch -d" "cp -p")
      execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1.1)
      if(way STREQUAL "touch -d")
        file(WRITE "${src}/${name}" "other bytes, set older\n")
        must("${touch_program}" -d 2001-01-01 "${src}/${name}")
      else()
        must("${touch_program}" -d 2001-01-01 "${old}")
        must("${cp_program}" -p "${old}" "${src}/${name}")
      endif()
      must_build("a file replaced by ${way}")
      expect_bytes("a file replaced by ${way}")
      message("a file replaced by ${way} of an older one is embedded")
    endforeach()

  else()
    # Two builds of one tree at once, many rounds: each ends right or
    # fails, and the next build ends right. Two ninjas at once share the
    # log of the dependencies the compiler found, and one may record none
    # for main.c when the other took its depfile, after which no change of
    # an included file compiles main.c again: that is Ninja's, for every
    # header, so with Ninja only the units hexarray writes, which name
    # their files themselves, are checked.
    set(checked "")
    if(NOT GENERATOR MATCHES "Makefiles")
      set(checked only_data)
    endif()
    must_configure()
    must_build("the first build")
    foreach(round RANGE 1 12)
      string(RANDOM LENGTH ${round}00 bytes)
      file(WRITE "${src}/${name}" "${bytes}")
      execute_process(COMMAND "${CMAKE_COMMAND}" --build "${bin}" COMMAND "${CMAKE_COMMAND}" --build "${bin}"
                      RESULTS_VARIABLE results OUTPUT_VARIABLE out ERROR_VARIABLE out)
      if(results STREQUAL "0;0")
        expect_bytes("round ${round}, after two builds that both succeeded" ${checked})
      endif()
      must_build("round ${round}, the build after two at once (${results})")
      expect_bytes("round ${round}, the build after two at once (${results})" ${checked})
    endforeach()
    message("two builds at once, 12 rounds: each ended right or failed, and the next build ended right")
  endif()

else()
  message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()
