# Drives hexarray_embed_data() in small generated projects, as a user's build
# would, one row of a table for one compiler:
#   cmake -DROW=<row> [-DCOMPILER=<path>] -DSOURCE_DIR=<hexarray source> -DHEXARRAY=<built tool>
#         -DWORK=<scratch dir> -DGENERATOR=<gen> -P embed_data_test.cmake
# Rows that build a program check every asset's bytes, size and trailing 0,
# and which path each unit took (the assembler's include, #embed, or
# hexarray's text) against what the compiler can do, found here on its own:
#   build     the assets, ALIGN, SECTION, calls from another directory, and
#             what a rebuild compiles; COMPILER may be a cross compiler
#             (<triplet>-gcc), whose program runs under qemu-user
#   text      the same with HEXARRAY_EMBED_MODE=TEXT, and with
#             HEXARRAY_USE_EMBED_DIRECTIVE=OFF
#   asan      under AddressSanitizer: #embed where the compiler has it, so
#             that a read past an asset is caught
#   ways      on each way: ALIGN with SECTION and without, and a copy or a
#             text one byte longer or shorter than the length hashed,
#             which the unit's compile refuses
#   strict    every C or C++ standard the compiler knows, its strictest
#             warnings as errors, on each path
#   lto       LTO from the flags, from INTERPROCEDURAL_OPTIMIZATION, and
#             with unused sections dropped, PIE and not
#   cache     through ccache in each of its modes and sccache: an asset
#             changed, then changed back
#   distcc    through distcc to a helper that has none of the project's files
#   plugins   two shared libraries embedding files of one name, and one that
#             exports its file to a program that is no PIE
#   firmware  arm-none-eabi-gcc for a Cortex-M, the bytes read back from the ELF
#   sdcc      a Z80 firmware
#   layout    a library of assets and its users, a C and C++ project, unity builds
#   refusals  each call refused at configure time, with its message
# A row skips, saying why, where the machine lacks what it needs.
cmake_minimum_required(VERSION 3.18...4.2)

include("${CMAKE_CURRENT_LIST_DIR}/embed_common.cmake")
file(MAKE_DIRECTORY "${src}/assets")

# The assets that the build rows embed: the file, its symbol, and its length.
# The symbols keep the case, put a _ ahead of a leading digit and make one _
# of each character, whatever its continuation bytes (À ends in 0x80, ’ has
# one in its middle).
set(assets
  "empty.bin|empty_bin|0"
  "one.bin|one_bin|1"
  "sixteen.bin|sixteen_bin|16"
  "seventeen.bin|seventeen_bin|17"
  "big data.bin|big_data_bin|1048579"
  "8x8.bin|_8x8_bin|64"
  "0.bin|_0_bin|3"
  "Logo.PNG|Logo_PNG|7"
  "xÀy.bin|x_y_bin|4"
  "it’s.txt|it_s_txt|5"
  "say \"hi\".txt|say__hi__txt|12"
  "naïve café.bin|na_ve_caf__bin|5"
  "bom.bin|bom_bin|9")
function(write_assets)
  file(WRITE "${src}/assets/empty.bin" "")
  file(WRITE "${src}/assets/say \"hi\".txt" "hi, \"quoted\"")
  # A long file that starts with a high byte, which clang++ 19's #embed refuses.
  execute_process(COMMAND sh -c "printf '\\300'; head -c 1048578 /dev/urandom"
                  OUTPUT_FILE "${src}/assets/big data.bin")
  # A file that starts like UTF-16's byte order mark, which clang refuses to #embed.
  execute_process(COMMAND sh -c "printf '\\377\\376'; head -c 7 /dev/urandom" OUTPUT_FILE "${src}/assets/bom.bin")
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
  file(WRITE "${src}/greeting.txt" "Hello from hexarray_embed()\n")
endfunction()

# The program writes each embedded array to <symbol>.out in the directory it
# runs in and prints "<symbol> <size> <byte after the last>", then how far
# logo is from a multiple of 4096.
function(write_program path)
  set(includes "")
  set(table "")
  foreach(row IN LISTS assets)
    string(REPLACE "|" ";" row "${row}")
    list(GET row 1 symbol)
    string(APPEND includes "#include \"${symbol}.h\"\n")
    string(APPEND table "    {\"${symbol}\", \"${symbol}.out\", ${symbol}, &${symbol}_size},\n")
  endforeach()
  file(WRITE "${path}" "#include <stdio.h>
#include <string.h>
${includes}#include \"logo.h\"
static const unsigned char greeting[] = {
#include \"greeting.txt.inc\"
};
struct asset {
    const char *symbol, *out;
    const unsigned char *data;
    const size_t *size;
};
static const struct asset assets[] = {
${table}    {\"logo\", \"logo.out\", logo, &logo_size},
    {\"greeting\", \"greeting.out\", greeting, 0}};

int main(void) {
    size_t i;
    for (i = 0; i < sizeof assets / sizeof assets[0]; ++i) {
        const struct asset *a = &assets[i];
        size_t size = a->size ? *a->size : sizeof greeting;
        FILE *out = fopen(a->out, \"wb\");
        if (!out || fwrite(a->data, 1, size, out) != size || fclose(out) != 0) return 3;
        printf(\"%s %lu %d\\n\", a->symbol, (unsigned long)size, a->size ? a->data[size] : 0);
    }
    printf(\"align %lu\\n\", (unsigned long)((size_t)logo % 4096));
    return 0;
}
")
endfunction()

# Runs the program in a directory of its own (through `run_with`, an
# emulator, when set) and checks what it printed and wrote against the files.
function(check_program)
  file(REMOVE_RECURSE "${WORK}/out")
  file(MAKE_DIRECTORY "${WORK}/out")
  execute_process(COMMAND ${run_with} "${bin}/app" WORKING_DIRECTORY "${WORK}/out" RESULT_VARIABLE rc
                  OUTPUT_VARIABLE printed ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the program failed (${rc}):\n${printed}${err}")
  endif()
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
  if(gnu AND NOT printed MATCHES "\nalign 0\n")
    message(FATAL_ERROR "logo is not aligned to 4096 bytes:\n${printed}")
  endif()
endfunction()

# The program of the cache and distcc rows: it prints asset.txt, embedded
# with hexarray_embed_data().
function(write_asset_program)
  file(WRITE "${src}/${main}" "#include <stdio.h>
#include \"asset_txt.h\"
int main(void) { return fputs((const char *)asset_txt, stdout) < 0; }
")
  file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_data_asset LANGUAGES ${lang})
${imported}
add_executable(app ${main})
hexarray_embed_data(app asset.txt)
")
endfunction()

# The build rows' project: the targets in the top directory, every call in
# assets/, a second target that shares one asset, whose text is then made
# once.
function(write_build_project)
  write_assets()
  write_program("${src}/${main}")
  string(REGEX REPLACE "^main" "other" other "${main}")
  file(WRITE "${src}/${other}" "#include \"seventeen_bin.h\"\nint main(void) { return (int)seventeen_bin_size - 17; }\n")
  file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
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
  set(placement "")
  if(gnu)
    set(placement " ALIGN 4096 SECTION .hexarray_test")
  endif()
  file(WRITE "${src}/assets/CMakeLists.txt" "${calls})
hexarray_embed_data(app logo.txt SYMBOL logo${placement})
hexarray_embed_data(other seventeen.bin)
hexarray_embed(app ../greeting.txt)
")
endfunction()

# Configures and builds `bin` with the row's compiler and flags; `ARGN` goes
# to the configure.
function(configure_and_build)
  must("${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" -DCMAKE_BUILD_TYPE=Release
       -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "-DCMAKE_${lang}_COMPILER=${COMPILER}" "-DCMAKE_${lang}_FLAGS=${flags}"
       ${toolchain} ${ARGN})
  must("${CMAKE_COMMAND}" --build "${bin}" -j 4)
  set(out "${out}" PARENT_SCOPE)
endfunction()

# What the compiler lacks to link a program under AddressSanitizer, whose
# run-time library Debian's clang only recommends; empty where it links. A
# row that adds the sanitizer leaves that part out, or skips, saying this.
function(asan_missing out)
  links_with(why "${COMPILER}" -fsanitize=address)
  if(why)
    set(why "AddressSanitizer's run-time library for ${compiler_name} (${why})")
  endif()
  set(${out} "${why}" PARENT_SCOPE)
endfunction()

# The ways a unit takes with this compiler, each "<way>|<setting>...": the
# fastest it has, the text, and #embed, which a compiler that has it takes
# under AddressSanitizer, where its run-time library is here.
function(unit_ways out)
  set(ways "${fastest}|" "text|-DHEXARRAY_EMBED_MODE=TEXT")
  if(has_embed)
    asan_missing(missing)
    if(missing)
      message("the embed path, taken under AddressSanitizer, is left out: it needs ${missing}")
    else()
      list(APPEND ways "embed|-DCMAKE_${lang}_FLAGS=-fsanitize=address|-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address")
    endif()
  endif()
  set(${out} "${ways}" PARENT_SCOPE)
endfunction()

# Starts a distccd helper on 127.0.0.1:<port> in a mount namespace of its
# own, where the work directory is empty but for copies of the folders
# named after the port, as they are now. As root it runs as nobody,
# elsewhere in a user namespace; its log and script are in a directory of
# their own under /tmp, since the work directory may be in one that nobody
# cannot enter. Sets helper (its process group), helper_dir and log, or
# skips the row where it cannot start.
macro(start_distcc_helper port)
  execute_process(COMMAND mktemp -d /tmp/hexarray-distccd-${port}.XXXXXX OUTPUT_VARIABLE helper_dir
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    skip("this row needs a directory of its own under /tmp for the distccd helper")
    return()
  endif()
  file(MAKE_DIRECTORY "${helper_dir}/stash")
  foreach(folder ${ARGN})
    file(COPY "${folder}" DESTINATION "${helper_dir}/stash")
  endforeach()
  chmod(755 "${helper_dir}")
  set(log "${helper_dir}/distccd.log")
  file(WRITE "${log}" "")
  chmod(666 "${log}")
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(as "")
  set(namespace "")
  if(uid STREQUAL "0")
    set(as "--user nobody")
  else()
    set(namespace "--map-root-user")
  endif()
  file(WRITE "${helper_dir}/distccd.sh" "#!/bin/sh
mount -t tmpfs hidden '${WORK}' || exit 1
cp -a '${helper_dir}/stash/.' '${WORK}/' || exit 1
# A row that fails before it stops the helper leaves none for long.
exec timeout 900 '${distccd}' --no-detach --daemon --listen 127.0.0.1 --port ${port} --allow 127.0.0.1 \\
  --enable-tcp-insecure --log-file '${log}' --log-level info --jobs 4 ${as}
")
  execute_process(COMMAND sh -c "setsid '${unshare}' --mount ${namespace} sh '${helper_dir}/distccd.sh' > /dev/null 2>&1 & echo $!"
                  OUTPUT_VARIABLE helper OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(ready FALSE)
  foreach(try RANGE 50)
    execute_process(COMMAND bash -c "exec 3<>/dev/tcp/127.0.0.1/${port}" RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(rc EQUAL 0)
      set(ready TRUE)
      break()
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 0.2)
  endforeach()
  if(NOT ready)
    execute_process(COMMAND kill -TERM -- -${helper} ERROR_QUIET)
    file(REMOVE_RECURSE "${helper_dir}")
    skip("this row needs a distccd helper in a mount namespace of its own, which did not start here")
    return()
  endif()
endmacro()

if(DEFINED COMPILER)
  compiler_facts("${COMPILER}")
  # The path a unit takes with this compiler where nothing asks otherwise.
  if(gnu AND elf)
    set(fastest asm)
  else()
    set(fastest text)
  endif()
endif()
set(run_with "")
set(triplet "")
set(toolchain "")
set(flags "")
set(skipped FALSE)

if(ROW MATCHES "^(build|text)$")
  if(COMPILER MATCHES "-linux-gnu")
    cross_toolchain("${COMPILER}")
    if(skipped)
      return()
    endif()
  endif()
  if(gnu)
    set(flags "-Wall -Wextra -Werror")
  endif()
  write_build_project()
  if(ROW STREQUAL "text")
    configure_and_build(-DHEXARRAY_EMBED_MODE=TEXT)
    check_program()
    expect_paths(text)
    # The older switch says the same.
    file(REMOVE_RECURSE "${bin}")
    configure_and_build(-DHEXARRAY_USE_EMBED_DIRECTIVE=OFF)
    check_program()
    expect_paths(text)
    return()
  endif()

  configure_and_build()
  count_rebuilds()
  # The text of greeting.txt, for hexarray_embed(), and of the assets only
  # where a unit may read it; each made once, however many targets take it.
  list(LENGTH assets n_assets)
  if(fastest STREQUAL "asm")
    set(want_texts 1)
  else()
    math(EXPR want_texts "${n_assets} + 2")
  endif()
  if(NOT n_texts EQUAL want_texts)
    message(FATAL_ERROR "want ${want_texts} texts made once each, the build made ${n_texts}:\n${out}")
  endif()
  check_program()
  expect_paths(${fastest})
  if(NOT run_with)
    must("${bin}/other")
  endif()

  if(gnu)
    # The array is in its section, as the symbol table says, and no unit
    # leaves its symbols to the dynamic linker.
    if(triplet)
      find_program(objdump NAMES "${triplet}-objdump")
    else()
      find_program(objdump NAMES objdump)
    endif()
    must("${objdump}" -t "${bin}/app")
    if(NOT out MATCHES "\n[0-9a-f]+ [^\n]*\\.hexarray_test[ \t][^\n]* logo\n")
      message(FATAL_ERROR "logo is not in section .hexarray_test:\n${out}")
    endif()
    if(NOT out MATCHES "\n[0-9a-f]+ [^\n]* \\.hidden logo_size\n")
      message(FATAL_ERROR "logo_size is not hidden:\n${out}")
    endif()
  endif()

  # Touching the program compiles no asset again; changing an asset makes
  # its asset header (and its text, where a unit reads that) and compiles its
  # unit, and no other.
  file(TOUCH "${src}/${main}")
  must("${CMAKE_COMMAND}" --build "${bin}")
  count_rebuilds()
  if(NOT n_units EQUAL 0 OR NOT n_texts EQUAL 0 OR NOT n_hashed EQUAL 0)
    message(FATAL_ERROR "touching ${main} made texts or compiled asset units:\n${out}")
  endif()
  # The unit's text changes with the file's bytes on every path, as a
  # cache that keys on what the preprocessor leaves needs to see them.
  string(REGEX REPLACE "^main" "one_bin" one_unit "${main}")
  unit_text("${one_unit}" one_before)
  random_file("${src}/assets/one.bin" 1)
  file(APPEND "${src}/assets/one.bin" "+")
  must("${CMAKE_COMMAND}" --build "${bin}")
  count_rebuilds()
  unit_text("${one_unit}" one_after)
  if(one_before STREQUAL one_after)
    message(FATAL_ERROR "${one_unit} preprocesses to the same text after one.bin changed, "
                        "so a cache that keys on that text hands back the old bytes")
  endif()
  if(fastest STREQUAL "asm")
    set(want_texts 0)
  else()
    set(want_texts 1)
  endif()
  if(NOT n_units EQUAL 1 OR NOT units MATCHES "one_bin\\.c" OR NOT n_texts EQUAL want_texts)
    message(FATAL_ERROR "changing one.bin made ${n_texts} texts and compiled:\n${units}")
  endif()
  check_program()
  # A build with nothing changed does nothing.
  must("${CMAKE_COMMAND}" --build "${bin}")
  count_rebuilds()
  if(out MATCHES "Building" OR NOT n_texts EQUAL 0 OR NOT n_hashed EQUAL 0)
    message(FATAL_ERROR "a build with nothing changed compiled or wrote something:\n${out}")
  endif()

elseif(ROW STREQUAL "asan")
  # Data the assembler defines has no redzones: with #embed, AddressSanitizer
  # sees a read past an asset; without, the unit keeps the assembler's
  # include, and the read goes unseen.
  if(NOT gnu)
    skip("this row needs gcc or clang")
    return()
  endif()
  asan_missing(missing)
  if(missing)
    skip("this row needs ${missing}")
    return()
  endif()
  set(flags "-fsanitize=address -fno-omit-frame-pointer -Wall -Wextra -Werror")
  write_build_project()
  string(REGEX REPLACE "^main" "overread" overread "${main}")
  file(WRITE "${src}/${overread}" "#include <stdio.h>
#include \"one_bin.h\"
int main(int argc, char **argv) {
    (void)argv;
    printf(\"%d\\n\", one_bin[one_bin_size + (size_t)argc]);
    return 0;
}
")
  file(APPEND "${src}/CMakeLists.txt" "add_executable(overread ${overread})
hexarray_embed_data(overread assets/one.bin)
")
  set(ENV{ASAN_OPTIONS} detect_leaks=0)
  configure_and_build(-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address)
  check_program()
  run("${bin}/overread")
  if(has_embed)
    # clang reads a file that starts FF FE as UTF-16 text; a quote in the
    # file's path is no matter, since #embed reads the copy named by its
    # bytes.
    unit_paths(paths)
    foreach(entry IN LISTS paths)
      if(entry MATCHES "^bom_bin\\." AND NOT entry MATCHES "=asm$")
        message(FATAL_ERROR "a file #embed cannot read took another way than the assembler's: ${paths}")
      elseif(NOT entry MATCHES "^bom_bin\\." AND NOT entry MATCHES "=embed$")
        message(FATAL_ERROR "under AddressSanitizer every unit that #embed can take must: ${paths}")
      endif()
    endforeach()
    if(rc EQUAL 0 OR NOT out MATCHES "global-buffer-overflow")
      message(FATAL_ERROR "AddressSanitizer did not catch a read past one_bin:\n${out}")
    endif()
  else()
    expect_paths(asm)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "the read past one_bin should go unseen on the assembler's path:\n${out}")
    endif()
  endif()

elseif(ROW STREQUAL "ways")
  # On each way this compiler has (the fastest, the text, #embed under
  # AddressSanitizer), ALIGN puts the array at a multiple of its alignment,
  # with SECTION and without; and a unit that reads a copy of the bytes, or
  # a text, one byte longer or shorter than the length hashed fails to
  # compile, naming its check, rather than build a program whose size is
  # not the file's.
  if(NOT gnu OR NOT elf)
    skip("this row needs gcc or clang for ELF, where ALIGN and SECTION are taken")
    return()
  endif()
  # A high first byte, and no byte order mark, which #embed would refuse.
  execute_process(COMMAND sh -c "printf '\\200'; head -c 99 /dev/urandom" OUTPUT_FILE "${src}/aligned.bin")
  random_file("${src}/placed.bin" 33)
  file(WRITE "${src}/${main}" "#include <stdio.h>
#include \"aligned_bin.h\"
#include \"placed_bin.h\"
static int show(const char *name, const unsigned char *data, size_t size) {
    FILE *out = fopen(name, \"wb\");
    if (!out || fwrite(data, 1, size, out) != size || fclose(out) != 0) return 1;
    printf(\"%s %lu %d %lu\\n\", name, (unsigned long)size, data[size], (unsigned long)((size_t)data % 4096));
    return 0;
}
int main(void) {
    return show(\"aligned.bin\", aligned_bin, aligned_bin_size) + show(\"placed.bin\", placed_bin, placed_bin_size);
}
")
  file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_data_ways LANGUAGES ${lang})
${imported}
add_executable(app ${main})
hexarray_embed_data(app aligned.bin ALIGN 4096)
hexarray_embed_data(app placed.bin ALIGN 4096 SECTION .hexarray_placed)
")
  file(SHA256 "${src}/aligned.bin" aligned_sha256)
  set(ENV{ASAN_OPTIONS} detect_leaks=0)
  unit_ways(ways)
  foreach(way IN LISTS ways)
    string(REPLACE "|" ";" settings "${way}")
    list(POP_FRONT settings way)
    set(bin "${WORK}/build-${way}")
    configure_and_build(${settings})
    expect_paths(${way})
    file(REMOVE_RECURSE "${WORK}/out")
    file(MAKE_DIRECTORY "${WORK}/out")
    execute_process(COMMAND "${bin}/app" WORKING_DIRECTORY "${WORK}/out" RESULT_VARIABLE rc OUTPUT_VARIABLE printed
                    ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${way}: the program failed (${rc}):\n${printed}${err}")
    endif()
    # Each file's length, the 0 after it, and an address of 0 mod 4096.
    foreach(name aligned.bin placed.bin)
      file(SIZE "${src}/${name}" size)
      if(NOT printed MATCHES "(^|\n)${name} ${size} 0 0\n")
        message(FATAL_ERROR "${way}: want '${name} ${size} 0 0' (length, the 0 after, address mod 4096), "
                            "the program printed:\n${printed}")
      endif()
      run(cmp "${src}/${name}" "${WORK}/out/${name}")
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${way}: the array is not the bytes of ${name}: ${out}")
      endif()
    endforeach()

    # What the unit reads: the copy named by the file's SHA-256 (the
    # assembler's include and #embed), or the text beside it, in the
    # format the tool writes, "0x%02x, ".
    file(GLOB copy "${bin}/hexarray_embed/*/asset.${aligned_sha256}")
    list(LENGTH copy n_copies)
    if(NOT n_copies EQUAL 1)
      message(FATAL_ERROR "${way}: want one copy of aligned.bin named asset.${aligned_sha256}, found: ${copy}")
    endif()
    if(way STREQUAL "text")
      get_filename_component(read "${copy}" DIRECTORY)
      set(read "${read}/hexarray_text.inc")
      set(longer "0x41, \n")
      set(check "hexarray_length_of_aligned_bin")
    else()
      set(read "${copy}")
      set(longer "A")
      if(way STREQUAL "asm")
        set(check "read other than the 100 bytes hashed")
      else()
        set(check "hexarray_length_of_aligned_bin")
      endif()
    endif()
    file(READ "${read}" kept_text)
    must("${CMAKE_COMMAND}" -E copy "${read}" "${WORK}/kept")
    read_compile_commands()
    math(EXPR last "${n_commands} - 1")
    set(unit "")
    foreach(i RANGE ${last})
      if(command_file_${i} MATCHES "/aligned_bin\\.c(pp)?$")
        set(unit ${i})
      endif()
    endforeach()
    if(unit STREQUAL "")
      message(FATAL_ERROR "${way}: no compile of aligned_bin's unit in ${bin}/compile_commands.json")
    endif()
    foreach(change "one byte more" "one byte less")
      if(change STREQUAL "one byte more")
        file(APPEND "${read}" "${longer}")
      elseif(way STREQUAL "text")
        string(REGEX REPLACE "0x[0-9a-f][0-9a-f],[ \n]*$" "" shorter "${kept_text}")
        file(WRITE "${read}" "${shorter}")
      else()
        execute_process(COMMAND head -c 99 "${WORK}/kept" OUTPUT_FILE "${read}")
      endif()
      execute_process(COMMAND sh -c "${command_text_${unit}}" WORKING_DIRECTORY "${command_dir_${unit}}"
                      RESULT_VARIABLE rc OUTPUT_VARIABLE said ERROR_VARIABLE said)
      must("${CMAKE_COMMAND}" -E copy "${WORK}/kept" "${read}")
      if(rc EQUAL 0)
        message(FATAL_ERROR "${way}: aligned_bin's unit compiled with ${change} than the 100 bytes hashed in what it "
                            "reads (${read}), so a program would hold other than the file")
      endif()
      if(NOT said MATCHES "${check}")
        message(FATAL_ERROR "${way}: aligned_bin's unit failed with ${change}, but not on its check ('${check}'):\n${said}")
      endif()
    endforeach()
    message("${way}: both arrays at 0 mod 4096 and the files' bytes; aligned_bin's unit refused a copy one byte "
            "longer and one shorter than the length hashed")
  endforeach()

elseif(ROW STREQUAL "strict")
  # Each standard the compiler knows, with its strictest warnings as errors,
  # on every path: the fastest, the text, and under AddressSanitizer
  # (#embed where the compiler has it). The units, and a collection's
  # units and table, and an empty collection's, are compiled, not linked.
  if(family STREQUAL "clang")
    set(flags "-Weverything -pedantic-errors -Werror")
  elseif(family STREQUAL "gcc")
    set(flags "-Wall -Wextra -Wpedantic -pedantic-errors -Wconversion -Wsign-conversion -Wundef -Wunused-macros -Wshadow -Wcast-qual -Wmissing-declarations -Wredundant-decls -Werror")
    if(lang STREQUAL "C")
      string(APPEND flags " -Wstrict-prototypes -Wmissing-prototypes -Wc++-compat")
    else()
      string(APPEND flags " -Wold-style-cast -Wuseless-cast -Wzero-as-null-pointer-constant")
    endif()
  else()
    set(flags "-Wall -Werror")
  endif()
  if(lang STREQUAL "C")
    set(standards c89 c99 c11 c17 c2x c23)
  else()
    set(standards c++98 c++11 c++14 c++17 c++20 c++2b c++23 c++2c c++26)
  endif()
  file(WRITE "${WORK}/facts/empty.${x}" "typedef int unused;\n")
  set(body "cmake_minimum_required(VERSION 3.18...4.2)\nproject(embed_data_strict LANGUAGES ${lang})\n${imported}\n")
  set(known "")
  foreach(standard IN LISTS standards)
    execute_process(COMMAND "${COMPILER}" -std=${standard} -c "${WORK}/facts/empty.${x}" -o "${WORK}/facts/empty.o"
                    RESULT_VARIABLE std_rc OUTPUT_QUIET ERROR_QUIET)
    if(std_rc EQUAL 0)
      string(REPLACE "+" "x" name "${standard}")
      list(APPEND known "${standard}")
      string(APPEND body "add_library(${name} OBJECT)
target_compile_options(${name} PRIVATE -std=${standard})
hexarray_embed_data(${name} assets/empty.bin assets/high.bin assets/random.bin)
hexarray_embed_collection(${name} files_${name} DIRECTORY assets COMPRESS gzip)
hexarray_embed_collection(${name} none_${name} DIRECTORY assets INCLUDE *.none COMPRESS gzip)
")
    endif()
  endforeach()
  file(WRITE "${src}/CMakeLists.txt" "${body}")
  file(WRITE "${src}/assets/empty.bin" "")
  string(ASCII 128 first_high)
  set(all "")
  foreach(byte RANGE 1 255)
    string(ASCII ${byte} c)
    string(APPEND all "${c}")
  endforeach()
  file(WRITE "${src}/assets/high.bin" "${all}")
  random_file("${src}/assets/random.bin" 4099)
  # One file gzip shrinks, so that the collection's table points at gzip'd bytes too.
  string(REPEAT "a line that gzip shrinks\n" 20 repeated)
  file(WRITE "${src}/assets/repeated.txt" "${repeated}")
  set(configs "fastest" "text|-DHEXARRAY_EMBED_MODE=TEXT")
  if(gnu)
    asan_missing(missing)
    if(missing)
      message("the AddressSanitizer leg is left out: it needs ${missing}")
    else()
      list(APPEND configs "asan|-DCMAKE_${lang}_FLAGS=${flags} -fsanitize=address")
    endif()
  endif()
  foreach(config IN LISTS configs)
    string(REPLACE "|" ";" config "${config}")
    list(POP_FRONT config path)
    set(bin "${WORK}/build-${path}")
    configure_and_build(${config})
    if(path STREQUAL "fastest")
      set(path ${fastest})
    elseif(path STREQUAL "asan")
      if(has_embed)
        set(path embed)
      else()
        set(path asm)
      endif()
    endif()
    expect_paths(${path})
  endforeach()
  message("warning-free with ${flags}, as ${known}")

elseif(ROW STREQUAL "lto")
  # LTO would assemble the unit at link time, in another directory: the unit
  # is compiled without it, whether the flags or CMake ask for it, and the
  # program keeps its bytes when the linker drops what is unused, PIE or not.
  if(NOT gnu)
    skip("this row needs gcc or clang")
    return()
  endif()
  if(family STREQUAL "clang")
    set(lto "-flto=thin")
  else()
    set(lto "-flto=auto -ffat-lto-objects")
  endif()
  # clang's LTO through GNU ld needs the LLVMgold.so plugin, which some
  # Debian releases ship in another package than clang's.
  separate_arguments(lto_flags UNIX_COMMAND "${lto}")
  links_with(no_lto "${COMPILER}" ${lto_flags})
  if(no_lto)
    skip("this row needs ${compiler_name} to link a program with ${lto}: ${no_lto}")
    return()
  endif()
  write_build_project()
  set(variants
    "flags|-DCMAKE_${lang}_FLAGS=${lto}|-DCMAKE_EXE_LINKER_FLAGS=${lto}"
    "ipo|-DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON"
    "gc-sections|-DCMAKE_${lang}_FLAGS=-ffunction-sections -fdata-sections -fno-pie|-DCMAKE_EXE_LINKER_FLAGS=-Wl,--gc-sections -no-pie"
    "pie|-DCMAKE_${lang}_FLAGS=-fPIE|-DCMAKE_EXE_LINKER_FLAGS=-pie")
  foreach(variant IN LISTS variants)
    string(REPLACE "|" ";" variant "${variant}")
    list(POP_FRONT variant name)
    set(bin "${WORK}/build-${name}")
    configure_and_build(${variant})
    check_program()
    expect_paths(asm)
    # Each unit's object is the machine's own, not the compiler's LTO form.
    file(GLOB_RECURSE objects "${bin}/*.o")
    list(FILTER objects INCLUDE REGEX "/hexarray_embed_data/")
    if(NOT objects)
      message(FATAL_ERROR "no unit's object in ${bin}, so the row proves nothing")
    endif()
    foreach(object IN LISTS objects)
      file(READ "${object}" magic LIMIT 4 HEX)
      execute_process(COMMAND readelf -SW "${object}" OUTPUT_VARIABLE sections ERROR_QUIET)
      if(NOT magic STREQUAL "7f454c46" OR sections MATCHES "\\.gnu\\.lto_|\\.llvm\\.lto")
        message(FATAL_ERROR "${object} was compiled for LTO (${name})")
      endif()
    endforeach()
    message("${name}: the bytes are right and no unit went through LTO")
  endforeach()

elseif(ROW STREQUAL "cache")
  # Through each compiler cache this machine has (ccache in its direct,
  # preprocessor and depend modes, sccache), on each path a unit takes with
  # this compiler: the asset changed, then changed back, which the cache
  # holds from the first build.
  if(NOT gnu)
    skip("this row needs gcc or clang")
    return()
  endif()
  find_program(ccache ccache)
  find_program(sccache sccache)
  set(caches "")
  if(ccache)
    list(APPEND caches "ccache|direct" "ccache|preprocessor" "ccache|depend")
  endif()
  if(sccache)
    list(APPEND caches "sccache|")
  endif()
  if(NOT caches)
    skip("this row needs ccache or sccache")
    return()
  endif()
  write_asset_program()
  unit_ways(paths)
  set(ENV{ASAN_OPTIONS} detect_leaks=0)
  # A server of this row's own, which the rows for other compilers leave alone.
  string(MD5 port "${COMPILER}")
  string(SUBSTRING "${port}" 0 3 port)
  math(EXPR port "0x${port} % 2000 + 40320")
  set(ENV{SCCACHE_SERVER_PORT} ${port})
  foreach(cache_row IN LISTS caches)
    string(REPLACE "|" ";" cache_row "${cache_row}")
    list(GET cache_row 0 cache)
    list(GET cache_row 1 mode)
    set(ENV{CCACHE_NODIRECT} "")
    set(ENV{CCACHE_DEPEND} "")
    if(mode STREQUAL "preprocessor")
      set(ENV{CCACHE_NODIRECT} 1)
    elseif(mode STREQUAL "depend")
      set(ENV{CCACHE_DEPEND} 1)
    endif()
    string(STRIP "${cache} ${mode}" name)
    foreach(path_row IN LISTS paths)
      string(REPLACE "|" ";" path_row "${path_row}")
      list(POP_FRONT path_row path)
      set(ENV{CCACHE_DIR} "${WORK}/ccache-${mode}-${path}")
      set(ENV{SCCACHE_DIR} "${WORK}/sccache-${path}")
      if(cache STREQUAL "sccache")
        execute_process(COMMAND "${sccache}" --stop-server OUTPUT_QUIET ERROR_QUIET)
        execute_process(COMMAND "${sccache}" --start-server OUTPUT_QUIET ERROR_QUIET)
      endif()
      set(bin "${WORK}/build-${cache}-${mode}-${path}")
      file(WRITE "${src}/asset.txt" "first version")
      configure_and_build("-DCMAKE_${lang}_COMPILER_LAUNCHER=${${cache}}" ${path_row})
      expect_paths(${path})
      foreach(text "first version" "second version!" "first version")
        file(WRITE "${src}/asset.txt" "${text}")
        must("${CMAKE_COMMAND}" --build "${bin}")
        must("${bin}/app")
        if(NOT out STREQUAL text)
          message(FATAL_ERROR "${name}, ${path} path: the program holds '${out}', the file '${text}'")
        endif()
      endforeach()
      execute_process(COMMAND "${${cache}}" --show-stats OUTPUT_VARIABLE stats)
      string(REGEX MATCH "[Hh]its:? +[0-9]+" hits "${stats}")
      string(REGEX REPLACE " +" " " hits "${hits}")
      message("${name}, ${path} path: the file's bytes each time (${hits})")
      if(cache STREQUAL "sccache")
        execute_process(COMMAND "${sccache}" --stop-server OUTPUT_QUIET ERROR_QUIET)
      endif()
    endforeach()
  endforeach()

elseif(ROW STREQUAL "distcc")
  # Through distcc to a helper that sees none of the project's files: the
  # helper runs in a mount namespace of its own with an empty file system
  # over this test's work directory, and compiles are never retried here.
  find_program(distcc distcc)
  find_program(distccd distccd)
  find_program(unshare unshare)
  if(NOT distcc OR NOT distccd OR NOT unshare)
    skip("this row needs distcc, distccd and unshare")
    return()
  endif()
  if(NOT gnu)
    skip("this row needs gcc or clang")
    return()
  endif()
  string(MD5 port "${COMPILER}")
  string(SUBSTRING "${port}" 0 3 port)
  math(EXPR port "0x${port} % 2000 + 36320")
  start_distcc_helper(${port})
  set(ENV{DISTCC_HOSTS} "127.0.0.1:${port}/4")
  set(ENV{DISTCC_FALLBACK} 0)
  set(ENV{DISTCC_SKIP_LOCAL_RETRY} 1)
  set(ENV{DISTCC_DIR} "${WORK}/distcc")
  # A unit the helper failed must not keep distcc from it for the next
  # build: each build here is judged by what the helper did with it.
  set(ENV{DISTCC_BACKOFF_PERIOD} 0)
  file(MAKE_DIRECTORY "${WORK}/distcc")
  write_asset_program()
  file(WRITE "${src}/asset.txt" "first version")
  run("${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
      "-DCMAKE_${lang}_COMPILER=${COMPILER}" "-DCMAKE_${lang}_COMPILER_LAUNCHER=${distcc}")
  set(failed "")
  if(NOT rc EQUAL 0)
    set(failed "configure failed:\n${out}")
  else()
    foreach(text "first version" "second version!")
      file(WRITE "${src}/asset.txt" "${text}")
      run("${CMAKE_COMMAND}" --build "${bin}")
      if(NOT rc EQUAL 0)
        set(failed "the build through distcc failed:\n${out}")
        break()
      endif()
      run("${bin}/app")
      if(NOT out STREQUAL text)
        set(failed "through distcc the program holds '${out}', the file '${text}'")
        break()
      endif()
    endforeach()
  endif()
  execute_process(COMMAND kill -TERM -- -${helper} ERROR_QUIET)
  # A copy in WORK for what follows to read, and nothing of the row left in /tmp.
  file(COPY "${log}" DESTINATION "${WORK}")
  file(REMOVE_RECURSE "${helper_dir}")
  set(log "${WORK}/distccd.log")
  if(failed)
    message(FATAL_ERROR "${failed}")
  endif()
  expect_paths(text)
  file(STRINGS "${log}" compiled REGEX "COMPILE_OK")
  list(LENGTH compiled n_compiled)
  if(n_compiled LESS 3)
    message(FATAL_ERROR "the helper compiled ${n_compiled} units, not each of the three:\n${compiled}")
  endif()
  message("through distcc, ${n_compiled} compiles on the helper, the file's bytes each time")

elseif(ROW STREQUAL "plugins")
  # Two shared libraries embed files of one name, and collections of one
  # name, and each reads its own; a third exports its file and a collection,
  # which a program that is no PIE reads directly, through a copy of the
  # array in itself. plugin_b also embeds a file that none of its code
  # reads, so that no header's declaration hides its symbols. On the
  # assembler's way and on the text.
  if(NOT gnu OR NOT elf)
    skip("this row needs gcc or clang for ELF")
    return()
  endif()
  file(MAKE_DIRECTORY "${src}/a/web" "${src}/b/web" "${src}/pages")
  random_file("${src}/a/icon.png" 300)
  random_file("${src}/b/icon.png" 500)
  random_file("${src}/b/unread.bin" 20)
  random_file("${src}/shared.bin" 1000)
  random_file("${src}/a/web/page.html" 40)
  random_file("${src}/b/web/page.html" 60)
  random_file("${src}/pages/p.txt" 70)
  file(WRITE "${src}/plugins.h" "#include <stddef.h>
#ifdef __cplusplus
extern \"C\" {
#endif
size_t plugin_a_icon(const unsigned char **data);
size_t plugin_b_icon(const unsigned char **data);
size_t plugin_a_page(const unsigned char **data);
size_t plugin_b_page(const unsigned char **data);
#ifdef __cplusplus
}
#endif
")
  foreach(plugin a b)
    file(WRITE "${src}/${plugin}.${x}" "#include \"plugins.h\"
#include \"icon_png.h\"
#include \"web.h\"
size_t plugin_${plugin}_icon(const unsigned char **data) { *data = icon_png; return icon_png_size; }
size_t plugin_${plugin}_page(const unsigned char **data) {
    hexarray_entry page;
    if (!web_find(\"page.html\", 9, &page)) return 0;
    *data = page.data;
    return page.size;
}
")
  endforeach()
  file(WRITE "${src}/${main}" "#include <stdio.h>
#include \"plugins.h\"
#include \"shared_bin.h\"
#include \"pages.h\"
static int save(const char *name, const unsigned char *data, size_t size) {
    FILE *out = fopen(name, \"wb\");
    return !out || fwrite(data, 1, size, out) != size || fclose(out) != 0;
}
int main(void) {
    const unsigned char *a, *b, *a_page, *b_page;
    size_t a_size = plugin_a_icon(&a), b_size = plugin_b_icon(&b);
    size_t a_page_size = plugin_a_page(&a_page), b_page_size = plugin_b_page(&b_page);
    hexarray_entry p;
    if (!pages_find(\"p.txt\", 5, &p) || !a_page_size || !b_page_size) return 9;
    return save(\"a.out\", a, a_size) + save(\"b.out\", b, b_size) + save(\"shared.out\", shared_bin, shared_bin_size) +
           save(\"a_page.out\", a_page, a_page_size) + save(\"b_page.out\", b_page, b_page_size) +
           save(\"pages.out\", p.data, p.size);
}
")
  file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_data_plugins LANGUAGES ${lang})
${imported}
add_library(plugin_a SHARED a.${x})
hexarray_embed_data(plugin_a a/icon.png)
hexarray_embed_collection(plugin_a web DIRECTORY a/web)
add_library(plugin_b SHARED b.${x})
hexarray_embed_data(plugin_b b/icon.png b/unread.bin)
hexarray_embed_collection(plugin_b web DIRECTORY b/web)
add_library(shared_assets SHARED)
hexarray_embed_data(shared_assets shared.bin EXPORT)
hexarray_embed_collection(shared_assets pages DIRECTORY pages EXPORT)
add_executable(app ${main})
target_compile_options(app PRIVATE -fno-pie)
target_link_options(app PRIVATE -no-pie)
target_link_libraries(app PRIVATE plugin_a plugin_b shared_assets)
")
  set(build_root "${bin}")
  foreach(way asm text)
    set(bin "${build_root}-${way}")
    if(way STREQUAL "text")
      configure_and_build(-DHEXARRAY_EMBED_MODE=TEXT)
    else()
      configure_and_build()
    endif()
    expect_paths(${way})
    file(REMOVE_RECURSE "${WORK}/out")
    file(MAKE_DIRECTORY "${WORK}/out")
    execute_process(COMMAND "${bin}/app" WORKING_DIRECTORY "${WORK}/out" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "the program failed (${rc})")
    endif()
    foreach(pair "a.out|a/icon.png" "b.out|b/icon.png" "shared.out|shared.bin" "a_page.out|a/web/page.html"
                 "b_page.out|b/web/page.html" "pages.out|pages/p.txt")
      string(REPLACE "|" ";" pair "${pair}")
      list(GET pair 0 got)
      list(GET pair 1 want)
      file(SHA256 "${WORK}/out/${got}" got_sum)
      file(SHA256 "${src}/${want}" want_sum)
      if(NOT got_sum STREQUAL want_sum)
        message(FATAL_ERROR "${way}: ${got} does not hold the bytes of ${want}")
      endif()
    endforeach()
    # What each library shows the dynamic linker.
    foreach(library plugin_a plugin_b shared_assets)
      must(nm -D --defined-only "${bin}/lib${library}.so")
      if(library STREQUAL "shared_assets")
        foreach(symbol shared_bin shared_bin_size pages_entry pages_count pages_find pages_list pages_read
                       pages_collection)
          if(NOT out MATCHES " ${symbol}\n")
            message(FATAL_ERROR "${way}: lib${library}.so does not export ${symbol}:\n${out}")
          endif()
        endforeach()
      elseif(out MATCHES "icon_png|unread_bin|web_|hexarray_")
        message(FATAL_ERROR "${way}: lib${library}.so exports its assets:\n${out}")
      endif()
    endforeach()
    must(readelf -rW "${bin}/app")
    if(NOT out MATCHES "R_[A-Z0-9_]*COPY[^\n]*shared_bin")
      message(FATAL_ERROR "the program does not copy shared_bin into itself, so the row proves less:\n${out}")
    endif()
    message("${way}: each plugin reads its own file and collection, and the program the exported ones")
  endforeach()

elseif(ROW STREQUAL "firmware")
  # A Cortex-M firmware with the most common bare-metal toolchain: no
  # program to run, so the bytes are read back from the ELF image at each
  # symbol's address, with the size word after them.
  set(prefix "${COMPILER}")
  string(REGEX REPLACE "gcc$" "" prefix "${prefix}")
  if(NOT EXISTS "${prefix}objcopy" OR NOT EXISTS "${prefix}nm" OR NOT EXISTS "${prefix}readelf")
    skip("this row needs ${prefix}objcopy, nm and readelf")
    return()
  endif()
  file(WRITE "${WORK}/toolchain.cmake" "set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER \"${COMPILER}\")
set(CMAKE_C_FLAGS_INIT \"-mcpu=cortex-m4 -mthumb -mfloat-abi=hard -mfpu=fpv4-sp-d16 -ffunction-sections -fdata-sections\")
set(CMAKE_EXE_LINKER_FLAGS_INIT \"--specs=nosys.specs -Wl,--gc-sections\")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
")
  set(toolchain "-DCMAKE_TOOLCHAIN_FILE=${WORK}/toolchain.cmake")
  set(fw_assets "empty.bin|empty_bin" "one.bin|one_bin" "seventeen.bin|seventeen_bin" "big.bin|big_bin"
                "font.bin|font")
  file(WRITE "${src}/assets/empty.bin" "")
  random_file("${src}/assets/one.bin" 1)
  random_file("${src}/assets/seventeen.bin" 17)
  random_file("${src}/assets/big.bin" 65539)
  random_file("${src}/assets/font.bin" 768)
  set(includes "")
  set(reads "")
  foreach(asset IN LISTS fw_assets)
    string(REPLACE "|" ";" asset "${asset}")
    list(GET asset 1 symbol)
    string(APPEND includes "#include \"${symbol}.h\"\n")
    string(APPEND reads "    sink += ${symbol}[${symbol}_size];\n")
  endforeach()
  file(WRITE "${src}/main.c" "${includes}volatile unsigned sink;
int main(void) {
${reads}    return 0;
}
")
  file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_data_firmware LANGUAGES C)
${imported}
add_executable(firmware.elf main.c)
hexarray_embed_data(firmware.elf assets/empty.bin assets/one.bin assets/seventeen.bin assets/big.bin)
hexarray_embed_data(firmware.elf assets/font.bin SYMBOL font ALIGN 256 SECTION .rodata.fonts)
")
  function(check_image)
    must("${prefix}nm" -S --defined-only "${bin}/firmware.elf")
    set(symbols "${out}")
    must("${prefix}readelf" -SW "${bin}/firmware.elf")
    set(sections "${out}")
    foreach(asset IN LISTS fw_assets)
      string(REPLACE "|" ";" asset "${asset}")
      list(GET asset 0 name)
      list(GET asset 1 symbol)
      file(SIZE "${src}/assets/${name}" size)
      math(EXPR with_zero "${size} + 1" OUTPUT_FORMAT HEXADECIMAL)
      string(REGEX REPLACE "^0x" "" with_zero "${with_zero}")
      if(NOT symbols MATCHES "\n([0-9a-f]+) 0*${with_zero} R ${symbol}\n")
        message(FATAL_ERROR "no ${symbol} of ${size} bytes and a 0 in:\n${symbols}")
      endif()
      set(address "${CMAKE_MATCH_1}")
      if(NOT symbols MATCHES "\n([0-9a-f]+) 0*4 R ${symbol}_size\n")
        message(FATAL_ERROR "no 4-byte ${symbol}_size in:\n${symbols}")
      endif()
      set(size_address "${CMAKE_MATCH_1}")
      foreach(what data size_word)
        if(what STREQUAL "data")
          set(at "${address}")
          math(EXPR length "${size} + 1")
          file(READ "${src}/assets/${name}" want HEX)
          string(APPEND want "00")
        else()
          set(at "${size_address}")
          set(length 4)
          math(EXPR want "${size}" OUTPUT_FORMAT HEXADECIMAL)
          string(REGEX REPLACE "^0x" "00000000" want "${want}")
          string(TOLOWER "${want}" want)
          string(LENGTH "${want}" digits)
          math(EXPR from "${digits} - 8")
          string(SUBSTRING "${want}" ${from} 8 want)
          # Little-endian.
          string(REGEX REPLACE "^(..)(..)(..)(..)$" "\\4\\3\\2\\1" want "${want}")
        endif()
        # The output section that holds the address, and the bytes there.
        string(REGEX MATCHALL "[.][^ \n]* +PROGBITS +[0-9a-f]+ [0-9a-f]+ [0-9a-f]+" progbits "${sections}")
        set(found FALSE)
        foreach(section IN LISTS progbits)
          string(REGEX MATCH "^([^ ]+) +PROGBITS +([0-9a-f]+) [0-9a-f]+ ([0-9a-f]+)" section "${section}")
          set(section_name "${CMAKE_MATCH_1}")
          math(EXPR start "0x${CMAKE_MATCH_2}")
          math(EXPR end "0x${CMAKE_MATCH_2} + 0x${CMAKE_MATCH_3}")
          math(EXPR here "0x${at}")
          if(here GREATER_EQUAL start AND here LESS end)
            must("${prefix}objcopy" -O binary "--only-section=${section_name}" "${bin}/firmware.elf"
                 "${WORK}/section.bin")
            math(EXPR offset "${here} - ${start}")
            file(READ "${WORK}/section.bin" got OFFSET ${offset} LIMIT ${length} HEX)
            if(NOT got STREQUAL want)
              message(FATAL_ERROR "${symbol} (${what}) at 0x${at} in ${section_name} holds ${got}, want ${want}")
            endif()
            set(found TRUE)
            break()
          endif()
        endforeach()
        if(NOT found)
          message(FATAL_ERROR "no section of firmware.elf holds ${symbol} at 0x${at}:\n${sections}")
        endif()
      endforeach()
    endforeach()
    if(NOT symbols MATCHES "\n([0-9a-f]+) [0-9a-f]+ R font\n")
      message(FATAL_ERROR "no font in:\n${symbols}")
    endif()
    math(EXPR misaligned "0x${CMAKE_MATCH_1} % 256")
    if(NOT misaligned EQUAL 0)
      message(FATAL_ERROR "font at 0x${CMAKE_MATCH_1} is not aligned to 256 bytes")
    endif()
  endfunction()
  configure_and_build()
  expect_paths(asm)
  check_image()
  random_file("${src}/assets/seventeen.bin" 17)
  must("${CMAKE_COMMAND}" --build "${bin}")
  check_image()
  message("every asset's bytes, 0 and size word stand in firmware.elf, before and after a change")

elseif(ROW STREQUAL "sdcc")
  # A Z80 firmware: SDCC compiles C only and has no GNU attributes, so every
  # unit takes #embed where SDCC has it, else the text. The image holds each file's bytes with the 0 after
  # them, and a collection's files and names.
  find_program(sdcc sdcc)
  if(NOT sdcc)
    skip("this row needs sdcc, which is not installed")
    return()
  endif()
  file(WRITE "${src}/main.c" "#include \"seventeen_bin.h\"
#include \"empty_bin.h\"
#include \"web.h\"
volatile unsigned char sink;
void main(void) {
    hexarray_entry page;
    sink = seventeen_bin[seventeen_bin_size - 1] + empty_bin[empty_bin_size] +
           (web_find(\"css/site.css\", 12, &page) ? page.data[0] : 0);
}
")
  # A collection too, whose table SDCC compiles as it does the text.
  file(MAKE_DIRECTORY "${src}/web/css")
  file(WRITE "${src}/web/index.html" "<title>Z80</title>")
  file(WRITE "${src}/web/css/site.css" "body { color: green }")
  file(WRITE "${src}/assets/empty.bin" "")
  random_file("${src}/assets/seventeen.bin" 17)
  file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_data_z80 LANGUAGES C)
add_subdirectory(\"${SOURCE_DIR}\" hexarray EXCLUDE_FROM_ALL)
add_executable(firmware main.c)
hexarray_embed_collection(firmware web DIRECTORY web)
add_subdirectory(assets)
")
  # Called from another directory than the target's, whose build must
  # still see each unit's dependency on its file.
  set(call "hexarray_embed_data(firmware seventeen.bin empty.bin @EXTRA@)\n")
  string(REPLACE "@EXTRA@" "" assets_body "${call}")
  file(WRITE "${src}/assets/CMakeLists.txt" "${assets_body}")
  set(configure "${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
      "-DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/toolchains/sdcc-z80.cmake" "-DHEXARRAY_EXECUTABLE=${HEXARRAY}" "-DHEXARRAY_EMBED_EXECUTABLE=${HEXARRAY_EMBED}")
  must(${configure})
  must("${CMAKE_COMMAND}" --build "${bin}")
  # Where SDCC says it has #embed, the units take it.
  file(MAKE_DIRECTORY "${WORK}/facts")
  file(WRITE "${WORK}/facts/has_embed.c" "#ifdef __has_embed\nhexarray_has_embed\n#endif\n")
  execute_process(COMMAND "${sdcc}" -mz80 -E "${WORK}/facts/has_embed.c" OUTPUT_VARIABLE sdcc_embed ERROR_QUIET)
  if(sdcc_embed MATCHES "hexarray_has_embed")
    expect_paths(embed)
  else()
    expect_paths(text)
  endif()
  function(check_image)
    must(objcopy -I ihex -O binary "${bin}/firmware.ihx" "${WORK}/firmware.bin")
    file(READ "${WORK}/firmware.bin" image HEX)
    file(READ "${src}/assets/seventeen.bin" want HEX)
    string(FIND "${image}" "${want}00" at)
    math(EXPR odd "${at} % 2")
    if(at EQUAL -1 OR odd)
      message(FATAL_ERROR "the image does not hold seventeen.bin and a 0 after it")
    endif()
    foreach(file index.html css/site.css)
      file(READ "${src}/web/${file}" want HEX)
      string(FIND "${image}" "${want}00" at)
      string(HEX "${file}" name)
      string(FIND "${image}" "${name}00" name_at)
      if(at EQUAL -1 OR name_at EQUAL -1)
        message(FATAL_ERROR "the image does not hold ${file} of the collection, or its name, with a 0 after it")
      endif()
    endforeach()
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

elseif(ROW STREQUAL "layout")
  # How the units sit in a user's project: a library of assets whose users
  # include its headers; C units where the project has C and C++; and unity
  # builds, which leave the units out, so that an edit of main.c compiles
  # none of them.
  find_program(cxx NAMES c++ g++ clang++)
  if(NOT cxx)
    skip("this row needs a C++ compiler besides ${COMPILER}")
    return()
  endif()
  random_file("${src}/assets/logo.bin" 100)
  random_file("${src}/assets/icon.bin" 50)
  file(WRITE "${src}/main.c" "#include <stdio.h>
#include \"logo_bin.h\"
#include \"icon_bin.h\"
int main(void) { return fwrite(logo_bin, 1, logo_bin_size, stdout) != logo_bin_size || icon_bin_size != 50; }
")
  file(WRITE "${src}/other.c" "int other(void);\nint other(void) { return 1; }\n")
  file(WRITE "${src}/more.cpp" "#include \"logo_bin.h\"\nextern \"C\" size_t more(void) { return logo_bin_size; }\n")
  file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_data_layout LANGUAGES C CXX)
${imported}
add_library(assets STATIC)
hexarray_embed_data(assets assets/logo.bin)
add_executable(app main.c other.c more.cpp)
hexarray_embed_data(app assets/icon.bin)
target_link_libraries(app PRIVATE assets)
")
  must("${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" "-DCMAKE_C_COMPILER=${COMPILER}"
       "-DCMAKE_CXX_COMPILER=${cxx}" -DCMAKE_UNITY_BUILD=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
  must("${CMAKE_COMMAND}" --build "${bin}")
  file(GLOB units RELATIVE "${bin}/hexarray_embed_data" "${bin}/hexarray_embed_data/*/*.c*")
  if(NOT units STREQUAL "app/icon_bin.c;assets/logo_bin.c")
    message(FATAL_ERROR "want C units in a project with C and C++, got: ${units}")
  endif()
  execute_process(COMMAND "${bin}/app" OUTPUT_FILE "${WORK}/logo.out" RESULT_VARIABLE rc)
  file(SHA256 "${WORK}/logo.out" got)
  file(SHA256 "${src}/assets/logo.bin" want)
  if(NOT rc EQUAL 0 OR NOT got STREQUAL want)
    message(FATAL_ERROR "the users of the assets library do not read logo.bin")
  endif()
  file(GLOB unity "${bin}/CMakeFiles/app.dir/Unity/unity_*.c" "${bin}/CMakeFiles/app.dir/Unity/unity_*.cxx")
  if(NOT unity)
    message(FATAL_ERROR "the unity build made no unity sources, so the row proves nothing")
  endif()
  foreach(file IN LISTS unity)
    file(READ "${file}" text)
    if(text MATCHES "hexarray_embed_data")
      message(FATAL_ERROR "a unity source includes an asset unit: ${file}")
    endif()
  endforeach()
  file(TOUCH "${src}/main.c")
  must("${CMAKE_COMMAND}" --build "${bin}")
  count_rebuilds()
  if(NOT n_units EQUAL 0)
    message(FATAL_ERROR "touching main.c in a unity build compiled asset units:\n${out}")
  endif()

elseif(ROW STREQUAL "refusals")
  # Each call is refused at configure time with a message that names what
  # is wrong. One project picks its call by CALL, so each row reconfigures
  # the same build and the compiler is looked at once.
  file(MAKE_DIRECTORY "${src}/a" "${src}/b")
  foreach(name a/icon.bin b/icon.bin assets/x.bin assets/x.bin_size int 2x.bin)
    file(WRITE "${src}/${name}" "bytes")
  endforeach()
  file(WRITE "${src}/main.c" "int main(void) { return 0; }\n")
  set(rows
    "hexarray_embed_data(app a/icon.bin b/icon.bin)|'${src}/b/icon.bin' and '${src}/a/icon.bin' would both define 'icon_bin'"
    "hexarray_embed_data(app assets/x.bin assets/x.bin_size)|'${src}/assets/x.bin_size' and '${src}/assets/x.bin' would both define 'x_bin_size'"
    "hexarray_embed_data(app assets/x.bin_size assets/x.bin)|'${src}/assets/x.bin' and '${src}/assets/x.bin_size' would both define 'x_bin_size'"
    "hexarray_embed_data(app a/icon.bin SYMBOL 9lives)|'9lives' (for '${src}/a/icon.bin') is no C identifier"
    "hexarray_embed_data(app a/icon.bin SYMBOL my-logo)|'my-logo' (for '${src}/a/icon.bin') is no C identifier"
    "hexarray_embed_data(app int)|'int' (for '${src}/int') is a C or C++ keyword"
    "hexarray_embed_data(app a/icon.bin SYMBOL class)|'class' (for '${src}/a/icon.bin') is a C or C++ keyword"
    "hexarray_embed_data(app a/icon.bin b/icon.bin SYMBOL icon)|SYMBOL goes with exactly one file"
    "hexarray_embed_data(app a/icon.bin ALIGN 24)|ALIGN '24' is no power of two from 1 to 268435456"
    "hexarray_embed_data(app a/icon.bin ALIGN 0)|ALIGN '0' is no power of two from 1 to 268435456"
    "hexarray_embed_data(app a/icon.bin ALIGN 536870912)|ALIGN '536870912' is no power of two from 1 to 268435456"
    "hexarray_embed_data(app a/icon.bin SECTION \"a b\")|SECTION 'a b' may hold only letters, digits and _ . $ , -"
    "set(HEXARRAY_EMBED_MODE FAST)\nhexarray_embed_data(app a/icon.bin)|HEXARRAY_EMBED_MODE is 'FAST', not AUTO or TEXT"
    "hexarray_embed_data(nothing a/icon.bin)|hexarray_embed_data: no target named 'nothing'"
    "hexarray_embed_data(app)|hexarray_embed_data(app): no file given")
  # And the limits themselves are taken.
  set(accepted
    "hexarray_embed_data(app a/icon.bin ALIGN 268435456)"
    "hexarray_embed_data(app a/icon.bin ALIGN 1 SECTION .rodata.x$y,z-1)"
    "hexarray_embed_data(app a/icon.bin EXPORT)")
  set(calls "")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "[|].*" "" row "${row}")
    list(APPEND calls "${row}")
  endforeach()
  list(LENGTH calls index)
  list(APPEND calls ${accepted})
  write_call_project(C calls)
  set(configure "${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" "-DCMAKE_C_COMPILER=${COMPILER}")
  expect_refused(rows)
  foreach(call IN LISTS accepted)
    run(${configure} -DCALL=${index})
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "configure refused ${call}:\n${out}")
    endif()
    math(EXPR index "${index} + 1")
  endforeach()

  # A keyword again where hexarray comes in by add_subdirectory() of its
  # source tree, as FetchContent brings it: the functions run in the user's
  # directory, which does not see the variables of the module's own.
  file(MAKE_DIRECTORY "${src}/d")
  file(WRITE "${src}/d/x.txt" "x")
  set(imported "add_subdirectory(\"${SOURCE_DIR}\" hexarray EXCLUDE_FROM_ALL)")
  set(rows
    "hexarray_embed_data(app a/icon.bin SYMBOL int)|hexarray_embed_data(app): 'int' (for '${src}/a/icon.bin') is a C or C++ keyword"
    "hexarray_embed_collection(app int DIRECTORY d)|hexarray_embed_collection(app int): 'int' is a C or C++ keyword")
  set(calls "")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "[|].*" "" row "${row}")
    list(APPEND calls "${row}")
  endforeach()
  write_call_project(C calls)
  set(configure "${CMAKE_COMMAND}" -S "${src}" -B "${WORK}/subdirectory" -G "${GENERATOR}"
      "-DCMAKE_C_COMPILER=${COMPILER}" "-DHEXARRAY_EXECUTABLE=${HEXARRAY}" "-DHEXARRAY_EMBED_EXECUTABLE=${HEXARRAY_EMBED}")
  expect_refused(rows)

elseif(ROW STREQUAL "probe")
  # The compile probe's answer is kept while nothing that decides the way
  # changes, and asked again when the flags or clang's target do.
  find_program(clang NAMES clang)
  if(NOT clang)
    skip("this row needs clang, for its --target")
    return()
  endif()
  file(MAKE_DIRECTORY "${src}")
  file(WRITE "${src}/data.bin" "data")
  file(WRITE "${src}/main.c" "int main(void) { return 0; }\n")
  file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_probe LANGUAGES C)
${imported}
add_executable(app main.c)
hexarray_embed_data(app data.bin)
")
  set(asked "hexarray_embed_data: the C compiler (takes the|has no) assembler's include")
  foreach(step IN ITEMS "first|-DCMAKE_C_FLAGS=|yes" "again|-DCMAKE_C_FLAGS=|no" "flags|-DCMAKE_C_FLAGS=-m32|yes"
                        "flags kept|-DCMAKE_C_FLAGS=-m32|no" "a target|-DCMAKE_C_COMPILER_TARGET=i686-linux-gnu|yes"
                        "target kept|-DCMAKE_C_COMPILER_TARGET=i686-linux-gnu|no")
    string(REPLACE "|" ";" step "${step}")
    list(GET step 0 why)
    list(GET step 1 setting)
    list(GET step 2 want)
    must("${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" "-DCMAKE_C_COMPILER=${clang}" "${setting}")
    if(out MATCHES "${asked}")
      set(got yes)
    else()
      set(got no)
    endif()
    if(NOT got STREQUAL want)
      message(FATAL_ERROR "${why} (${setting}): want the probe asked: ${want}; the configure said:\n${out}")
    endif()
    message("${why}: the probe asked ${want}")
  endforeach()

  # A target whose objects are no ELF, named on the command line or by a
  # cross toolchain file, gets FALSE: the probe compiles for that target.
  # The compile checks there build libraries, which need no C library of it.
  # The archiver is named, which CMake 3.18 looks for under the target's name.
  find_program(archiver NAMES ar llvm-ar)
  file(WRITE "${WORK}/coff.cmake" "set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER \"${clang}\")
set(CMAKE_AR \"${archiver}\" CACHE FILEPATH \"\")
set(CMAKE_C_COMPILER_TARGET x86_64-pc-windows-gnu)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
")
  foreach(step IN ITEMS "coff-given|-DCMAKE_C_COMPILER_TARGET=x86_64-pc-windows-gnu"
                        "coff-toolchain|-DCMAKE_TOOLCHAIN_FILE=${WORK}/coff.cmake")
    string(REPLACE "|" ";" step "${step}")
    list(GET step 0 why)
    list(GET step 1 setting)
    must("${CMAKE_COMMAND}" -S "${src}" -B "${WORK}/${why}" -G "${GENERATOR}" "-DCMAKE_C_COMPILER=${clang}"
         -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY "${setting}")
    if(NOT out MATCHES "the C compiler has no assembler's include")
      message(FATAL_ERROR "${why} (${setting}): want the probe to answer no for COFF objects; the configure said:\n${out}")
    endif()
    message("${why}: the probe answered no")
  endforeach()

  # A compiler that says it is clang for ELF, whose assembler knows no
  # .incbin: the probe's compile reaches that assembler and fails, the
  # answer FALSE is kept, and the units take another way to the same bytes.
  set(assembler "${WORK}/old-as")
  file(MAKE_DIRECTORY "${assembler}")
  file(WRITE "${assembler}/as" "#!/bin/sh
for arg do
  if [ -f \"$arg\" ] && grep -q '[.]incbin' \"$arg\"; then
    echo \"$arg: unknown pseudo-op: .incbin\" | tee -a '${WORK}/refused' >&2
    exit 1
  fi
done
exec as \"$@\"
")
  chmod(755 "${assembler}/as")
  file(WRITE "${src}/main.c" "#include <stdio.h>
#include \"data_bin.h\"
int main(void) { return fwrite(data_bin, 1, data_bin_size, stdout) != data_bin_size; }
")
  set(bin "${WORK}/old-as-build")
  foreach(step IN ITEMS "no .incbin|yes" "no .incbin kept|no")
    string(REPLACE "|" ";" step "${step}")
    list(GET step 0 why)
    list(GET step 1 want)
    must("${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" "-DCMAKE_C_COMPILER=${clang}"
         "-DCMAKE_C_FLAGS=-fno-integrated-as -B${assembler}/" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
    set(got no)
    if(out MATCHES "${asked}")
      set(got yes)
    endif()
    if(NOT got STREQUAL want OR (want AND NOT out MATCHES "the C compiler has no assembler's include"))
      message(FATAL_ERROR "${why}: want the probe asked: ${want}, answering no; the configure said:\n${out}")
    endif()
    if(NOT EXISTS "${WORK}/refused")
      message(FATAL_ERROR "${why}: the assembler without .incbin never saw the probe's unit")
    endif()
  endforeach()
  must("${CMAKE_COMMAND}" --build "${bin}")
  expect_paths("(embed|text)")
  execute_process(COMMAND "${bin}/app" OUTPUT_VARIABLE printed RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT printed STREQUAL "data")
    message(FATAL_ERROR "the program without .incbin printed '${printed}' (${rc}), not the file's 'data'")
  endif()

elseif(ROW STREQUAL "wirings")
  # Each way a build may hand its compiles to distcc, on its own, through a
  # helper that holds an older checkout and build at the project's paths,
  # with other bytes in every file: a wiring that hexarray sees sends the
  # units to the text, which the helper compiles; one that it misses leaves
  # them on the assembler's way, where the helper finds no copy of these
  # bytes and fails, and distcc compiles here again, or the build fails.
  # Never may a build end well with the helper's bytes.
  find_program(distcc distcc)
  find_program(distccd distccd)
  find_program(unshare unshare)
  find_program(ccache ccache)
  get_filename_component(compiler_name "${COMPILER}" NAME)
  if(NOT distcc OR NOT distccd OR NOT unshare OR NOT ccache OR NOT gnu OR NOT elf OR NOT lang STREQUAL "C")
    skip("this row needs distcc, distccd, unshare, ccache and a C compiler of gcc's or clang's for ELF")
    return()
  endif()
  file(MAKE_DIRECTORY "${src}/web/css")
  file(WRITE "${src}/main.c" "#include <stdio.h>
#include \"data_txt.h\"
#include \"web.h\"
int main(void) {
    size_t i;
    hexarray_entry e;
    fwrite(data_txt, 1, data_txt_size, stdout);
    for (i = 0; web_entry(i, &e); ++i) {
        printf(\"|%s=\", e.name);
        fwrite(e.data, 1, e.size, stdout);
    }
    return 0;
}
")
  file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_wirings LANGUAGES C)
${imported}
add_executable(app main.c)
if(DEFINED LAUNCHER_BEFORE)
  set_target_properties(app PROPERTIES C_COMPILER_LAUNCHER \"\${LAUNCHER_BEFORE}\")
endif()
hexarray_embed_data(app data.txt)
hexarray_embed_collection(app web DIRECTORY web)
if(DEFINED LAUNCHER_AFTER)
  set_target_properties(app PROPERTIES C_COMPILER_LAUNCHER \"\${LAUNCHER_AFTER}\")
endif()
")
  # The files, in the table's order, of the same length or not.
  set(files data.txt web/a.txt web/css/b.css web/index.html)
  function(write_files version)
    set(want "")
    foreach(file IN LISTS files)
      # Of the helper's files, some are as long as these, which only their
      # names tell apart, and some longer.
      if(version STREQUAL "old" AND file MATCHES "^(data.txt|web/css/b.css)$")
        set(text "old bytes of ${file}")
      elseif(version STREQUAL "old")
        set(text "old bytes of ${file}, which the helper holds")
      else()
        set(text "new bytes of ${file}")
      endif()
      file(WRITE "${src}/${file}" "${text}")
      if(file MATCHES "^web/(.*)")
        string(APPEND want "|${CMAKE_MATCH_1}=")
      endif()
      string(APPEND want "${text}")
    endforeach()
    set(want "${want}" PARENT_SCOPE)
  endfunction()

  # The older checkout and its build, made here, then kept for the helper.
  write_files(old)
  must("${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" "-DCMAKE_C_COMPILER=${COMPILER}")
  must("${CMAKE_COMMAND}" --build "${bin}")
  string(MD5 port "${COMPILER}")
  string(SUBSTRING "${port}" 0 3 port)
  math(EXPR port "0x${port} % 2000 + 38320")
  start_distcc_helper(${port} "${src}" "${bin}")
  write_files(new)

  # ccache's own setting, for the wiring that names distcc there alone.
  file(WRITE "${WORK}/ccache.conf" "prefix_command = distcc\n")
  # "<what>|<configure's environment>|<the build's environment>|<settings>|<distcc seen>|<the build ends>",
  # with , between the words of one part.
  set(wirings
    "ccache alone|||-DCMAKE_C_COMPILER_LAUNCHER=${ccache}|no|well"
    "the launcher|||-DCMAKE_C_COMPILER_LAUNCHER=${distcc}|yes|well"
    "the target's launcher property|||-DLAUNCHER_BEFORE=${distcc}|yes|well"
    "the compiler's first argument|CC=${ccache} ${distcc} ${COMPILER}|||yes|well"
    "ccache's prefix in the environment|CCACHE_PREFIX=distcc|CCACHE_PREFIX=distcc|-DCMAKE_C_COMPILER_LAUNCHER=${ccache}|yes|well"
    "ccache's prefix in its configuration file|CCACHE_CONFIGPATH=${WORK}/ccache.conf|CCACHE_CONFIGPATH=${WORK}/ccache.conf|-DCMAKE_C_COMPILER_LAUNCHER=${ccache}|yes|well"
    "ccache's prefix in the build's environment alone||CCACHE_PREFIX=distcc,DISTCC_FALLBACK=1|-DCMAKE_C_COMPILER_LAUNCHER=${ccache}|no|well"
    "the same, where distcc compiles nothing here||CCACHE_PREFIX=distcc|-DCMAKE_C_COMPILER_LAUNCHER=${ccache}|no|failing")
  # hexarray looks at the launcher again at the end of the directory, by a
  # call that CMake defers from 3.19 on; before it, it sees the launcher as
  # it is at the call, so the units keep the assembler's way, which the
  # helper cannot build, and distcc here has no fallback: the build fails.
  set(after "the target's launcher property, set after the call|||-DLAUNCHER_AFTER=${distcc}|yes|well")
  if(CMAKE_VERSION VERSION_LESS 3.19)
    message("the target's launcher property, set after the call: CMake ${CMAKE_VERSION} defers no call "
            "(cmake_language(DEFER) is CMake 3.19's), so distcc goes unseen and the build must fail")
    string(REPLACE "|yes|well" "|no|failing" after "${after}")
  endif()
  list(INSERT wirings 3 "${after}")
  # Debian's masquerade directory: the compiler's own name, a link to distcc,
  # given as the compiler or first on PATH.
  if(EXISTS "/usr/lib/distcc/${compiler_name}")
    list(APPEND wirings
      "a masquerade link|||-DCMAKE_C_COMPILER=/usr/lib/distcc/${compiler_name}|yes|well"
      "the masquerade directory first on PATH|PATH=/usr/lib/distcc:$ENV{PATH},CC=${compiler_name}|||yes|well")
  else()
    message("a masquerade link: /usr/lib/distcc/${compiler_name} is not on this machine, so not tried")
  endif()
  set(said "C compiles go through distcc")
  set(unit_dirs "hexarray_")
  set(failed "")
  set(ENV{DISTCC_HOSTS} "127.0.0.1:${port}/4")
  # Here distcc compiles nothing the helper did not try first.
  set(ENV{DISTCC_FALLBACK} 0)
  set(ENV{DISTCC_DIR} "${WORK}/distcc")
  # A unit the helper failed must not keep distcc from it for the next
  # build: each build here is judged by what the helper did with it.
  set(ENV{DISTCC_BACKOFF_PERIOD} 0)
  file(MAKE_DIRECTORY "${WORK}/distcc")
  foreach(wiring IN LISTS wirings)
    string(REPLACE "|" ";" wiring "${wiring}")
    list(GET wiring 0 what)
    list(GET wiring 1 configure_environment)
    list(GET wiring 2 build_environment)
    list(GET wiring 3 setting)
    list(GET wiring 4 want_seen)
    list(GET wiring 5 want_end)
    string(REPLACE "," ";" configure_environment "${configure_environment}")
    string(REPLACE "," ";" build_environment "${build_environment}")
    file(REMOVE_RECURSE "${bin}")
    set(ENV{CCACHE_DIR} "${WORK}/ccache")
    file(REMOVE_RECURSE "${WORK}/ccache")
    set(clean "${CMAKE_COMMAND}" -E env --unset=CCACHE_PREFIX --unset=CCACHE_CONFIGPATH --unset=DISTCC_SKIP_LOCAL_RETRY)
    set(configure ${clean} ${configure_environment}
        "${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
    if(NOT configure_environment MATCHES "(^|;)CC=" AND NOT setting MATCHES "CMAKE_C_COMPILER=")
      list(APPEND configure "-DCMAKE_C_COMPILER=${COMPILER}")
    endif()
    if(setting)
      list(APPEND configure "${setting}")
    endif()
    run(${configure})
    if(NOT rc EQUAL 0)
      set(failed "${what}: the configure failed:\n${out}")
      break()
    endif()
    if(out MATCHES "${said}")
      set(seen yes)
    else()
      set(seen no)
    endif()
    if(NOT seen STREQUAL want_seen)
      set(failed "${what}: want distcc seen: ${want_seen}; the configure said:\n${out}")
      break()
    endif()
    file(STRINGS "${log}" ok_before REGEX "COMPILE_OK")
    file(STRINGS "${log}" failed_before REGEX "COMPILE_ERROR")
    run(${clean} ${build_environment} "${CMAKE_COMMAND}" --build "${bin}")
    set(build_rc ${rc})
    set(build_out "${out}")
    file(STRINGS "${log}" after REGEX "COMPILE_OK")
    file(STRINGS "${log}" after_failed REGEX "COMPILE_ERROR")
    list(LENGTH ok_before n_ok_before)
    list(LENGTH failed_before n_failed_before)
    list(LENGTH after n_ok)
    list(LENGTH after_failed n_failed)
    math(EXPR n_ok "${n_ok} - ${n_ok_before}")
    math(EXPR n_failed "${n_failed} - ${n_failed_before}")
    set(where "${n_ok} units compiled on the helper, ${n_failed} failed there")
    unit_paths(paths)
    # The table's own unit holds no file.
    list(FILTER paths EXCLUDE REGEX "^web\\.c=")
    string(REGEX MATCHALL "=[a-z]+" ways "${paths}")
    list(REMOVE_DUPLICATES ways)
    string(REPLACE "=" "" ways "${ways}")
    string(REPLACE ";" "+" ways "${ways}")
    if(build_rc EQUAL 0)
      run("${bin}/app")
      if(NOT out STREQUAL want)
        set(failed "${what}: the build ended well with other bytes than the files':\n${out}\nwant\n${want}")
        break()
      endif()
      set(ended "ended well, the files' bytes")
    else()
      set(ended "failed")
      if(NOT build_out MATCHES "read other than the [0-9]+ bytes hashed")
        set(failed "${what}: the build failed, and not on a missing copy of the bytes:\n${build_out}")
        break()
      endif()
    endif()
    if((want_end STREQUAL "well" AND NOT build_rc EQUAL 0) OR (want_end STREQUAL "failing" AND build_rc EQUAL 0))
      set(failed "${what}: want the build ${want_end}; it ${ended}:\n${build_out}")
      break()
    endif()
    message("${what}: distcc seen: ${seen}; the units took ${ways}; ${where}; the build ${ended}")
  endforeach()

  # ccache in depend mode keeps what distcc made, and a later build here
  # takes it from the cache: a unit the helper could not build was built
  # here again, so the cache holds these bytes.
  if(NOT failed)
    set(ENV{CCACHE_DIR} "${WORK}/ccache-depend")
    set(ENV{CCACHE_DEPEND} 1)
    foreach(step "through distcc|CCACHE_PREFIX=distcc;DISTCC_FALLBACK=1" "here|CCACHE_NODISABLE=1")
      string(REPLACE "|" ";" step "${step}")
      list(GET step 0 how)
      list(SUBLIST step 1 -1 environment)
      file(REMOVE_RECURSE "${bin}")
      run("${CMAKE_COMMAND}" -E env --unset=CCACHE_PREFIX "${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}"
          "-DCMAKE_C_COMPILER=${COMPILER}" "-DCMAKE_C_COMPILER_LAUNCHER=${ccache}")
      run("${CMAKE_COMMAND}" -E env --unset=CCACHE_PREFIX ${environment} "${CMAKE_COMMAND}" --build "${bin}")
      if(rc EQUAL 0)
        run("${bin}/app")
      endif()
      if(NOT out STREQUAL want)
        set(failed "ccache in depend mode, built ${how}: the program holds\n${out}\nwant\n${want}")
        break()
      endif()
    endforeach()
    execute_process(COMMAND "${ccache}" --show-stats OUTPUT_VARIABLE stats)
    string(REGEX MATCH "[Hh]its:? +[0-9]+" hits "${stats}")
    string(REGEX REPLACE " +" " " hits "${hits}")
    unset(ENV{CCACHE_DEPEND})
    if(NOT failed)
      message("ccache in depend mode, through distcc and then here: the files' bytes each time (${hits})")
    endif()
  endif()
  execute_process(COMMAND kill -TERM -- -${helper} ERROR_QUIET)
  file(REMOVE_RECURSE "${helper_dir}")
  if(failed)
    message(FATAL_ERROR "${failed}")
  endif()

elseif(ROW MATCHES "^(linters|reproducible)$")
  # A project of files of both kinds, whose own code is clean, built with
  # the units on each way they take here.
  file(MAKE_DIRECTORY "${src}/assets" "${src}/web/css")
  file(WRITE "${src}/assets/greeting.txt" "hello")
  random_file("${src}/assets/logo.png" 300)
  file(WRITE "${src}/web/index.html" "<p>hi</p>")
  string(REPEAT "p { color: red; }\n" 20 css)
  file(WRITE "${src}/web/css/site.css" "${css}")
  file(WRITE "${src}/web/empty.txt" "")
  file(WRITE "${src}/main.c" "#include <stdio.h>

#include \"greeting_txt.h\"
#include \"logo_png.h\"
#include \"web.h\"

int main(void) {
    const char index_name[] = \"index.html\";
    hexarray_entry index_entry;
    if (web_find(index_name, sizeof index_name - 1, &index_entry) == 0) {
        return 1;
    }
    (void)printf(\"%u %u %u %u\\\\n\", (unsigned)greeting_txt_size, (unsigned)logo_png_size,
                 (unsigned)index_entry.size, (unsigned)web_count);
    return 0;
}
")
  set(project "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_${ROW} LANGUAGES C)
${imported}
add_executable(app main.c)
hexarray_embed_data(app assets/greeting.txt assets/logo.png)
hexarray_embed_collection(app web DIRECTORY web COMPRESS gzip)
")
  file(WRITE "${src}/CMakeLists.txt" "${project}")
  unit_ways(paths)
  set(ENV{ASAN_OPTIONS} detect_leaks=0)

  if(ROW STREQUAL "linters")
    # cppcheck and clang-tidy, as the build's linters, with warnings as
    # errors: misc-include-cleaner, where clang-tidy has it, sees the user's
    # code take hexarray_entry from the collection's header, and no unit
    # trips a check.
    if(NOT gnu OR NOT lang STREQUAL "C")
      skip("this row needs a C compiler of gcc's or clang's")
      return()
    endif()
    set(linters "")
    find_program(cppcheck cppcheck)
    if(cppcheck)
      list(APPEND linters "cppcheck|-DCMAKE_C_CPPCHECK=${cppcheck}\;--enable=warning,style,performance,portability\;--error-exitcode=1\;--quiet")
    else()
      message("cppcheck is not on this machine, so not tried")
    endif()
    foreach(tidy clang-tidy-14 clang-tidy-19 clang-tidy)
      # A variable of each name's own: find_program() keeps what it found
      # in the cache, which a script has too, and looks no further.
      find_program(tidy_path_${tidy} ${tidy})
      if(tidy_path_${tidy})
        list(APPEND linters "${tidy}|-DCMAKE_C_CLANG_TIDY=${tidy_path_${tidy}}\;--checks=-*,misc-*,clang-analyzer-*,bugprone-*,cert-*,performance-*,portability-*\;--warnings-as-errors=*")
      endif()
    endforeach()
    if(NOT linters)
      skip("this row needs cppcheck or clang-tidy")
      return()
    endif()
    foreach(linter_row IN LISTS linters)
      string(REPLACE "|" ";" linter_row "${linter_row}")
      list(GET linter_row 0 linter)
      list(GET linter_row 1 setting)
      foreach(path_row IN LISTS paths)
        string(REPLACE "|" ";" path_row "${path_row}")
        list(POP_FRONT path_row path)
        set(bin "${WORK}/build-${linter}-${path}")
        run("${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${GENERATOR}" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
          "-DCMAKE_C_COMPILER=${COMPILER}" "${setting}"
            ${path_row})
        if(NOT rc EQUAL 0)
          message(FATAL_ERROR "${linter}, ${path} way: the configure failed:\n${out}")
        endif()
        run("${CMAKE_COMMAND}" --build "${bin}")
        if(NOT rc EQUAL 0 OR out MATCHES "(error|warning|style|portability|performance): ")
          message(FATAL_ERROR "${linter}, ${path} way: the build failed or the linter found fault:\n${out}")
        endif()
        expect_paths(${path})
        message("${linter}, ${path} way: no finding")
      endforeach()
    endforeach()

  else()
    # The same project in two places, with every path of the two mapped away
    # and macros in the debug information, gives the same program; on the
    # assembler's way and the text. #embed's is taken only under
    # AddressSanitizer, which keeps each source's own path in the program.
    if(NOT gnu OR NOT elf)
      skip("this row needs gcc or clang for ELF")
      return()
    endif()
    foreach(path_row IN LISTS paths)
      string(REPLACE "|" ";" path_row "${path_row}")
      list(POP_FRONT path_row path)
      if(path STREQUAL "embed")
        continue()
      endif()
      set(programs "")
      foreach(place one two)
        set(place_src "${WORK}/${place}-${path}/src")
        set(place_bin "${WORK}/${place}-${path}/build")
        file(COPY "${src}/" DESTINATION "${place_src}")
        set(flags "-g3 -ffile-prefix-map=${place_src}=. -ffile-prefix-map=${place_bin}=.")
        must("${CMAKE_COMMAND}" -S "${place_src}" -B "${place_bin}" -G "${GENERATOR}" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
           "-DCMAKE_C_COMPILER=${COMPILER}"
             "-DCMAKE_C_FLAGS=${flags}" ${path_row})
        must("${CMAKE_COMMAND}" --build "${place_bin}")
        list(APPEND programs "${place_bin}/app")
        set(bin "${place_bin}")
        expect_paths(${path})
      endforeach()
      execute_process(COMMAND cmp ${programs} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
      if(NOT rc EQUAL 0)
        find_program(readelf readelf)
        list(GET programs 0 first)
        execute_process(COMMAND sh -c "'${readelf}' --debug-dump=macro,info '${first}' | grep -n '/one-' | head -5"
                        OUTPUT_VARIABLE where)
        message(FATAL_ERROR "${path} way: the programs built in two places differ: ${out}\n${where}")
      endif()
      message("${path} way: the programs built in two places with -g3 are the same")
    endforeach()
  endif()

elseif(ROW STREQUAL "distributed")
  # What hexarray-embed distributed, which CMake, Meson and Make all ask,
  # says of a compile's words: distcc or icecc where they, a link to one,
  # or ccache's prefix name one, and nothing else; then Make's and Meson's
  # examples, whose units go to the text where it says so.
  find_program(distcc distcc)
  find_program(ccache ccache)
  if(NOT distcc OR NOT ccache)
    skip("this row needs distcc and ccache")
    return()
  endif()
  file(MAKE_DIRECTORY "${WORK}/links" "${WORK}/masquerade")
  file(CREATE_LINK "${distcc}" "${WORK}/masquerade/cc" SYMBOLIC)
  file(CREATE_LINK "${WORK}/masquerade/cc" "${WORK}/links/my cc" SYMBOLIC)
  file(CREATE_LINK "${ccache}" "${WORK}/links/cc" SYMBOLIC)
  file(WRITE "${WORK}/prefix.conf" "prefix_command = icecc\n")
  file(WRITE "${WORK}/icecc" "#!/bin/sh\nexec \"$@\"\n")
  chmod(700 "${WORK}/icecc")
  # "<what>|<environment>|<words>|<said>", with , between words.
  set(cases
    "a compiler alone||${COMPILER}|"
    "ccache alone||ccache,${COMPILER}|"
    "distcc as the launcher||distcc,${COMPILER}|distcc"
    "distcc by its path||${distcc},${COMPILER}|distcc"
    "a masquerade link||${WORK}/masquerade/cc|distcc"
    "a link to the link, with a blank in its name||${WORK}/links/my cc|distcc"
    "the masquerade folder first on PATH|PATH=${WORK}/masquerade:$ENV{PATH}|cc|distcc"
    "ccache's prefix in the environment|CCACHE_PREFIX=distcc|ccache,${COMPILER}|distcc"
    "ccache's prefix in its configuration|CCACHE_CONFIGPATH=${WORK}/prefix.conf,PATH=${WORK}:$ENV{PATH}|ccache,${COMPILER}|icecc"
    "ccache as the compiler's link, with a prefix|CCACHE_PREFIX=distcc|${WORK}/links/cc|distcc"
    "a compiler named like none of them||${WORK}/links/my cc.d,distcc-wrapper|"
    "no word at all|||")
  foreach(case IN LISTS cases)
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 what)
    list(GET case 1 environment)
    list(GET case 2 words)
    list(GET case 3 want)
    string(REPLACE "," ";" environment "${environment}")
    string(REPLACE "," ";" words "${words}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=CCACHE_PREFIX --unset=CCACHE_CONFIGPATH ${environment}
                            "${HEXARRAY_EMBED}" distributed -- ${words}
                    OUTPUT_VARIABLE said OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT said STREQUAL want)
      message(FATAL_ERROR "${what}: want '${want}', hexarray-embed distributed said '${said}' (exit status ${rc})")
    endif()
    message("${what}: '${said}'")
  endforeach()

  # Make's example, as a user runs it with distcc's link as CC.
  find_program(make make)
  if(make)
    file(COPY "${SOURCE_DIR}/examples/make/" DESTINATION "${WORK}/make")
    foreach(case "${COMPILER}|1" "${WORK}/masquerade/cc|0")
      string(REPLACE "|" ";" case "${case}")
      list(GET case 0 cc)
      list(GET case 1 want)
      file(REMOVE_RECURSE "${WORK}/make/embed")
      execute_process(COMMAND "${make}" -s -C "${WORK}/make" --eval "print-fast: ; @echo \$(HEXARRAY_FAST)" print-fast
                              "CC=${cc}" "HEXARRAY_SHARE=${SOURCE_DIR}/embed" "HEXARRAY=${HEXARRAY}"
                      OUTPUT_VARIABLE said OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(NOT said STREQUAL want)
        message(FATAL_ERROR "Make's example with CC=${cc}: want HEXARRAY_FAST ${want}, it has '${said}'")
      endif()
      message("Make's example with CC=${cc}: HEXARRAY_FAST ${said}")
    endforeach()
  endif()
else()
  message(FATAL_ERROR "unknown ROW '${ROW}'")
endif()
