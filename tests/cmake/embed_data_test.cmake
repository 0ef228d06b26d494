# Drives hexarray_embed_data() in small generated projects, as a user's build would.
#   cmake -DMODE=<c89|c_embed|c_text|cxx|sdcc|refusals> -DSOURCE_DIR=<hexarray source>
#         -DHEXARRAY=<built tool> -DWORK=<scratch dir> -DGENERATOR=<gen> -P embed_data_test.cmake
# c89, c_embed, c_text and cxx build one project and check every asset's
# bytes, size and trailing 0, ALIGN, SECTION, calls from another directory,
# and what a rebuild compiles; sdcc builds it for a Z80; refusals configures
# one call at a time and checks each message.
cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/embed_common.cmake")
file(MAKE_DIRECTORY "${src}/assets")

function(must)
  run(${ARGN})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# Random bytes, so that no fixed pattern can hide a fault.
function(random_file path size)
  execute_process(COMMAND head -c ${size} /dev/urandom OUTPUT_FILE "${path}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "could not write ${path}")
  endif()
endfunction()

# The assets every build row embeds: the file, its symbol, and its length.
set(assets
  "empty.bin|empty_bin|0"
  "one.bin|one_bin|1"
  "sixteen.bin|sixteen_bin|16"
  "seventeen.bin|seventeen_bin|17"
  "big data.bin|big_data_bin|1048579"
  "8x8.bin|_8x8_bin|64"
  "say \"hi\".txt|say__hi__txt|12"
  "naïve café.bin|na_ve_caf__bin|5")
file(WRITE "${src}/assets/empty.bin" "")
file(WRITE "${src}/assets/say \"hi\".txt" "hi, \"quoted\"")
foreach(row IN LISTS assets)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 name)
  list(GET row 2 size)
  if(NOT EXISTS "${src}/assets/${name}")
    random_file("${src}/assets/${name}" ${size})
  endif()
endforeach()
# A text, aligned and in a section of its own where the compiler can.
file(WRITE "${src}/assets/logo.txt" "Grüße, 0x80 and up\n")

# The program writes each embedded array back to <dir>/<symbol>.out and
# prints "<symbol> <size> <byte after the last>", then the ALIGN remainder.
function(write_program path)
  set(includes "")
  set(table "")
  foreach(row IN LISTS assets)
    string(REPLACE "|" ";" row "${row}")
    list(GET row 1 symbol)
    string(APPEND includes "#include \"${symbol}.h\"\n")
    string(APPEND table "    {\"${symbol}\", ${symbol}, &${symbol}_size},\n")
  endforeach()
  string(APPEND includes "#include \"logo.h\"\n")
  string(APPEND table "    {\"logo\", logo, &logo_size},\n")
  file(WRITE "${path}" "#include <stdio.h>
#include <string.h>
${includes}
static const unsigned char greeting[] = {
#include \"greeting.txt.inc\"
};
struct asset {
    const char *symbol;
    const unsigned char *data;
    const size_t *size;
};
static const struct asset assets[] = {
${table}    {\"greeting\", greeting, 0}};

int main(int argc, char **argv) {
    size_t i;
    char path[4096];
    for (i = 0; i < sizeof assets / sizeof assets[0]; ++i) {
        const struct asset *a = &assets[i];
        size_t size = a->size ? *a->size : sizeof greeting;
        FILE *out;
        if (argc < 2 || strlen(argv[1]) + strlen(a->symbol) + 6 > sizeof path) return 2;
        sprintf(path, \"%s/%s.out\", argv[1], a->symbol);
        out = fopen(path, \"wb\");
        if (!out || fwrite(a->data, 1, size, out) != size || fclose(out) != 0) return 3;
        printf(\"%s %lu %d\\n\", a->symbol, (unsigned long)size, a->size ? a->data[size] : 0);
    }
    printf(\"align %lu\\n\", (unsigned long)((size_t)logo % 4096));
    return 0;
}
")
endfunction()

# Counts the asset units a build compiled, and the texts it made.
function(count_rebuilds)
  string(REGEX MATCHALL "Building (C|CXX) object [^\n]*hexarray_embed_data[^\n]*" units "${out}")
  string(REGEX MATCHALL "Embedding [^\n]*" texts "${out}")
  list(LENGTH units n_units)
  list(LENGTH texts n_texts)
  set(units "${units}" PARENT_SCOPE)
  set(n_units ${n_units} PARENT_SCOPE)
  set(n_texts ${n_texts} PARENT_SCOPE)
endfunction()

function(check_program)
  file(MAKE_DIRECTORY "${WORK}/out")
  must("${bin}/app" "${WORK}/out")
  set(printed "${out}")
  set(expected "${assets}" "logo.txt|logo|" "../greeting.txt|greeting|")
  foreach(row IN LISTS expected)
    string(REPLACE "|" ";" row "${row}")
    list(GET row 0 name)
    list(GET row 1 symbol)
    file(SIZE "${src}/assets/${name}" size)
    if(NOT printed MATCHES "(^|\n)${symbol} ${size} 0\n")
      message(FATAL_ERROR "want '${symbol} ${size} 0' for ${name}, the program printed:\n${printed}")
    endif()
    file(SHA256 "${src}/assets/${name}" want)
    file(SHA256 "${WORK}/out/${symbol}.out" got)
    if(NOT got STREQUAL want)
      message(FATAL_ERROR "${symbol} does not hold the bytes of ${name}")
    endif()
  endforeach()
  if(NOT printed MATCHES "\nalign 0\n")
    message(FATAL_ERROR "logo is not aligned to 4096 bytes:\n${printed}")
  endif()
endfunction()

# Which way each unit took: on the text path the preprocessed unit names
# hexarray's text; with #embed it never reads it.
function(check_path compiler want_embed)
  file(GLOB units "${bin}/assets/hexarray_embed_data/app/*.c*")
  foreach(unit IN LISTS units)
    must("${compiler}" -E -I "${bin}/assets/hexarray_embed_data/app" ${flags} "${unit}")
    string(FIND "${out}" "/hexarray_embed/" text_at)
    cmake_path(GET unit FILENAME name)
    if(name STREQUAL "say__hi__txt.c" OR name STREQUAL "say__hi__txt.cpp")
      set(embed_here FALSE) # a quote in the path: always the text
    else()
      set(embed_here ${want_embed})
    endif()
    if(embed_here AND NOT text_at EQUAL -1)
      message(FATAL_ERROR "${name} read hexarray's text, where #embed was expected")
    elseif(NOT embed_here AND text_at EQUAL -1)
      message(FATAL_ERROR "${name} did not read hexarray's text")
    endif()
  endforeach()
endfunction()

if(MODE MATCHES "^(c89|c_embed|c_text|cxx)$")
  # One table row: language, compiler, flags, generator, and which path.
  set(options "")
  if(MODE STREQUAL "c89")
    set(lang C)
    set(compiler gcc)
    set(flags -std=c89 -pedantic-errors -Wall -Wextra -Wundef -Werror)
    set(generator Ninja)
    set(want_embed FALSE)
  elseif(MODE STREQUAL "c_embed")
    set(lang C)
    set(compiler clang-19)
    set(flags -std=c11 -pedantic-errors -Wall -Wextra -Wundef -Werror)
    set(generator "Unix Makefiles")
    set(want_embed TRUE)
  elseif(MODE STREQUAL "c_text")
    set(lang C)
    set(compiler clang-19)
    set(flags -std=c99 -pedantic-errors -Wall -Wextra -Werror)
    set(generator Ninja)
    set(options -DHEXARRAY_USE_EMBED_DIRECTIVE=OFF)
    set(want_embed FALSE)
  else()
    set(lang CXX)
    set(compiler g++)
    set(flags -std=c++17 -pedantic-errors -Wall -Wextra -Wundef -Werror)
    set(generator "Unix Makefiles")
    set(want_embed FALSE)
  endif()
  find_program(found NAMES "${compiler}" NO_CACHE)
  if(NOT found)
    message(FATAL_ERROR "skipped: this row needs ${compiler}, which is not installed")
  endif()
  if(lang STREQUAL "C")
    set(main main.c)
  else()
    set(main main.cpp)
  endif()

  # The targets in the top directory, every call in assets/: a second
  # target shares one asset, whose text is then made once.
  file(WRITE "${src}/greeting.txt" "Hello from hexarray_embed()\n")
  write_program("${src}/${main}")
  string(REGEX REPLACE "^main" "other" other "${main}")
  file(WRITE "${src}/${other}" "#include \"seventeen_bin.h\"\nint main(void) { return (int)seventeen_bin_size - 17; }\n")
  file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(embed_data_test LANGUAGES ${lang})
${imported}
add_executable(app ${main})
add_executable(other ${other})
add_subdirectory(assets)
")
  set(calls "hexarray_embed_data(app")
  foreach(row IN LISTS assets)
    string(REPLACE "|" ";" row "${row}")
    list(GET row 0 name)
    string(REPLACE "\"" "\\\"" name "${name}")
    string(APPEND calls " \"${name}\"")
  endforeach()
  file(WRITE "${src}/assets/CMakeLists.txt" "${calls})
hexarray_embed_data(app logo.txt SYMBOL logo ALIGN 4096 SECTION .hexarray_test)
hexarray_embed_data(other seventeen.bin)
hexarray_embed(app ../greeting.txt)
")
  list(JOIN flags " " flag_text)
  must("${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${generator}" -DCMAKE_BUILD_TYPE=Release
       "-DCMAKE_${lang}_COMPILER=${found}" "-DCMAKE_${lang}_FLAGS=${flag_text}" ${options})
  must("${CMAKE_COMMAND}" --build "${bin}" -j 4)
  count_rebuilds()
  # Each asset, logo.txt and greeting.txt once, however many targets take them.
  list(LENGTH assets n_assets)
  math(EXPR want_texts "${n_assets} + 2")
  if(NOT n_texts EQUAL want_texts)
    message(FATAL_ERROR "want each of the ${want_texts} texts made once, the build made ${n_texts}:\n${out}")
  endif()
  check_program()
  check_path("${found}" ${want_embed})
  must("${bin}/other")

  # The array is in its section, as the symbol table says.
  must(objdump -t "${bin}/app")
  if(NOT out MATCHES "\n[0-9a-f]+ [^\n]*\\.hexarray_test[ \t][^\n]* logo\n")
    message(FATAL_ERROR "logo is not in section .hexarray_test:\n${out}")
  endif()

  # Touching the program compiles no asset again; changing an asset makes
  # its text and compiles its unit, and no other.
  file(TOUCH "${src}/${main}")
  must("${CMAKE_COMMAND}" --build "${bin}")
  count_rebuilds()
  if(NOT n_units EQUAL 0 OR NOT n_texts EQUAL 0)
    message(FATAL_ERROR "touching ${main} made ${n_texts} texts and compiled asset units:\n${units}")
  endif()
  random_file("${src}/assets/one.bin" 1)
  file(APPEND "${src}/assets/one.bin" "+")
  must("${CMAKE_COMMAND}" --build "${bin}")
  count_rebuilds()
  if(NOT n_units EQUAL 1 OR NOT units MATCHES "one_bin\\.c" OR NOT n_texts EQUAL 1)
    message(FATAL_ERROR "changing one.bin made ${n_texts} texts and compiled:\n${units}")
  endif()
  check_program()

elseif(MODE STREQUAL "sdcc")
  # A Z80 firmware: SDCC compiles C only and has no GNU attributes. The
  # image holds each file's bytes with the 0 after them.
  find_program(sdcc sdcc NO_CACHE)
  if(NOT sdcc)
    message(FATAL_ERROR "skipped: this row needs sdcc, which is not installed")
  endif()
  file(WRITE "${src}/main.c" "#include \"seventeen_bin.h\"
#include \"empty_bin.h\"
volatile unsigned char sink;
void main(void) { sink = seventeen_bin[seventeen_bin_size - 1] + empty_bin[empty_bin_size]; }
")
  set(body "cmake_minimum_required(VERSION 3.25)
project(embed_data_z80 LANGUAGES C)
add_subdirectory(\"${SOURCE_DIR}\" hexarray EXCLUDE_FROM_ALL)
add_executable(firmware main.c)
add_subdirectory(assets)
")
  file(WRITE "${src}/CMakeLists.txt" "${body}")
  # Called from another directory than the target's, whose build must
  # still see each unit's dependency on its file.
  set(call "hexarray_embed_data(firmware seventeen.bin empty.bin @EXTRA@)\n")
  string(REPLACE "@EXTRA@" "" assets_body "${call}")
  file(WRITE "${src}/assets/CMakeLists.txt" "${assets_body}")
  set(configure "${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}"
      "-DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/toolchains/sdcc-z80.cmake" "-DHEXARRAY_EXECUTABLE=${HEXARRAY}")
  must(${configure})
  must("${CMAKE_COMMAND}" --build "${bin}")
  function(check_image)
    must(objcopy -I ihex -O binary "${bin}/firmware.ihx" "${WORK}/firmware.bin")
    file(READ "${WORK}/firmware.bin" image HEX)
    file(READ "${src}/assets/seventeen.bin" want HEX)
    string(FIND "${image}" "${want}00" at)
    math(EXPR odd "${at} % 2")
    if(at EQUAL -1 OR odd)
      message(FATAL_ERROR "the image does not hold seventeen.bin and a 0 after it")
    endif()
  endfunction()
  check_image()
  # SDCC tells the build nothing of what a unit reads, so only the unit's
  # own dependency on its file brings the new bytes in.
  random_file("${src}/assets/seventeen.bin" 17)
  must("${CMAKE_COMMAND}" --build "${bin}")
  check_image()

  # ALIGN and SECTION are refused with SDCC, by name.
  foreach(option "ALIGN 2" "SECTION _CODE")
    string(REPLACE "@EXTRA@" "${option}" assets_body "${call}")
    file(WRITE "${src}/assets/CMakeLists.txt" "${assets_body}")
    run(${configure})
    string(REGEX MATCH "^[A-Z]+" name "${option}")
    if(rc EQUAL 0)
      message(FATAL_ERROR "SDCC accepted ${name}")
    endif()
    expect_in("hexarray_embed_data(firmware): ${name} needs a GNU-compatible compiler (gcc, clang); the C compiler here is 'SDCC'")
  endforeach()

elseif(MODE STREQUAL "refusals")
  # Each call is refused at configure time with a message that names what
  # is wrong. One project picks its call by ROW, so each row reconfigures
  # the same build and the compiler is looked at once.
  file(MAKE_DIRECTORY "${src}/a" "${src}/b")
  foreach(name a/icon.bin b/icon.bin assets/x.bin assets/x.bin_size int 2x.bin)
    file(WRITE "${src}/${name}" "bytes")
  endforeach()
  file(WRITE "${src}/main.c" "int main(void) { return 0; }\n")
  set(rows
    "hexarray_embed_data(app a/icon.bin b/icon.bin)|'${src}/b/icon.bin' and '${src}/a/icon.bin' would both define 'icon_bin'"
    "hexarray_embed_data(app assets/x.bin assets/x.bin_size)|'${src}/assets/x.bin_size' and '${src}/assets/x.bin' would both define 'x_bin_size'"
    "hexarray_embed_data(app a/icon.bin SYMBOL 9lives)|'9lives' (for '${src}/a/icon.bin') is no C identifier"
    "hexarray_embed_data(app a/icon.bin SYMBOL my-logo)|'my-logo' (for '${src}/a/icon.bin') is no C identifier"
    "hexarray_embed_data(app int)|'int' (for '${src}/int') is a C or C++ keyword"
    "hexarray_embed_data(app a/icon.bin SYMBOL class)|'class' (for '${src}/a/icon.bin') is a C or C++ keyword"
    "hexarray_embed_data(app a/icon.bin b/icon.bin SYMBOL icon)|SYMBOL goes with exactly one file"
    "hexarray_embed_data(app a/icon.bin ALIGN 24)|ALIGN '24' is no power of two from 1 to 268435456"
    "hexarray_embed_data(app a/icon.bin ALIGN 0)|ALIGN '0' is no power of two from 1 to 268435456"
    "hexarray_embed_data(app a/icon.bin ALIGN 536870912)|ALIGN '536870912' is no power of two from 1 to 268435456"
    "hexarray_embed_data(app a/icon.bin SECTION \"a b\")|SECTION 'a b' may hold only letters, digits and _ . $ , -"
    "hexarray_embed_data(nothing a/icon.bin)|hexarray_embed_data: no target named 'nothing'"
    "hexarray_embed_data(app)|hexarray_embed_data(app): no file given")
  set(top "cmake_minimum_required(VERSION 3.25)
project(embed_data_refusals LANGUAGES C)
${imported}
add_executable(app main.c)
")
  set(index 0)
  foreach(row IN LISTS rows)
    string(REPLACE "|" ";" row "${row}")
    list(GET row 0 call)
    list(GET row 1 message)
    string(APPEND top "if(ROW EQUAL ${index})\n  ${call}\nendif()\n")
    math(EXPR index "${index} + 1")
  endforeach()
  file(WRITE "${src}/CMakeLists.txt" "${top}")
  set(index 0)
  foreach(row IN LISTS rows)
    string(REPLACE "|" ";" row "${row}")
    list(GET row 0 call)
    list(GET row 1 message)
    run("${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" -DROW=${index})
    if(rc EQUAL 0)
      message(FATAL_ERROR "configure accepted ${call}")
    endif()
    expect_in("${message}")
    math(EXPR index "${index} + 1")
  endforeach()
  # The same build accepts a good call: the rows failed for their own reasons.
  must("${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" -DROW=-1)

else()
  message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()
