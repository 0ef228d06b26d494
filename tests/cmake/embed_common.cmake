# What the embed test scripts share: a scratch project under WORK, a way to
# run a command and keep its output, the tool as the package imports it,
# what a compiler can do, and which way the units of a build took. Expects
# WORK, HEXARRAY, HEXARRAY_EMBED and SOURCE_DIR from the command line.

file(REMOVE_RECURSE "${WORK}")
set(src "${WORK}/src")
set(bin "${WORK}/build")
# Where the generated units are: the ones unit_paths() and unit_text() look at.
set(unit_dirs "/hexarray_embed_data/")

# Runs a command; sets rc and out (standard output, then standard error).
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(rc "${rc}" PARENT_SCOPE)
  set(out "${out}${err}" PARENT_SCOPE)
endfunction()

# Looks for `text` in the output, with CMake's line wrapping undone.
function(expect_in text)
  string(REGEX REPLACE "[ \n]+" " " flat "${out}")
  string(FIND "${flat}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "expected \"${text}\" in:\n${out}")
  endif()
endfunction()

# How the tool comes in when it is not built in the same tree: as the
# package's imported targets do.
set(imported "add_executable(hexarray::hexarray IMPORTED)
set_target_properties(hexarray::hexarray PROPERTIES IMPORTED_LOCATION \"${HEXARRAY}\")
add_executable(hexarray::embed IMPORTED)
set_target_properties(hexarray::embed PROPERTIES IMPORTED_LOCATION \"${HEXARRAY_EMBED}\")
include(\"${SOURCE_DIR}/cmake/hexarrayEmbed.cmake\")")

function(must)
  run(${ARGN})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# Sets the mode of `path` to the octal `mode`, as file(CHMOD) does from
# CMake 3.19 on.
function(chmod mode path)
  execute_process(COMMAND chmod "${mode}" "${path}" RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "could not chmod ${mode} ${path}: ${err}")
  endif()
endfunction()

function(skip why)
  message("skipped: ${why}")
  # CTest sees the word; the script ends here without an error.
  set(skipped TRUE PARENT_SCOPE)
endfunction()

# Random bytes, so that no fixed pattern can hide a fault.
function(random_file path size)
  execute_process(COMMAND head -c ${size} /dev/urandom OUTPUT_FILE "${path}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "could not write ${path}")
  endif()
endfunction()

# What the compiler is, found by asking it: lang (C or CXX), family (gcc,
# clang, tcc or other), gnu (gcc or clang), elf, clang_major, and has_embed, whether its #embed
# reads a file of bytes of 0x80 and more into an unsigned char array.
macro(compiler_facts compiler)
  if(NOT EXISTS "${compiler}")
    message(FATAL_ERROR "skipped: this row needs ${compiler}, which is not installed")
  endif()
  get_filename_component(compiler_name "${compiler}" NAME)
  if(compiler_name MATCHES "\\+\\+")
    set(lang CXX)
    set(x c++)
  else()
    set(lang C)
    set(x c)
  endif()
  execute_process(COMMAND "${compiler}" -dM -E -x ${x} /dev/null OUTPUT_VARIABLE macros ERROR_QUIET)
  set(family other)
  if(macros MATCHES "#define __TINYC__ ")
    set(family tcc)
  elseif(macros MATCHES "#define __clang__ ")
    set(family clang)
  elseif(macros MATCHES "#define __GNUC__ ")
    set(family gcc)
  endif()
  set(gnu FALSE)
  if(family MATCHES "gcc|clang")
    set(gnu TRUE)
  endif()
  set(elf FALSE)
  if(macros MATCHES "#define __ELF__ ")
    set(elf TRUE)
  endif()
  set(clang_major 0)
  if(macros MATCHES "#define __clang_major__ ([0-9]+)")
    set(clang_major ${CMAKE_MATCH_1})
  endif()
  set(has_embed FALSE)
  if(family MATCHES "gcc|clang")
    # Every byte value but 0, a high one first, and enough of them: clang++ 19
    # takes a short #embed of high bytes, and refuses a long one that starts
    # with one. (Not 0xff 0xfe, which clang takes for a byte order mark.)
    file(MAKE_DIRECTORY "${WORK}/facts")
    string(ASCII 255 bytes)
    foreach(byte RANGE 1 254)
      string(ASCII ${byte} c)
      string(APPEND bytes "${c}")
    endforeach()
    string(REPEAT "${bytes}" 16 bytes)
    file(WRITE "${WORK}/facts/bytes.bin" "${bytes}")
    file(WRITE "${WORK}/facts/embed.${x}" "const unsigned char a[] = {\n#embed \"${WORK}/facts/bytes.bin\"\n};\n")
    execute_process(COMMAND "${compiler}" -c "${WORK}/facts/embed.${x}" -o "${WORK}/facts/embed.o"
                    RESULT_VARIABLE embed_rc OUTPUT_QUIET ERROR_QUIET)
    if(embed_rc EQUAL 0)
      set(has_embed TRUE)
    endif()
  endif()
  if(lang STREQUAL "C")
    set(main main.c)
  else()
    set(main main.cpp)
  endif()
endmacro()

# Whether `compiler` compiles and links a small C or C++ program with the
# flags ARGN: a sanitizer's run-time library, an LTO linker plugin or a
# cross compiler's C library may be missing where the compiler itself is
# installed. Sets <out_why> to what the compiler said failed, empty where the
# program links (to ${WORK}/facts/links).
function(links_with out_why compiler)
  get_filename_component(name "${compiler}" NAME)
  set(x c)
  if(name MATCHES "\\+\\+")
    set(x c++)
  endif()
  file(MAKE_DIRECTORY "${WORK}/facts")
  file(WRITE "${WORK}/facts/links.${x}" "#include <stdio.h>\nint main(void) { return fflush(stdout); }\n")
  execute_process(COMMAND "${compiler}" ${ARGN} "${WORK}/facts/links.${x}" -o "${WORK}/facts/links"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(why "")
  if(NOT rc EQUAL 0)
    # The line that names what is missing, rather than the driver's summary.
    string(REGEX MATCH "[^\n]*(cannot find|No such file|not found|cannot open|error)[^\n]*" why "${output}")
    if(NOT why)
      set(why "${name} exited with ${rc}")
    endif()
  endif()
  set(${out_why} "${why}" PARENT_SCOPE)
endfunction()

# The entries of ${bin}/compile_commands.json: sets n_commands and, for
# each entry i from 0, command_file_<i>, command_text_<i> and
# command_dir_<i>. CMake 3.18 has no string(JSON); this reads the flat
# objects of strings that CMake writes there, and undoes its escapes.
function(read_compile_commands)
  file(READ "${bin}/compile_commands.json" json)
  # No ; and no square bracket, which keeps a ; from dividing, may reach a
  # list below: control characters no path here holds stand in for them.
  string(ASCII 28 semicolon)
  string(ASCII 29 open)
  string(ASCII 30 close)
  string(ASCII 31 backslash)
  string(REPLACE ";" "${semicolon}" json "${json}")
  string(REPLACE "[" "${open}" json "${json}")
  string(REPLACE "]" "${close}" json "${json}")
  set(string_re "\"([^\"\\\\]|\\\\.)*\"")
  string(REGEX MATCHALL "{([^\"}]|${string_re})*}" objects "${json}")
  set(i 0)
  foreach(object IN LISTS objects)
    foreach(key file command directory)
      if(NOT object MATCHES "\"${key}\"[ \n]*:[ \n]*\"(([^\"\\\\]|\\\\.)*)\"")
        message(FATAL_ERROR "no \"${key}\" in entry ${i} of ${bin}/compile_commands.json:\n${object}")
      endif()
      set(value "${CMAKE_MATCH_1}")
      string(REPLACE "\\\\" "${backslash}" value "${value}")
      string(REPLACE "\\\"" "\"" value "${value}")
      string(REPLACE "\\/" "/" value "${value}")
      string(REPLACE "\\n" "\n" value "${value}")
      string(REPLACE "\\t" "\t" value "${value}")
      if(value MATCHES "\\\\")
        message(FATAL_ERROR "an escape this reader does not know in ${bin}/compile_commands.json: ${value}")
      endif()
      string(REPLACE "${backslash}" "\\" value "${value}")
      string(REPLACE "${semicolon}" ";" value "${value}")
      string(REPLACE "${open}" "[" value "${value}")
      string(REPLACE "${close}" "]" value "${value}")
      if(key STREQUAL "command")
        set(key text)
      elseif(key STREQUAL "directory")
        set(key dir)
      endif()
      set(command_${key}_${i} "${value}" PARENT_SCOPE)
    endforeach()
    math(EXPR i "${i} + 1")
  endforeach()
  if(i EQUAL 0)
    message(FATAL_ERROR "no entry in ${bin}/compile_commands.json")
  endif()
  set(n_commands ${i} PARENT_SCOPE)
endfunction()

# What the preprocessor leaves of the source of entry `i` of the build's
# compile commands, as read_compile_commands() sets them, run with that
# entry's own command.
function(preprocess i out_text)
  set(file "${command_file_${i}}")
  set(command "${command_text_${i}}")
  string(REGEX REPLACE " -o [^ ]+" "" command "${command}")
  string(REGEX REPLACE " -c( |$)" " -E " command "${command}")
  execute_process(COMMAND sh -c "${command}" WORKING_DIRECTORY "${command_dir_${i}}" RESULT_VARIABLE rc
                  OUTPUT_VARIABLE text ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "could not preprocess ${file}: ${command}\n${err}")
  endif()
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

# What the preprocessor leaves of the unit `name` (one_bin.c) in `bin`.
function(unit_text name out_text)
  read_compile_commands()
  math(EXPR last "${n_commands} - 1")
  foreach(i RANGE ${last})
    set(file "${command_file_${i}}")
    get_filename_component(found "${file}" NAME)
    if(file MATCHES "${unit_dirs}" AND found STREQUAL name)
      preprocess(${i} text)
      set(${out_text} "${text}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "no unit ${name} in ${bin}/compile_commands.json")
endfunction()

# Which path each unit of the build in `bin` took, by preprocessing it with
# its own command: the assembler's include names .incbin, the text is an
# included file of hexarray_embed/, and #embed leaves neither. Sets
# <out_paths> to a list of <unit name>=<asm|embed|text>.
function(unit_paths out_paths)
  read_compile_commands()
  math(EXPR last "${n_commands} - 1")
  set(paths "")
  foreach(i RANGE ${last})
    set(file "${command_file_${i}}")
    if(NOT file MATCHES "${unit_dirs}")
      continue()
    endif()
    preprocess(${i} text)
    get_filename_component(name "${file}" NAME)
    if(text MATCHES "\\.incbin")
      list(APPEND paths "${name}=asm")
    elseif(text MATCHES "\n#(line)? [0-9]+ \"[^\"\n]*\\.inc\"")
      list(APPEND paths "${name}=text")
    else()
      list(APPEND paths "${name}=embed")
    endif()
  endforeach()
  if(NOT paths)
    message(FATAL_ERROR "no unit matching ${unit_dirs} in ${bin}/compile_commands.json")
  endif()
  set(${out_paths} "${paths}" PARENT_SCOPE)
endfunction()

# Every unit took `want`.
function(expect_paths want)
  unit_paths(paths)
  foreach(entry IN LISTS paths)
    if(NOT entry MATCHES "=${want}$")
      message(FATAL_ERROR "want every unit on the ${want} path, they took: ${paths}")
    endif()
  endforeach()
  message("every unit took the ${want} path: ${paths}")
endfunction()

# Sets <out> to the files of the build tree that match `regex` and were
# written since the last call with the same `name` (all of them at the
# first): the steps run in every build and write only what changed, so
# what they wrote shows in the files, not in the build's output.
function(written name regex out)
  file(GLOB_RECURSE files LIST_DIRECTORIES false "${bin}/*")
  get_property(before GLOBAL PROPERTY "written_${name}")
  set(now "")
  set(changed "")
  foreach(file IN LISTS files)
    if(file MATCHES "${regex}")
      # CMake 3.18 has no %f: within one second a file written again is
      # told by its bytes.
      file(TIMESTAMP "${file}" stamp "%s%f")
      file(SHA1 "${file}" sum)
      string(APPEND stamp "-${sum}")
      list(APPEND now "${file}@${stamp}")
      if(NOT "${file}@${stamp}" IN_LIST before)
        list(APPEND changed "${file}")
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY "written_${name}" "${now}")
  set(${out} "${changed}" PARENT_SCOPE)
endfunction()

# Counts the asset units a build compiled, the texts it wrote and the asset
# headers it wrote.
function(count_rebuilds)
  string(REGEX MATCHALL "Building (C|CXX) object [^\n]*hexarray_embed_data[^\n]*" units "${out}")
  written(texts "/hexarray_embed/[0-9a-f]+/[^/]*[.]inc$" texts)
  written(assets "/hexarray_embed/[0-9a-f]+/asset[.]h$" hashed)
  list(LENGTH units n_units)
  list(LENGTH texts n_texts)
  list(LENGTH hashed n_hashed)
  set(units "${units}" PARENT_SCOPE)
  set(n_units ${n_units} PARENT_SCOPE)
  set(n_texts ${n_texts} PARENT_SCOPE)
  set(n_hashed ${n_hashed} PARENT_SCOPE)
endfunction()


# Writes src/CMakeLists.txt, a project in `lang` of one program, app, built
# from main.c, in which a configure with -DCALL=<i> makes the i-th call of
# the list `calls_var` names, so that each call reconfigures one build.
function(write_call_project lang calls_var)
  set(top "cmake_minimum_required(VERSION 3.18...4.2)
project(embed_calls LANGUAGES ${lang})
${imported}
add_executable(app main.c)
")
  set(index 0)
  foreach(call IN LISTS ${calls_var})
    string(APPEND top "if(CALL EQUAL ${index})\n  ${call}\nendif()\n")
    math(EXPR index "${index} + 1")
  endforeach()
  file(WRITE "${src}/CMakeLists.txt" "${top}")
endfunction()

# Runs `configure` (the caller's) with -DCALL=<i> for each "<call>|<message>"
# of the list `rows_var`, from i = 0, and expects each refused with its
# message.
function(expect_refused rows_var)
  set(index 0)
  foreach(row IN LISTS ${rows_var})
    string(REPLACE "|" ";" row "${row}")
    list(GET row 0 call)
    list(GET row 1 message)
    run(${configure} -DCALL=${index})
    if(rc EQUAL 0)
      message(FATAL_ERROR "configure accepted ${call}")
    endif()
    expect_in("${message}")
    math(EXPR index "${index} + 1")
  endforeach()
endfunction()

# The toolchain of a cross compiler <triplet>-gcc, with qemu-user for its
# program; sets run_with, or skips.
function(cross_toolchain compiler)
  get_filename_component(compiler_name "${compiler}" NAME)
  string(REGEX MATCH "^(([a-z0-9_]+)-linux-gnu[a-z0-9]*)-" triplet "${compiler_name}")
  set(triplet "${CMAKE_MATCH_1}")
  set(arch "${CMAKE_MATCH_2}")
  if(arch MATCHES "^i[3-6]86$")
    set(arch i386)
  endif()
  find_program(qemu "qemu-${arch}")
  if(NOT qemu OR NOT IS_DIRECTORY "/usr/${triplet}")
    skip("this row needs qemu-${arch} and /usr/${triplet} to run what ${compiler_name} builds")
    set(skipped TRUE PARENT_SCOPE)
    return()
  endif()
  # Debian's cross compilers only recommend their C library, without which
  # CMake's check of the compiler fails before the row starts.
  links_with(no_libc "${compiler}")
  if(no_libc)
    # The package's architecture is Debian's name, where dpkg-dev is here to
    # give it, else the usual one for the triplet.
    execute_process(COMMAND dpkg-architecture -t "${triplet}" -qDEB_HOST_ARCH OUTPUT_VARIABLE deb_arch
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT deb_arch)
      set(deb_arch "${arch}")
      foreach(name "^aarch64-=arm64" "^x86_64-linux-gnux32$=x32" "^x86_64-=amd64" "^arm-.*hf$=armhf" "^arm-=armel"
                   "^powerpc64le-=ppc64el")
        string(REPLACE "=" ";" name "${name}")
        list(GET name 0 pattern)
        if(triplet MATCHES "${pattern}")
          list(GET name 1 deb_arch)
          break()
        endif()
      endforeach()
    endif()
    skip("this row needs ${triplet}'s C library (libc6-dev-${deb_arch}-cross) for ${compiler_name} to link a program: ${no_libc}")
    set(skipped TRUE PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND "${qemu}" -L "/usr/${triplet}" "${WORK}/facts/links" RESULT_VARIABLE run_rc
                  OUTPUT_QUIET ERROR_VARIABLE run_err)
  if(NOT run_rc EQUAL 0)
    string(STRIP "${run_err}" run_err)
    skip("this row needs qemu-${arch} to run what ${compiler_name} links, which failed (${run_rc}): ${run_err}")
    set(skipped TRUE PARENT_SCOPE)
    return()
  endif()
  file(WRITE "${WORK}/toolchain.cmake" "set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${arch})
set(CMAKE_${lang}_COMPILER \"${compiler}\")
set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
")
  set(run_with "${qemu}" -L "/usr/${triplet}" PARENT_SCOPE)
  set(triplet "${triplet}" PARENT_SCOPE)
  set(toolchain "-DCMAKE_TOOLCHAIN_FILE=${WORK}/toolchain.cmake" PARENT_SCOPE)
endfunction()

# The table CMake wrote for collection `name` in `cmake_dir` (NAME.c, with
# its mark line), the table's data on the assembler's way
# (NAME_table.<sha256>) and NAME.h, against what Meson or Make wrote in
# `other_dir` (NAME_table.c, its data, NAME.h), byte for byte by cmp: one
# tree and the same options, with the same number of units, give one table
# wherever its build folder is, so none of them may hold that folder's path.
function(expect_same_table how name cmake_dir other_dir)
  # The table's data is named by its SHA-256: one name in both folders, or
  # none in either.
  string(REPEAT "[0-9a-f]" 64 sha256)
  set(data "")
  foreach(dir IN ITEMS "${cmake_dir}" "${other_dir}")
    file(GLOB found RELATIVE "${dir}" "${dir}/${name}_table.*")
    list(FILTER found INCLUDE REGEX "^${name}_table[.]${sha256}$")
    list(APPEND data "[${found}]")
  endforeach()
  set(pairs "${name}.c|${name}_table.c" "${name}.h|${name}.h")
  list(GET data 0 mine)
  list(GET data 1 theirs)
  if(mine STREQUAL theirs AND NOT mine MATCHES ";|^\\[\\]$")
    string(REGEX REPLACE "^\\[(.*)\\]$" "\\1" data "${mine}")
    list(APPEND pairs "${data}|${data}")
  endif()
  foreach(pair IN LISTS pairs)
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 a)
    list(GET pair 1 b)
    execute_process(COMMAND cmp "${cmake_dir}/${a}" "${other_dir}/${b}" RESULT_VARIABLE rc
                    OUTPUT_VARIABLE why ERROR_VARIABLE why)
    if(NOT rc EQUAL 0)
      execute_process(COMMAND diff "${cmake_dir}/${a}" "${other_dir}/${b}" OUTPUT_VARIABLE why ERROR_VARIABLE why)
      string(SUBSTRING "${why}" 0 3000 why)
      message(FATAL_ERROR "${how}: ${other_dir}/${b} is not CMake's ${cmake_dir}/${a}:\n${why}")
    endif()
  endforeach()
  if(NOT mine STREQUAL theirs OR mine MATCHES ";")
    message(FATAL_ERROR "${how}: the table's data of ${name} is ${mine} in ${cmake_dir} and ${theirs} in ${other_dir}, "
                        "not one file of one name")
  endif()
  # Neither text may hold a path of the build, which cmp between two
  # folders would show only as a difference.
  foreach(text_file IN ITEMS "${name}.c" "${name}.h")
    file(READ "${cmake_dir}/${text_file}" text)
    string(FIND "${text}" "${WORK}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${how}: ${cmake_dir}/${text_file} holds the build folder's path ${WORK}")
    endif()
  endforeach()
  message("${how}: ${name}'s table (CMake's ${name}.c), header and table's data ${mine} are CMake's, "
          "byte for byte by cmp")
endfunction()
