# The hexarray package's CMake functions: hexarray_embed_data(), a header and
# a unit of its own for each file, and hexarray_embed(), the element list for
# an initializer of one's own. Both run hexarray at build time.

# The package's functions run under the policies of the CMake versions it
# is proved with, whatever the calling project asks for: a function keeps
# the policies in force where it is defined.
cmake_policy(PUSH)
cmake_policy(VERSION 3.18...4.2)

# hexarray-embed, the program that does every step of the embedding, at
# configure time (the asm probe, the units, a collection's plan) and at build
# time: hexarray::embed. An installed package's config defines it; a ready
# one can be named with HEXARRAY_EMBED_EXECUTABLE; from hexarray's source
# tree it is built for the build machine when a function first needs it.
set(HEXARRAY_EMBED_EXECUTABLE "" CACHE FILEPATH
  "A hexarray-embed that runs on the build machine, for the embedding functions (empty: build one from the source)")
if(NOT TARGET hexarray::embed)
  if(HEXARRAY_EMBED_EXECUTABLE)
    if(NOT EXISTS "${HEXARRAY_EMBED_EXECUTABLE}" OR IS_DIRECTORY "${HEXARRAY_EMBED_EXECUTABLE}")
      message(FATAL_ERROR "HEXARRAY_EMBED_EXECUTABLE is '${HEXARRAY_EMBED_EXECUTABLE}', which is not a program")
    endif()
    add_executable(hexarray::embed IMPORTED GLOBAL)
    set_target_properties(hexarray::embed PROPERTIES IMPORTED_LOCATION "${HEXARRAY_EMBED_EXECUTABLE}")
  elseif(EXISTS "${CMAKE_CURRENT_LIST_DIR}/../src/embed/main.cpp")
    # Once per build tree, at its top, whichever directory adds hexarray.
    get_filename_component(_hexarray_source "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
    set(_hexarray_dir "${CMAKE_BINARY_DIR}/_hexarray_embed_build")
    add_executable(hexarray::embed IMPORTED GLOBAL)
    set_target_properties(hexarray::embed PROPERTIES
      IMPORTED_LOCATION "${_hexarray_dir}/hexarray-embed${CMAKE_HOST_EXECUTABLE_SUFFIX}"
      HEXARRAY_EMBED_SOURCE "${_hexarray_source}" HEXARRAY_EMBED_BUILD "${_hexarray_dir}")
    unset(_hexarray_source)
    unset(_hexarray_dir)
  endif()
endif()

# Sets <out> to the path of hexarray-embed, for a call at configure time;
# builds it first where it comes from the source tree and this configure has
# not built it yet. `me` names the calling function in a message.
function(_hexarray_embed_program me out)
  if(NOT TARGET hexarray::embed)
    message(FATAL_ERROR "${me}: the hexarray::embed target is missing; "
                        "use find_package(hexarray CONFIG REQUIRED) or add hexarray's source directory")
  endif()
  get_target_property(location hexarray::embed IMPORTED_LOCATION)
  if(NOT location)
    # An exported target names its file for each configuration it was built in.
    get_target_property(configurations hexarray::embed IMPORTED_CONFIGURATIONS)
    list(GET configurations 0 configuration)
    get_target_property(location hexarray::embed IMPORTED_LOCATION_${configuration})
  endif()
  get_target_property(build hexarray::embed HEXARRAY_EMBED_BUILD)
  get_property(built GLOBAL PROPERTY HEXARRAY_EMBED_BUILT)
  if(build AND NOT built)
    _hexarray_build_embed_program("${me}")
    set_property(GLOBAL PROPERTY HEXARRAY_EMBED_BUILT TRUE)
  elseif(NOT build AND NOT built)
    # What it wrote when CMake configured (the units, a collection's header
    # and plan) is written again by a new one.
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${location}")
    set_property(GLOBAL PROPERTY HEXARRAY_EMBED_BUILT TRUE)
  endif()
  set(${out} "${location}" PARENT_SCOPE)
endfunction()

# Builds hexarray-embed from hexarray's source tree into the build tree's
# _hexarray_embed_build, as a project of its own with the build machine's
# compiler: the variables that carry a cross toolchain or a user's flags
# into a new configure are dropped for it, as for the tool of a cross build.
# The build is incremental and parallel, so configuring again costs little,
# and an edit of a source it is made from configures the project again.
function(_hexarray_build_embed_program me)
  get_target_property(source hexarray::embed HEXARRAY_EMBED_SOURCE)
  get_target_property(build hexarray::embed HEXARRAY_EMBED_BUILD)
  # Unset in CMake's own environment, which its processes inherit, and set
  # again after them: a `cmake -E env` around each would cost a process of
  # its own in every configure.
  set(saved "")
  foreach(variable IN ITEMS CC CXX CFLAGS CXXFLAGS CPPFLAGS LDFLAGS CMAKE_TOOLCHAIN_FILE CMAKE_GENERATOR
                            CMAKE_BUILD_TYPE)
    if(DEFINED ENV{${variable}})
      list(APPEND saved ${variable})
      set(saved_${variable} "$ENV{${variable}}")
      unset(ENV{${variable}})
    endif()
  endforeach()
  # A single-configuration generator of the same kind, with the same make
  # program, where there is one; else CMake's default.
  set(generator "")
  if(CMAKE_GENERATOR MATCHES "^(Ninja|Unix Makefiles)$")
    set(generator -G "${CMAKE_GENERATOR}" "-DCMAKE_MAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}")
  endif()
  set(rc 0)
  if(NOT EXISTS "${build}/CMakeCache.txt")
    message(STATUS "hexarray-embed for the build machine: building it in ${build}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -S "${source}" -B "${build}" ${generator}
                            -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DHEXARRAY_INSTALL=OFF
                    RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
    if(NOT rc EQUAL 0)
      file(REMOVE "${build}/CMakeCache.txt")
      set(failed "could not be configured")
    endif()
  endif()
  if(rc EQUAL 0)
    # Ninja, which runs its jobs in parallel unasked, is called itself: on
    # a configure with nothing to build, cmake --build would cost more than
    # the build tool's look.
    if(CMAKE_GENERATOR STREQUAL "Ninja" AND EXISTS "${build}/build.ninja")
      set(command "${CMAKE_MAKE_PROGRAM}" -C "${build}" hexarray-embed)
    else()
      set(command "${CMAKE_COMMAND}" --build "${build}" --target hexarray-embed --config Release --parallel)
    endif()
    execute_process(COMMAND ${command} RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
    if(NOT rc EQUAL 0)
      set(failed "could not be built")
    endif()
  endif()
  foreach(variable IN LISTS saved)
    set(ENV{${variable}} "${saved_${variable}}")
  endforeach()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${me}: hexarray-embed ${failed} for the build machine in '${build}':\n${log}")
  endif()
  # hexarray's own CMakeLists.txt has common-build.txt and VERSION watched
  # already, under names of its own, which Ninja would take for a second
  # rule of the same file.
  file(GLOB_RECURSE sources "${source}/src/*" "${source}/embed/*")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}/CMakeLists.txt"
    "${source}/cmake/hexarrayCommon.cmake" ${sources})
endfunction()

# Paths are taken apart here with / as the only separator, the same on
# every CMake, so that each character of a user's name stays as it is.
# <out> is `path`, absolute, without . or .. or doubled /: the lexical
# normal form, which touches no file. `path` must be absolute.
function(_hexarray_normalize path out)
  if(NOT path MATCHES "(^|/)[.][.]?(/|$)|//")
    string(REGEX REPLACE "(.)/$" "\\1" path "${path}")
    set(${out} "${path}" PARENT_SCOPE)
    return()
  endif()
  set(done "")
  while(path MATCHES "^/+([^/]*)(.*)$")
    set(part "${CMAKE_MATCH_1}")
    set(path "${CMAKE_MATCH_2}")
    if(part STREQUAL ".." AND NOT done STREQUAL "")
      string(FIND "${done}" "/" at REVERSE)
      string(SUBSTRING "${done}" 0 ${at} done)
    elseif(NOT part STREQUAL "" AND NOT part STREQUAL "." AND NOT part STREQUAL "..")
      string(APPEND done "/${part}")
    endif()
  endwhile()
  if(done STREQUAL "")
    set(done /)
  endif()
  set(${out} "${done}" PARENT_SCOPE)
endfunction()

# <out> is `path` taken from `base` where it is relative, normalized.
function(_hexarray_absolute path base out)
  if(NOT path MATCHES "^/")
    set(path "${base}/${path}")
  endif()
  _hexarray_normalize("${path}" path)
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# <out> is the part of the absolute `path` below the directory `dir`, or
# is not defined where `path` is not in `dir`.
function(_hexarray_below path dir out)
  unset(${out} PARENT_SCOPE)
  _hexarray_normalize("${path}" path)
  _hexarray_normalize("${dir}" dir)
  if(NOT dir MATCHES "/$")
    string(APPEND dir /)
  endif()
  string(LENGTH "${dir}" length)
  string(SUBSTRING "${path}/" 0 ${length} head)
  if(head STREQUAL dir)
    string(SUBSTRING "${path}/" ${length} -1 rest)
    string(REGEX REPLACE "/$" "" rest "${rest}")
    set(${out} "${rest}" PARENT_SCOPE)
  endif()
endfunction()

# <out> is the last part of `path`, its file's name, and <out_dir> is the rest.
function(_hexarray_split path out_dir out)
  string(REGEX MATCH "[^/]*$" name "${path}")
  string(REGEX REPLACE "/+[^/]*$" "" dir "${path}")
  if(dir STREQUAL "" AND path MATCHES "^/")
    set(dir /)
  endif()
  set(${out_dir} "${dir}" PARENT_SCOPE)
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

# Refuses, named after the calling function `me`, a directory of generated
# files whose path holds what CMake allows in no generated file's path.
function(_hexarray_check_generated_dir me dir)
  string(REGEX MATCH "[#<>]" refused "${dir}")
  if(refused)
    message(FATAL_ERROR "${me}: the build directory '${dir}' holds a '${refused}', "
                        "which CMake allows in no generated file's path")
  endif()
endfunction()

# The directory of one input's build products, made once per directory
# however many targets there embed it: <binary dir>/hexarray_embed/<key>/.
# The key is of the input's path in the build or the source tree, where it
# is in one, so that the same project built in two places names its files
# alike, as a reproducible build's debug information needs.
function(_hexarray_input_dir caller input out_dir)
  _hexarray_below("${input}" "${CMAKE_BINARY_DIR}" in_build_tree)
  _hexarray_below("${input}" "${CMAKE_SOURCE_DIR}" in_source_tree)
  set(named "${input}")
  if(DEFINED in_build_tree)
    set(named "build:${in_build_tree}")
  elseif(DEFINED in_source_tree)
    set(named "source:${in_source_tree}")
  endif()
  string(MD5 key "${named}")
  string(SUBSTRING "${key}" 0 16 key)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/hexarray_embed/${key}")
  _hexarray_check_generated_dir("${caller}" "${dir}")
  set(${out_dir} "${dir}" PARENT_SCOPE)
endfunction()

# One build product of an input, <input dir>/<name>, from a custom target of
# its own, which each embedding target depends on: a step listed as a
# source of several targets could run twice at once, and a target in
# another directory could not see it. `command` is hexarray-embed's (asset
# or inc), run on the input and the output. Sets <out_output> to the
# product's path and <out_step> to that target. The step's
# HEXARRAY_STEP_OPTIONS, which calls may add to, follow the output.
#
# The step runs in every build, as a custom target's command does: a file
# replaced by an older one (cp -p, tar, rsync -a) has changed though its
# time says not. hexarray-embed writes the output only when its bytes
# change, so Ninja (restat, for a byproduct) and Make, which look at its
# time again, compile nothing more when nothing changed. The output is the
# target's byproduct, not a custom command's output listed by the targets
# that use it: the Makefile generators would put such a command into each
# of those targets, where it runs again, twice (for the target's
# dependencies, then for its build).
function(_hexarray_input_step caller input name command comment out_output out_step)
  _hexarray_input_dir("${caller}" "${input}" dir)
  set(output "${dir}/${name}")
  string(MD5 step "${output}")
  string(SUBSTRING "${step}" 0 16 step)
  set(step "hexarray_step_${step}")
  if(NOT TARGET "${step}")
    file(RELATIVE_PATH shown "${CMAKE_SOURCE_DIR}" "${input}")
    add_custom_target("${step}"
      COMMAND hexarray::embed ${command} --input "${input}" --output "${output}"
              "$<GENEX_EVAL:$<TARGET_PROPERTY:${step},HEXARRAY_STEP_OPTIONS>>"
      BYPRODUCTS "${output}"
      COMMENT "${comment} ${shown}"
      VERBATIM COMMAND_EXPAND_LISTS)
  endif()
  set(${out_output} "${output}" PARENT_SCOPE)
  set(${out_step} "${step}" PARENT_SCOPE)
endfunction()

# The text of one input, <input dir>/<name>, made by hexarray-embed. Sets
# <out_dir> to the directory to include it from as well.
function(_hexarray_embed_text caller input name out_dir out_output out_step)
  _hexarray_input_step("${caller}" "${input}" "${name}" inc "Embedding" output step)
  _hexarray_split("${output}" dir name)
  set(${out_dir} "${dir}" PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
  set(${out_step} "${step}" PARENT_SCOPE)
endfunction()

# The asset header of one input, <input dir>/asset.h: its SHA-256 and its
# path, for hexarray_embed_data()'s units.
function(_hexarray_embed_asset caller input out_output out_step)
  _hexarray_input_step("${caller}" "${input}" asset.h asset "Hashing" output step)
  set(${out_output} "${output}" PARENT_SCOPE)
  set(${out_step} "${step}" PARENT_SCOPE)
endfunction()

# The checks both functions start with, named after the calling function
# `fn`: the target and the tool exist, a file is given, and the option
# `single`, when the call gives it (the caller's arg_<single>), goes with one
# file only. The files follow `single`.
function(_hexarray_check_call fn target single)
  if(NOT TARGET "${target}")
    message(FATAL_ERROR "${fn}: no target named '${target}'")
  endif()
  if(ARGC LESS 4)
    message(FATAL_ERROR "${fn}(${target}): no file given")
  endif()
  if(DEFINED arg_${single} AND NOT ARGC EQUAL 4)
    message(FATAL_ERROR "${fn}(${target}): ${single} goes with exactly one file")
  endif()
  _hexarray_embed_program("${fn}" unused)
endfunction()

# hexarray_embed(<target> <file>... [NAME <include-name>])
#
# For each file, generates at build time <file name>.inc, the file's bytes as
# array elements, in a directory that is added to <target>'s include path:
#
#   static const unsigned char logo[] = {
#   #include "logo.png.inc"
#   };
#
# Relative paths are taken from the current source directory. The .inc is
# made again when its input (or hexarray-embed) changes. NAME, with a single file,
# sets the include name instead, to tell apart two inputs whose file names
# are the same.

function(hexarray_embed target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME" "")
  set(files ${arg_UNPARSED_ARGUMENTS})
  _hexarray_check_call(hexarray_embed "${target}" NAME ${files})
  get_property(taken TARGET "${target}" PROPERTY HEXARRAY_EMBED_NAMES)
  get_property(taken_from TARGET "${target}" PROPERTY HEXARRAY_EMBED_INPUTS)
  foreach(file IN LISTS files)
    _hexarray_absolute("${file}" "${CMAKE_CURRENT_SOURCE_DIR}" input)
    if(DEFINED arg_NAME)
      set(name "${arg_NAME}")
    else()
      _hexarray_split("${input}" unused name)
      string(APPEND name ".inc")
    endif()
    list(FIND taken "${name}" at)
    if(NOT at EQUAL -1)
      list(GET taken_from ${at} other)
      message(FATAL_ERROR
        "hexarray_embed(${target}): '${input}' and '${other}' would both be included as \"${name}\"; "
        "embed one of them on its own with NAME <other-name>.inc")
    endif()
    list(APPEND taken "${name}")
    list(APPEND taken_from "${input}")

    string(LENGTH "${name}" length)
    if(length GREATER 255)
      message(FATAL_ERROR
        "hexarray_embed(${target}): cannot embed '${input}' as \"${name}\": the name is longer than the 255 bytes "
        "a file's name may have; give it a shorter one with NAME <other-name>.inc")
    endif()
    string(REGEX MATCH "[#<>]" refused "${name}")
    if(refused)
      message(FATAL_ERROR
        "hexarray_embed(${target}): cannot embed '${input}' as \"${name}\": CMake allows no '${refused}' "
        "in the name of a generated file; give it another name with NAME <other-name>.inc")
    endif()
    _hexarray_embed_text("hexarray_embed(${target})" "${input}" "${name}" output_dir output step)
    add_dependencies("${target}" "${step}")
    target_include_directories("${target}" PRIVATE "${output_dir}")
  endforeach()

  set_property(TARGET "${target}" PROPERTY HEXARRAY_EMBED_NAMES "${taken}")
  set_property(TARGET "${target}" PROPERTY HEXARRAY_EMBED_INPUTS "${taken_from}")
endfunction()

set(HEXARRAY_EMBED_MODE AUTO CACHE STRING
  "hexarray_embed_data(): AUTO, the fastest way the compiler has (the assembler's include, #embed, hexarray's text), or TEXT, hexarray's text always")
set_property(CACHE HEXARRAY_EMBED_MODE PROPERTY STRINGS AUTO TEXT)
option(HEXARRAY_USE_EMBED_DIRECTIVE "hexarray_embed_data(): OFF takes hexarray's text always, as HEXARRAY_EMBED_MODE=TEXT does" ON)

# The compiles of `lang` in `target` go through a distributed compiler
# (distcc, icecream) when its launcher, or the compiler itself, is one, or
# ccache hands them to one, as hexarray-embed distributed tells for every
# build system: those may compile on machines that have none of the
# project's files, where the assembler and #embed fail. Sets <out> to the
# program found, or to nothing.
function(_hexarray_distributed lang target out)
  get_property(launcher TARGET "${target}" PROPERTY ${lang}_COMPILER_LAUNCHER)
  separate_arguments(arg1 UNIX_COMMAND "${CMAKE_${lang}_COMPILER_ARG1}")
  set(words ${CMAKE_${lang}_COMPILER_LAUNCHER} ${launcher} "${CMAKE_${lang}_COMPILER}" ${arg1})
  # The same words, found on the same PATH and with ccache's prefix set the
  # same way, are the same programs for the whole configure: asked once,
  # though each call asks twice (when called, and at the directory's end).
  string(MD5 key "${words}|$ENV{PATH}|$ENV{CCACHE_PREFIX}|$ENV{CCACHE_CONFIGPATH}|$ENV{CCACHE_DIR}")
  get_property(known GLOBAL PROPERTY HEXARRAY_DISTRIBUTED_${key} SET)
  if(known)
    get_property(found GLOBAL PROPERTY HEXARRAY_DISTRIBUTED_${key})
  else()
    _hexarray_embed_program(hexarray_embed_data program)
    execute_process(COMMAND "${program}" distributed -- ${words}
                    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    set_property(GLOBAL PROPERTY HEXARRAY_DISTRIBUTED_${key} "${found}")
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Whether the compiler of `lang` builds a unit on the assembler's include:
# gcc and clang for an ELF target, as the unit itself asks, and whose
# assembler takes the unit (a compiler may say it is GNU and not be). Found
# once by compiling a unit with no text to fall back on, and kept while the
# compiler, its flags, its target and its sysroot stay the same. Sets <out>
# to TRUE or FALSE.
function(_hexarray_compiles_asm lang out)
  set(key "${CMAKE_${lang}_COMPILER};${CMAKE_${lang}_COMPILER_VERSION};${CMAKE_${lang}_FLAGS};"
          "${CMAKE_${lang}_COMPILER_TARGET};${CMAKE_SYSROOT};${CMAKE_${lang}_COMPILER_EXTERNAL_TOOLCHAIN}")
  if(DEFINED HEXARRAY_ASM_PROBE_${lang} AND HEXARRAY_ASM_PROBE_KEY_${lang} STREQUAL key)
    set(${out} ${HEXARRAY_ASM_PROBE_${lang}} PARENT_SCOPE)
    return()
  endif()
  set(dir "${CMAKE_BINARY_DIR}/CMakeFiles/hexarray_asm_probe_${lang}")
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  # Bytes on both sides of 0x80, which some compilers read as negative.
  string(ASCII 1 127 128 255 bytes)
  file(WRITE "${dir}/probe.bin" "${bytes}")
  _hexarray_embed_program(hexarray_embed_data program)
  execute_process(COMMAND "${program}" asset --input "${dir}/probe.bin" --output "${dir}/asset.h"
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "hexarray_embed_data: ${err}")
  endif()
  if(lang STREQUAL "C")
    set(extension c)
  else()
    set(extension cpp)
  endif()
  set(unit "${dir}/hexarray_probe.${extension}")
  _hexarray_fill_units("hexarray_embed_data" "${dir}" --use-asm 1 --use-embed 0 --extension ${extension}
                       -- hexarray_probe asset.h no-text-here.inc)
  _hexarray_probe_command(${lang} command)
  if(command)
    # The compile that try_compile's project would run, without the project:
    # writing, configuring and building one costs a tenth of a second.
    execute_process(COMMAND ${command} "-I${dir}" -fno-lto -o "${dir}/hexarray_probe.o" -c "${unit}"
                    WORKING_DIRECTORY "${dir}" RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    set(works FALSE)
    if(rc EQUAL 0)
      set(works TRUE)
    endif()
  else()
    set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
    try_compile(works "${dir}/build" SOURCES "${unit}" CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${dir}"
                COMPILE_DEFINITIONS -fno-lto OUTPUT_VARIABLE log)
  endif()
  if(works)
    message(STATUS "hexarray_embed_data: the ${lang} compiler takes the assembler's include")
  else()
    message(STATUS "hexarray_embed_data: the ${lang} compiler has no assembler's include; "
                   "units take #embed where it has that, else hexarray's text")
  endif()
  set(HEXARRAY_ASM_PROBE_${lang} ${works} CACHE INTERNAL "")
  set(HEXARRAY_ASM_PROBE_KEY_${lang} "${key}" CACHE INTERNAL "")
  set(${out} ${works} PARENT_SCOPE)
endfunction()

# Sets <out> to the command line, up to the include path, that a compile
# check of `lang` runs: the compiler and its first argument, the target,
# external toolchain and sysroot options as CMake's compile rule puts them
# after it, then the language's flags and those of the configuration the
# checks build. Empty where the compiler takes options of another form
# (clang-cl), or a toolchain file hands compile checks variables of its
# own, which only a check's project sees: try_compile has to ask there.
function(_hexarray_probe_command lang out)
  set(${out} "" PARENT_SCOPE)
  if(CMAKE_${lang}_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC" OR CMAKE_TRY_COMPILE_PLATFORM_VARIABLES)
    return()
  endif()
  separate_arguments(command NATIVE_COMMAND "${CMAKE_${lang}_COMPILER_ARG1}")
  list(INSERT command 0 "${CMAKE_${lang}_COMPILER}")
  set(sysroot "${CMAKE_SYSROOT}")
  if(CMAKE_SYSROOT_COMPILE)
    set(sysroot "${CMAKE_SYSROOT_COMPILE}")
  endif()
  set(options TARGET EXTERNAL_TOOLCHAIN SYSROOT)
  set(values CMAKE_${lang}_COMPILER_TARGET CMAKE_${lang}_COMPILER_EXTERNAL_TOOLCHAIN sysroot)
  foreach(option value IN ZIP_LISTS options values)
    set(flag "${CMAKE_${lang}_COMPILE_OPTIONS_${option}}")
    if(NOT flag STREQUAL "" AND NOT "${${value}}" STREQUAL "")
      # "-target " is an option and its value; "--target=" one argument.
      if(flag MATCHES " $")
        string(STRIP "${flag}" flag)
        list(APPEND command "${flag}" "${${value}}")
      else()
        list(APPEND command "${flag}${${value}}")
      endif()
    endif()
  endforeach()
  set(flags "${CMAKE_${lang}_FLAGS}")
  if(CMAKE_TRY_COMPILE_CONFIGURATION)
    string(TOUPPER "${CMAKE_TRY_COMPILE_CONFIGURATION}" configuration)
    string(APPEND flags " ${CMAKE_${lang}_FLAGS_${configuration}}")
  endif()
  separate_arguments(flags NATIVE_COMMAND "${flags}")
  list(APPEND command ${flags})
  set(${out} "${command}" PARENT_SCOPE)
endfunction()

# What the units of hexarray_embed_data() and hexarray_embed_collection()
# in `target` are written for, named after the calling function in `me`:
# <prefix>_lang (C where the project has C, else CXX), <prefix>_extension
# (c or cpp), <prefix>_gnu (a GNU-compatible compiler), and the ways a unit
# may take, <prefix>_use_asm and <prefix>_use_embed (1 or 0): the
# assembler's include and #embed unless the user asks for the text, and the
# assembler's include only where the compiles run here and the compiler
# takes it. Where it does, no unit can fall to the text, which is then
# never made.
macro(_hexarray_unit_kind me target prefix)
  # The build directory's path holds the top's, so one check takes both;
  # once in each directory.
  get_property(_hexarray_checked DIRECTORY PROPERTY HEXARRAY_CHECKED_BUILD_DIR)
  if(NOT _hexarray_checked)
    _hexarray_check_path("${me}" "the build directory " "${CMAKE_CURRENT_BINARY_DIR}")
    _hexarray_check_path("${me}" "the source directory " "${CMAKE_CURRENT_SOURCE_DIR}")
    set_property(DIRECTORY PROPERTY HEXARRAY_CHECKED_BUILD_DIR TRUE)
  endif()
  # The projects CMake writes for a compile check, as for hexarray's probe,
  # and the Makefile generators' own scripts name files of the build
  # directory as they are, where ${ starts a variable.
  if(CMAKE_CURRENT_BINARY_DIR MATCHES "[$][{]")
    message(FATAL_ERROR "${me}: the build directory '${CMAKE_CURRENT_BINARY_DIR}' holds a '\${', which CMake's "
                        "compile checks and its Makefile generators read as a variable; build in another directory")
  endif()
  get_property(_hexarray_languages GLOBAL PROPERTY ENABLED_LANGUAGES)
  if("C" IN_LIST _hexarray_languages)
    set(${prefix}_lang C)
    set(${prefix}_extension c)
  elseif("CXX" IN_LIST _hexarray_languages)
    set(${prefix}_lang CXX)
    set(${prefix}_extension cpp)
  else()
    message(FATAL_ERROR "${me}: the project has neither C nor C++ enabled; add one to its LANGUAGES")
  endif()
  set(${prefix}_gnu FALSE)
  if(CMAKE_${${prefix}_lang}_COMPILER_ID MATCHES "^(GNU|Clang|AppleClang|IntelLLVM|ARMClang)$")
    set(${prefix}_gnu TRUE)
  endif()
  set(${prefix}_use_asm 0)
  set(${prefix}_use_embed 0)
  if(HEXARRAY_EMBED_MODE STREQUAL "AUTO" AND HEXARRAY_USE_EMBED_DIRECTIVE)
    set(${prefix}_use_embed 1)
    _hexarray_unless_distributed("${target}" ${prefix})
    if(${prefix}_use_embed AND ${prefix}_gnu)
      _hexarray_compiles_asm(${${prefix}_lang} _hexarray_works)
      if(_hexarray_works)
        set(${prefix}_use_asm 1)
      endif()
    endif()
  elseif(NOT HEXARRAY_EMBED_MODE MATCHES "^(AUTO|TEXT)$")
    message(FATAL_ERROR "${me}: HEXARRAY_EMBED_MODE is '${HEXARRAY_EMBED_MODE}', not AUTO or TEXT")
  endif()
endmacro()

# Sets <prefix>_use_asm and <prefix>_use_embed to 0 where the compiles of
# `target` go through a distributed compiler, as they may by now: the
# functions look when they are called and again at the end of the
# directory, where a launcher set on the target after the call is seen.
macro(_hexarray_unless_distributed target prefix)
  if(${prefix}_use_embed)
    _hexarray_distributed(${${prefix}_lang} "${target}" _hexarray_distributed)
    if(_hexarray_distributed)
      get_property(_hexarray_said GLOBAL PROPERTY HEXARRAY_SAID_DISTRIBUTED)
      if(NOT _hexarray_said)
        message(STATUS "hexarray: ${${prefix}_lang} compiles go through ${_hexarray_distributed}, which may run them "
                       "where the files are not; the units take hexarray's text")
        set_property(GLOBAL PROPERTY HEXARRAY_SAID_DISTRIBUTED TRUE)
      endif()
      set(${prefix}_use_asm 0)
      set(${prefix}_use_embed 0)
    endif()
  endif()
endmacro()

# Calls `command` at the end of the current directory, with the values the
# variables named after it have now, which _hexarray_restore() sets again
# there; each is kept whole, whatever it holds.
function(_hexarray_defer command)
  get_property(id GLOBAL PROPERTY HEXARRAY_DEFERRED)
  math(EXPR id "0${id} + 1")
  set_property(GLOBAL PROPERTY HEXARRAY_DEFERRED ${id})
  foreach(variable IN LISTS ARGN)
    set_property(GLOBAL PROPERTY "HEXARRAY_DEFERRED_${id}_${variable}" "${${variable}}")
  endforeach()
  set_property(GLOBAL PROPERTY "HEXARRAY_DEFERRED_${id}" ${ARGN})
  if(CMAKE_VERSION VERSION_LESS 3.19)
    # CMake 3.18 defers no call (cmake_language(DEFER) is 3.19's): the
    # units are written now, and see the target's launcher as it is now.
    cmake_language(CALL ${command} ${id})
  else()
    cmake_language(EVAL CODE "cmake_language(DEFER CALL ${command} ${id})")
  endif()
endfunction()

macro(_hexarray_restore id)
  get_property(_hexarray_variables GLOBAL PROPERTY "HEXARRAY_DEFERRED_${id}")
  foreach(_hexarray_variable IN LISTS _hexarray_variables)
    get_property(${_hexarray_variable} GLOBAL PROPERTY "HEXARRAY_DEFERRED_${id}_${_hexarray_variable}")
  endforeach()
endmacro()

# Runs hexarray-embed unit, which fills the templates of each file's header
# and unit in `dir`: the options, then --, then a symbol, an asset header
# and a text for each file.
function(_hexarray_fill_units me dir)
  list(FIND ARGN -- at)
  list(SUBLIST ARGN 0 ${at} options)
  math(EXPR at "${at} + 1")
  list(SUBLIST ARGN ${at} -1 files)
  _hexarray_embed_program("${me}" program)
  execute_process(COMMAND "${program}" unit ${options} --out "${dir}" ${files}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REGEX REPLACE "^hexarray: (unit: )?" "" err "${err}")
    message(FATAL_ERROR "${me}: ${err}")
  endif()
endfunction()

# Sets <out> to the symbol of each of the files that follow, or to `symbol`
# where it is not empty (with one file), as hexarray-embed names makes them
# for every build system, after it refused a path no step can take, a
# symbol that is no C identifier, and a keyword; its message is said after
# the calling function's name `me`. The list `inputs_var` names holds the
# absolute path of each file.
function(_hexarray_symbols me symbol inputs_var out)
  set(options "")
  if(NOT symbol STREQUAL "")
    set(options --symbol "${symbol}")
  endif()
  _hexarray_embed_program("${me}" program)
  execute_process(COMMAND "${program}" names ${options} -- ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE symbols ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REGEX REPLACE "^hexarray: (names: )?" "" err "${err}")
    string(STRIP "${err}" err)
    # A symbol is said with the file it is for, whole, from `inputs_var`.
    foreach(path input IN ZIP_LISTS ARGN ${inputs_var})
      string(REPLACE "(for '${path}')" "(for '${input}')" err "${err}")
    endforeach()
    message(FATAL_ERROR "${me}: ${err}")
  endif()
  string(REGEX REPLACE "\n$" "" symbols "${symbols}")
  string(REPLACE "\n" ";" symbols "${symbols}")
  set(${out} "${symbols}" PARENT_SCOPE)
endfunction()

# Refuses, named after the calling function `me`, a path (`what` says
# which) that holds a character no build step can take, by the rule of
# hexarray-embed names; the symbol given there is only a stand-in.
function(_hexarray_check_path me what path)
  _hexarray_embed_program("${me}" program)
  execute_process(COMMAND "${program}" names --symbol x -- "${path}" RESULT_VARIABLE rc OUTPUT_QUIET
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REGEX REPLACE "^hexarray: (names: )?" "" err "${err}")
    string(STRIP "${err}" err)
    message(FATAL_ERROR "${me}: ${what}${err}")
  endif()
endfunction()

# What a generated unit is to the target's build: compiled again when
# `depends` change, also where the compiler reports no dependencies (SDCC);
# without LTO, which would run the assembler at link time, in another
# directory, and read the file again, though the unit is data alone, which
# LTO has nothing to gain from; out of unity builds; and no one's to lint.
function(_hexarray_generated_unit target unit gnu)
  set_property(SOURCE "${unit}" TARGET_DIRECTORY "${target}" APPEND PROPERTY OBJECT_DEPENDS ${ARGN})
  set_property(SOURCE "${unit}" TARGET_DIRECTORY "${target}" PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
  set_property(SOURCE "${unit}" TARGET_DIRECTORY "${target}" PROPERTY SKIP_LINTING ON)
  if(gnu)
    set_property(SOURCE "${unit}" TARGET_DIRECTORY "${target}" APPEND PROPERTY COMPILE_OPTIONS -fno-lto)
  endif()
  target_sources("${target}" PRIVATE "${unit}")
endfunction()

# hexarray_embed_data(<target> <file>... [SYMBOL <name>] [ALIGN <bytes>] [SECTION <name>] [EXPORT])
#
# For each file, generates a header <symbol>.h on <target>'s include path,
#
#   extern const unsigned char <symbol>[];   the bytes, then one 0 not counted
#   extern const size_t <symbol>_size;       the file's length
#
# and a source that defines both with C linkage, compiled as a unit of its
# own (C where the project has C, else C++): editing another source compiles
# no file's data again, and a changed file compiles its own unit alone. The
# unit takes the file through the assembler's include where the compiler is
# gcc or clang for ELF, else through #embed where the compiler has it, else
# through hexarray's text; it carries the file's SHA-256, so no compiler
# cache can give back old bytes. The symbol is the file name with each
# character outside [A-Za-z0-9_] made _ and a _ ahead of a leading digit, or
# SYMBOL with a single file. ALIGN and SECTION place the array, with gcc and
# clang. The symbols are hidden from the dynamic linker, so each shared
# library and program reads its own files; EXPORT makes them visible, for a
# shared library that hands its files to its users.
function(hexarray_embed_data target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "EXPORT" "SYMBOL;ALIGN;SECTION" "")
  set(files ${arg_UNPARSED_ARGUMENTS})
  set(me "hexarray_embed_data(${target})")
  _hexarray_check_call(hexarray_embed_data "${target}" SYMBOL ${files})

  _hexarray_unit_kind("${me}" "${target}" unit)
  set(lang ${unit_lang})
  set(extension ${unit_extension})
  set(gnu ${unit_gnu})
  foreach(option ALIGN SECTION)
    if(DEFINED arg_${option} AND NOT gnu)
      message(FATAL_ERROR "${me}: ${option} needs a GNU-compatible compiler (gcc, clang); "
                          "the ${lang} compiler here is '${CMAKE_${lang}_COMPILER_ID}'")
    endif()
  endforeach()
  set(align 16)
  if(DEFINED arg_ALIGN)
    # gcc allows no more than 2^28 in an ELF object; nine digits at most
    # also keep the arithmetic from overflowing.
    set(power 1)
    if(arg_ALIGN MATCHES "^[1-9][0-9]?[0-9]?[0-9]?[0-9]?[0-9]?[0-9]?[0-9]?[0-9]?$")
      math(EXPR power "${arg_ALIGN} & (${arg_ALIGN} - 1)")
      if(arg_ALIGN GREATER 268435456)
        set(power 1)
      endif()
    endif()
    if(NOT power EQUAL 0)
      message(FATAL_ERROR "${me}: ALIGN '${arg_ALIGN}' is no power of two from 1 to 268435456")
    endif()
    set(align "${arg_ALIGN}")
  endif()
  if(DEFINED arg_SECTION AND NOT arg_SECTION MATCHES "^[A-Za-z0-9_.$,-]+$")
    message(FATAL_ERROR "${me}: SECTION '${arg_SECTION}' may hold only letters, digits and _ . $ , -")
  endif()

  set(export 0)
  if(arg_EXPORT)
    set(export 1)
  endif()

  set(unit_dir "${CMAKE_CURRENT_BINARY_DIR}/hexarray_embed_data/${target}")
  get_property(taken TARGET "${target}" PROPERTY HEXARRAY_EMBED_DATA_SYMBOLS)
  get_property(taken_from TARGET "${target}" PROPERTY HEXARRAY_EMBED_DATA_INPUTS)
  set(inputs "")
  foreach(file IN LISTS files)
    _hexarray_absolute("${file}" "${CMAKE_CURRENT_SOURCE_DIR}" input)
    list(APPEND inputs "${input}")
  endforeach()
  # The symbol is the file name with each character outside [A-Za-z0-9_]
  # made _, or SYMBOL: hexarray-embed names holds the rule and its refusals,
  # which name each path as the call gives it (the source directory a
  # relative one is taken from is checked once, with the build directory).
  _hexarray_symbols("${me}" "${arg_SYMBOL}" inputs new_symbols ${files})
  set(symbols "")
  set(assets "")
  foreach(input symbol IN ZIP_LISTS inputs new_symbols)
    # Each file defines <symbol> and <symbol>_size, and no two may meet.
    foreach(name IN ITEMS "${symbol}" "${symbol}_size")
      list(FIND taken "${name}" at)
      if(NOT at EQUAL -1)
        list(GET taken_from ${at} other)
        message(FATAL_ERROR "${me}: '${input}' and '${other}' would both define '${name}'; "
                            "embed one of them on its own with SYMBOL <other-name>")
      endif()
    endforeach()
    list(APPEND taken "${symbol}" "${symbol}_size")
    list(APPEND taken_from "${input}" "${input}")

    _hexarray_embed_asset("${me}" "${input}" asset asset_step)
    add_dependencies("${target}" "${asset_step}")
    # The unit's object, which the asset step looks into for the mark of
    # the header: one of other bytes, which a slower build at the same time
    # may have written last, is compiled again. The step is one for every
    # target of the directory that embeds the file, given each one's.
    string(REGEX REPLACE "([.+])" "\\\\\\1" target_pattern "${target}")
    # (.o, .obj, SDCC's .rel); none, none given.
    set(object "$<FILTER:$<TARGET_OBJECTS:${target}>,INCLUDE,/hexarray_embed_data/${target_pattern}/${symbol}(\\.${extension})?\\.[A-Za-z]+$>")
    set_property(TARGET "${asset_step}" APPEND PROPERTY HEXARRAY_STEP_OPTIONS
      "$<$<BOOL:${object}>:--object$<SEMICOLON>${object}>")
    list(APPEND symbols "${symbol}")
    list(APPEND assets "${asset}")
  endforeach()

  # The units, from the ways they may take, which a launcher set on the
  # target later in the directory may still change.
  set(fill --export ${export} --align ${align} --extension ${extension})
  if(DEFINED arg_SECTION)
    list(APPEND fill --section "${arg_SECTION}")
  endif()
  _hexarray_defer(_hexarray_embed_data_units me target unit_dir unit_lang unit_gnu unit_use_asm unit_use_embed
                  extension fill symbols inputs assets)

  set_property(TARGET "${target}" PROPERTY HEXARRAY_EMBED_DATA_SYMBOLS "${taken}")
  set_property(TARGET "${target}" PROPERTY HEXARRAY_EMBED_DATA_INPUTS "${taken_from}")
  target_include_directories("${target}" PUBLIC "$<BUILD_INTERFACE:${unit_dir}>")
endfunction()

# hexarray_embed_data()'s units, at the end of the directory of the call
# that deferred them: each file's text where a unit may read it, and every
# file's header and unit, from the templates, by the program that fills them
# for every build system.
function(_hexarray_embed_data_units id)
  _hexarray_restore(${id})
  _hexarray_unless_distributed("${target}" unit)
  set(units "")
  foreach(symbol input asset IN ZIP_LISTS symbols inputs assets)
    file(RELATIVE_PATH asset_include "${unit_dir}" "${asset}")
    set(depends "${asset}")
    # A list drops an empty text's name, which - stands for.
    set(text_include -)
    if(NOT unit_use_asm)
      # The input has a folder of its own, so the text needs no name of the
      # file's, which may be as long as a file name can be.
      _hexarray_embed_text("${me}" "${input}" "hexarray_text.inc" text_dir text text_step)
      file(RELATIVE_PATH text_include "${unit_dir}" "${text}")
      list(APPEND depends "${text}")
      add_dependencies("${target}" "${text_step}")
    endif()
    list(APPEND units "${symbol}" "${asset_include}" "${text_include}")
    # The asset header changes with the file's bytes.
    _hexarray_generated_unit("${target}" "${unit_dir}/${symbol}.${extension}" ${unit_gnu} ${depends})
  endforeach()
  _hexarray_fill_units("${me}" "${unit_dir}" --use-asm ${unit_use_asm} --use-embed ${unit_use_embed} ${fill}
                       -- ${units})
endfunction()

# The Debian architecture of the target, for the package to name in a
# message: libdeflate-dev:arm64 for a cross build to 64-bit Arm. Empty for a
# native build, or where the target is no Debian architecture.
function(_hexarray_debian_arch out)
  set(arch "")
  if(CMAKE_CROSSCOMPILING)
    set(triple "${CMAKE_LIBRARY_ARCHITECTURE}")
    if(triple STREQUAL "")
      set(triple "${CMAKE_SYSTEM_PROCESSOR}")
    endif()
    set(patterns "^(x86_64|amd64)" "^aarch64" "^arm.*hf$" "^arm" "^i[3-6]86" "^riscv64" "^(powerpc64le|ppc64le)"
                 "^(powerpc64|ppc64)" "^s390x" "^mips64el" "^mipsel" "^loongarch64")
    set(names amd64 arm64 armhf armel i386 riscv64 ppc64el ppc64 s390x mips64el mipsel loong64)
    foreach(pattern name IN ZIP_LISTS patterns names)
      if(triple MATCHES "${pattern}")
        set(arch "${name}")
        break()
      endif()
    endforeach()
  endif()
  set(${out} "${arch}" PARENT_SCOPE)
endfunction()

# hexarray::libdeflate, the inflating library of a collection stored
# compressed, found for the machine the program runs on, not the one that
# builds it: find_path() and find_library() search the target's places
# (CMAKE_FIND_ROOT_PATH, CMAKE_SYSROOT, the target's multiarch folders),
# after the folders pkg-config's libdeflate.pc names, and a program of the
# target's compiler must link it, so that another machine's library is not
# taken. A project that builds libdeflate itself names it first with
# add_library(hexarray::libdeflate ALIAS <its target>).
#
# hexarray_find_libdeflate([CALLER <text>] [LANGUAGE C|CXX]) makes it, or
# stops with a message that starts with CALLER and names the package: a
# collection stored compressed calls it, and so does the package config of
# a static library installed with one, whose export names the target.
# LANGUAGE is the compiler that links the check (C where the project has C).
function(hexarray_find_libdeflate)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "CALLER;LANGUAGE" "")
  set(me "${arg_CALLER}")
  if(me STREQUAL "")
    set(me "hexarray_find_libdeflate()")
  endif()
  if(TARGET hexarray::libdeflate)
    return()
  endif()
  set(lang "${arg_LANGUAGE}")
  if(lang STREQUAL "")
    get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
    set(lang CXX)
    if("C" IN_LIST languages)
      set(lang C)
    endif()
  endif()
  set(include_hints "")
  set(library_hints "")
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(_HEXARRAY_PC_LIBDEFLATE QUIET libdeflate)
    if(_HEXARRAY_PC_LIBDEFLATE_FOUND)
      set(include_hints ${_HEXARRAY_PC_LIBDEFLATE_INCLUDE_DIRS})
      set(library_hints ${_HEXARRAY_PC_LIBDEFLATE_LIBRARY_DIRS})
    endif()
  endif()
  find_path(HEXARRAY_LIBDEFLATE_INCLUDE_DIR libdeflate.h HINTS ${include_hints}
            DOC "The folder of the target's libdeflate.h, for a collection stored compressed")
  find_library(HEXARRAY_LIBDEFLATE_LIBRARY NAMES deflate libdeflate HINTS ${library_hints}
               DOC "The target's libdeflate, for a collection stored compressed")
  set(roots ${CMAKE_SYSROOT} ${CMAKE_FIND_ROOT_PATH})
  set(where "")
  if(roots)
    list(JOIN roots "', '" roots)
    set(where " below '${roots}'")
  endif()
  _hexarray_debian_arch(arch)
  set(package "libdeflate-dev")
  if(NOT arch STREQUAL "")
    set(package "libdeflate-dev:${arch}")
  endif()
  set(how "install ${package} (Debian, Ubuntu), or name the header's folder and the library with "
          "-DHEXARRAY_LIBDEFLATE_INCLUDE_DIR=<dir> -DHEXARRAY_LIBDEFLATE_LIBRARY=<file>")
  if(NOT HEXARRAY_LIBDEFLATE_INCLUDE_DIR OR NOT HEXARRAY_LIBDEFLATE_LIBRARY)
    message(FATAL_ERROR "${me}: COMPRESS gzip-only inflates the files with libdeflate, and this build finds no "
                        "libdeflate.h and library deflate for the target${where}; " ${how})
  endif()
  # Once for each library and compiler, since a configure runs it again.
  set(key "${HEXARRAY_LIBDEFLATE_LIBRARY};${HEXARRAY_LIBDEFLATE_INCLUDE_DIR};${CMAKE_${lang}_COMPILER};"
          "${CMAKE_${lang}_COMPILER_TARGET};${CMAKE_SYSROOT};${CMAKE_${lang}_FLAGS}")
  if(NOT HEXARRAY_LIBDEFLATE_LINKS_KEY STREQUAL key)
    set(dir "${CMAKE_BINARY_DIR}/CMakeFiles/hexarray_libdeflate_check")
    file(REMOVE_RECURSE "${dir}")
    set(extension c)
    if(lang STREQUAL "CXX")
      set(extension cpp)
    endif()
    file(WRITE "${dir}/check.${extension}" "#include <libdeflate.h>
int main(void) {
    struct libdeflate_decompressor *d = libdeflate_alloc_decompressor();
    char out[1];
    size_t made = 0;
    int fault = libdeflate_gzip_decompress(d, \"\", 0, out, sizeof out, &made) == LIBDEFLATE_SUCCESS;
    libdeflate_free_decompressor(d);
    return fault;
}
")
    try_compile(links "${dir}/build" SOURCES "${dir}/check.${extension}"
                CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${HEXARRAY_LIBDEFLATE_INCLUDE_DIR}"
                LINK_LIBRARIES "${HEXARRAY_LIBDEFLATE_LIBRARY}" OUTPUT_VARIABLE log)
    if(NOT links)
      file(WRITE "${dir}/log.txt" "${log}")
      message(FATAL_ERROR "${me}: COMPRESS gzip-only inflates the files with libdeflate, and the target's "
                          "${lang} compiler does not link a program with '${HEXARRAY_LIBDEFLATE_LIBRARY}' "
                          "(built for another machine? the compiler's words are in ${dir}/log.txt); " ${how})
    endif()
    set(HEXARRAY_LIBDEFLATE_LINKS_KEY "${key}" CACHE INTERNAL "")
  endif()
  add_library(hexarray::libdeflate UNKNOWN IMPORTED GLOBAL)
  set_target_properties(hexarray::libdeflate PROPERTIES IMPORTED_LOCATION "${HEXARRAY_LIBDEFLATE_LIBRARY}"
                        INTERFACE_INCLUDE_DIRECTORIES "${HEXARRAY_LIBDEFLATE_INCLUDE_DIR}")
endfunction()

# Links hexarray::libdeflate into `target`, whose collection is stored
# compressed: privately, as target_link_libraries(PRIVATE) would, but by
# the target's properties, so that a project that links the target with
# the plain signature is not told the two may not mix. A static library's
# users link the library after it, as an object library's do.
function(_hexarray_link_libdeflate me target lang)
  hexarray_find_libdeflate(CALLER "${me}" LANGUAGE ${lang})
  get_property(linked TARGET "${target}" PROPERTY HEXARRAY_LINKS_LIBDEFLATE)
  if(linked)
    return()
  endif()
  set_property(TARGET "${target}" PROPERTY HEXARRAY_LINKS_LIBDEFLATE TRUE)
  get_target_property(type "${target}" TYPE)
  if(NOT type STREQUAL "OBJECT_LIBRARY")
    set_property(TARGET "${target}" APPEND PROPERTY LINK_LIBRARIES hexarray::libdeflate)
  else()
    # The include folder, for the table's compile.
    set_property(TARGET "${target}" APPEND PROPERTY INCLUDE_DIRECTORIES
                 "$<TARGET_PROPERTY:hexarray::libdeflate,INTERFACE_INCLUDE_DIRECTORIES>")
  endif()
  if(type STREQUAL "STATIC_LIBRARY")
    set_property(TARGET "${target}" APPEND PROPERTY INTERFACE_LINK_LIBRARIES "$<LINK_ONLY:hexarray::libdeflate>")
  elseif(type STREQUAL "OBJECT_LIBRARY")
    set_property(TARGET "${target}" APPEND PROPERTY INTERFACE_LINK_LIBRARIES hexarray::libdeflate)
  endif()
endfunction()

# hexarray_embed_collection(<target> <name> [DIRECTORY <dir>] [FILES <file>... [BASE <dir>]]
#                           [PREFIX <prefix>] [INCLUDE <glob>...] [EXCLUDE <glob>...] [HIDDEN] [EXPORT]
#                           [DEPENDS <target or file>...] [COMPRESS gzip|gzip-only]
#                           [MEDIA_TYPES <ext> <type>...])
#
# Embeds a tree of files as one table, declared in <name>.h on <target>'s
# include path:
#
#   extern const hexarray_entry <name>_entries[];  in the lookup's order
#   extern const size_t <name>_count;
#   const hexarray_entry *<name>_find(const char *path, size_t path_size);
#
# DIRECTORY takes every file under it, named by its path relative to it;
# FILES the files given (relative to the current source directory), named
# relative to BASE (the current source directory by default). PREFIX goes
# ahead of every name. Only names that match an INCLUDE glob, when any is
# given, and none of the EXCLUDE globs are kept; a name with a part that
# starts with . only with HIDDEN. Each file's bytes take the way a file of
# hexarray_embed_data() takes, a few hundred files to a unit.
#
# The tree is listed when CMake configures, and again when a file is added
# to or removed from it. DEPENDS names the targets or files that make the
# tree (a bundler's output, say): the tree is then listed at build time,
# after them, each time it changes, and may not exist yet when CMake
# configures. A file of FILES that the build makes (the OUTPUT of an
# add_custom_command() before the call) need not exist either.
#
# COMPRESS gzip stores each file gzip'd at build time beside its bytes,
# where that is smaller; COMPRESS gzip-only stores such a file gzip'd alone,
# which <name>_read inflates with libdeflate: the target then links
# hexarray::libdeflate, found for the machine the program runs on (see
# hexarray_find_libdeflate()), and CMake stops where there is none.
#
# hexarray-embed collection does the listing, filtering, naming, checking,
# ordering and splitting into units, here as for Meson and Make.
function(hexarray_embed_collection target name)
  cmake_parse_arguments(PARSE_ARGV 2 arg "HIDDEN;EXPORT" "DIRECTORY;BASE;PREFIX;COMPRESS"
                        "FILES;INCLUDE;EXCLUDE;DEPENDS;MEDIA_TYPES")
  set(me "hexarray_embed_collection(${target} ${name})")
  if(NOT TARGET "${target}")
    message(FATAL_ERROR "hexarray_embed_collection: no target named '${target}'")
  endif()
  _hexarray_embed_program(hexarray_embed_collection program)
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${me}: '${arg_UNPARSED_ARGUMENTS}' is no option; give files with FILES or DIRECTORY")
  endif()
  execute_process(COMMAND "${program}" names --collection "${name}" RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REGEX REPLACE "^hexarray: (names: )?" "" err "${err}")
    string(STRIP "${err}" err)
    # A name that is no identifier is not yet the collection's, as a keyword is.
    if(err MATCHES "no C identifier")
      set(me "hexarray_embed_collection(${target})")
    endif()
    message(FATAL_ERROR "${me}: ${err}")
  endif()
  if(NOT DEFINED arg_DIRECTORY AND NOT DEFINED arg_FILES)
    # FILES of a list that came out empty is a call of its own, not a
    # forgotten option.
    if("FILES" IN_LIST arg_KEYWORDS_MISSING_VALUES)
      message(FATAL_ERROR "${me}: FILES names no file, and no DIRECTORY is given")
    endif()
    message(FATAL_ERROR "${me}: give the files with DIRECTORY, FILES or both")
  endif()
  if(DEFINED arg_BASE AND NOT DEFINED arg_FILES)
    message(FATAL_ERROR "${me}: BASE names FILES, and no FILES are given")
  endif()
  get_property(taken TARGET "${target}" PROPERTY HEXARRAY_COLLECTIONS)
  if(name IN_LIST taken)
    message(FATAL_ERROR "${me}: the target has a collection named '${name}' already")
  endif()
  set_property(TARGET "${target}" APPEND PROPERTY HEXARRAY_COLLECTIONS "${name}")

  _hexarray_unit_kind("${me}" "${target}" unit)
  set(export 0)
  if(arg_EXPORT)
    set(export 1)
  endif()
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/hexarray_collection/${target}/${name}")
  _hexarray_check_generated_dir("${me}" "${dir}")
  _hexarray_check_path("${me}" "the build directory " "${dir}")
  file(MAKE_DIRECTORY "${dir}")

  # The options of hexarray-embed collection, each path checked here first,
  # where CMake still has it whole.
  set(options --name "${name}" --out "${dir}")
  if(DEFINED arg_DIRECTORY)
    _hexarray_check_path("${me}" "DIRECTORY " "${arg_DIRECTORY}")
    _hexarray_absolute("${arg_DIRECTORY}" "${CMAKE_CURRENT_SOURCE_DIR}" directory)
    string(REGEX REPLACE "(.)/$" "\\1" directory "${directory}")
    if(NOT arg_DEPENDS AND NOT IS_DIRECTORY "${directory}")
      message(FATAL_ERROR "${me}: DIRECTORY '${directory}' is no directory; "
                          "if the build makes it, name the targets or files that make it with DEPENDS")
    endif()
    _hexarray_below("${directory}" "${CMAKE_BINARY_DIR}" in_build_tree)
    if(DEFINED in_build_tree AND NOT arg_DEPENDS AND NOT CMAKE_BINARY_DIR STREQUAL CMAKE_SOURCE_DIR)
      message(WARNING "${me}: DIRECTORY '${directory}' is in the build tree, and is listed when CMake configures; "
                      "if a step of the build writes to it, name that step with DEPENDS, or the table misses what "
                      "it writes until CMake configures again")
    endif()
    list(APPEND options --directory "${directory}")
  endif()
  if(DEFINED arg_FILES)
    # A generator expression, as $<TARGET_FILE:plugin>, names a target's
    # product, which only the build has, and is taken as it is.
    set(base "${CMAKE_CURRENT_SOURCE_DIR}")
    if(arg_BASE MATCHES "^[$]<")
      set(base "${arg_BASE}")
    elseif(DEFINED arg_BASE)
      _hexarray_check_path("${me}" "BASE " "${arg_BASE}")
      _hexarray_absolute("${arg_BASE}" "${CMAKE_CURRENT_SOURCE_DIR}" base)
    endif()
    list(APPEND options --base "${base}")
    set(listed "")
    set(made_files "")
    foreach(file IN LISTS arg_FILES)
      if(file MATCHES "^[$]<" OR base MATCHES "^[$]<")
        if(NOT arg_DEPENDS)
          message(FATAL_ERROR "${me}: '${file}' in FILES or BASE '${base}' is a generator expression, whose file "
                              "only the build has; name the targets that make it with DEPENDS")
        endif()
        list(APPEND options --built "${file}")
        continue()
      endif()
      _hexarray_check_path("${me}" "" "${file}")
      _hexarray_absolute("${file}" "${CMAKE_CURRENT_SOURCE_DIR}" path)
      # A relative path names a file of the build tree where the build makes
      # it there and the source tree has none, as for any source.
      _hexarray_absolute("${file}" "${CMAKE_CURRENT_BINARY_DIR}" built)
      get_property(generated SOURCE "${built}" PROPERTY GENERATED)
      if(NOT EXISTS "${path}" AND generated)
        set(path "${built}")
      endif()
      get_property(generated SOURCE "${path}" PROPERTY GENERATED)
      if(arg_DEPENDS OR (generated AND NOT EXISTS "${path}"))
        list(APPEND options --built "${path}")
      else()
        string(APPEND listed "${path}\n")
      endif()
      if(generated)
        list(APPEND made_files "${path}")
      endif()
    endforeach()
    file(WRITE "${dir}/files.in" "${listed}")
    list(APPEND options --files-from "${dir}/files.in")
  endif()
  if(DEFINED arg_PREFIX)
    _hexarray_check_path("${me}" "PREFIX " "${arg_PREFIX}")
    list(APPEND options --prefix "${arg_PREFIX}")
  endif()
  foreach(glob IN LISTS arg_INCLUDE)
    list(APPEND options --include "${glob}")
  endforeach()
  foreach(glob IN LISTS arg_EXCLUDE)
    list(APPEND options --exclude "${glob}")
  endforeach()
  # hexarray-embed checks the value, for every build system alike; a
  # collection stored compressed inflates with a library the program links.
  if(DEFINED arg_COMPRESS)
    list(APPEND options --compress "${arg_COMPRESS}")
    if(arg_COMPRESS STREQUAL "gzip-only")
      _hexarray_link_libdeflate("${me}" "${target}" ${unit_lang})
    endif()
  endif()
  list(LENGTH arg_MEDIA_TYPES length)
  math(EXPR odd "${length} % 2")
  if(odd)
    message(FATAL_ERROR "${me}: MEDIA_TYPES takes pairs of an extension and its type, as html text/html")
  endif()
  set(at 0)
  while(at LESS length)
    list(GET arg_MEDIA_TYPES ${at} extension)
    math(EXPR at "${at} + 1")
    list(GET arg_MEDIA_TYPES ${at} type)
    math(EXPR at "${at} + 1")
    string(REGEX REPLACE "^[.]" "" extension "${extension}")
    list(APPEND options --media-type "${extension}=${type}")
  endwhile()
  if(arg_HIDDEN)
    list(APPEND options --hidden)
  endif()

  # The header, and the type every collection shares, once in the build
  # tree: two copies on one include path would each shadow the other.
  set(shared_include "${CMAKE_BINARY_DIR}/hexarray_collection/include")
  execute_process(COMMAND "${program}" collection header --name "${name}" --export ${export} --out "${dir}"
                          --types "${shared_include}"
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${me}: ${err}")
  endif()

  target_include_directories("${target}" PUBLIC "$<BUILD_INTERFACE:${dir}>" "$<BUILD_INTERFACE:${shared_include}>")
  # The steps, from the ways the units may take, which a launcher set on
  # the target later in the directory may still change.
  _hexarray_defer(_hexarray_collection_steps me target name dir options program export arg_DEPENDS made_files
                  unit_lang unit_extension unit_gnu unit_use_asm unit_use_embed)
endfunction()

# hexarray_embed_collection()'s steps, at the end of the directory of the
# call that deferred them.
function(_hexarray_collection_steps id)
  _hexarray_restore(${id})
  _hexarray_unless_distributed("${target}" unit)
  # Whether the units read hexarray's text, which the program makes.
  set(text 1)
  if(unit_use_asm)
    set(text 0)
  endif()
  string(MD5 step "${dir}")
  string(SUBSTRING "${step}" 0 16 step)
  set(step "hexarray_collection_${step}")
  set(table "${dir}/${name}.${unit_extension}")
  set(outputs "")
  if(arg_DEPENDS)
    _hexarray_collection_at_build_time()
    _hexarray_generated_unit("${target}" "${table}" ${unit_gnu} "${dir}/${name}.h")
  else()
    # The table is the largest compile and the last step's output: named
    # first among the target's sources, so that Ninja starts its compile
    # before the units', which fill the other jobs beside it.
    _hexarray_generated_unit("${target}" "${table}" ${unit_gnu} "${dir}/${name}.h")
    _hexarray_collection_at_configure_time()
  endif()
  add_dependencies("${target}" "${step}")
endfunction()

# hexarray_embed_collection()'s tree listed now: a step for each unit, and
# the table's step after them, custom targets that run in every build and
# write what changed (see _hexarray_input_step); CMake configures again
# when a directory of the tree changes, as it does when a file is added,
# removed or renamed in it.
macro(_hexarray_collection_at_configure_time)
  execute_process(COMMAND "${program}" collection plan ${options} --units auto --not-empty RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REGEX REPLACE "^hexarray: (collection [A-Za-z0-9_]+: )?" "" err "${err}")
    string(STRIP "${err}" err)
    message(FATAL_ERROR "${me}: ${err}")
  endif()
  file(STRINGS "${dir}/units" units)
  file(READ "${dir}/dirs" watched)
  # The Makefile generators write the folders they watch into a CMake script
  # of their own as they are, in quotes, and read them back from there.
  if(CMAKE_GENERATOR MATCHES "Makefiles" AND watched MATCHES "(^|\n)([^\n]*(\"|[$][{])[^\n]*)")
    message(FATAL_ERROR "${me}: the folder '${CMAKE_MATCH_2}' holds a '${CMAKE_MATCH_3}', which the "
                        "'${CMAKE_GENERATOR}' generator cannot watch for files added or removed; rename it, "
                        "build with Ninja, or give DEPENDS so that the tree is listed at build time")
  endif()
  string(REPLACE "\n" ";" watched "${watched}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${watched} "${dir}/files.in")
  # A unit's step reads its files in every build and compares each with its
  # record, so a file's DEPENDS gives only the order: the build makes a file
  # first where a custom command writes it. That is kept for the files the
  # build may make, those of the build tree and those of FILES that are
  # GENERATED, and left out for the rest, which at 50,000 files made
  # build.ninja some 2 MB for Ninja to read and stat in every build. Where the
  # build tree is the source tree, a path cannot tell a source from a file a
  # step writes, and every file keeps it.
  set(apart 0)
  if(NOT CMAKE_BINARY_DIR STREQUAL CMAKE_SOURCE_DIR)
    set(apart 1)
    string(REGEX REPLACE "([][+.*()^$?|\\\\{}])" "\\\\\\1" built_regex "${CMAKE_BINARY_DIR}")
    string(REGEX REPLACE "/$" "" built_regex "${built_regex}")
    set(built_regex "^${built_regex}/")
    list(FILTER made_files EXCLUDE REGEX "${built_regex}")
  endif()
  set(index_options "")
  set(unit_steps "")
  math(EXPR last "${units} - 1")
  foreach(unit_index RANGE ${last})
    set(unit "${dir}/${name}_files_${unit_index}.${unit_extension}")
    set(index "${dir}/${name}_files_${unit_index}.index")
    # Those of its files that the build may make (FILES naming a custom
    # command's output, a folder of the build tree), which come first.
    file(READ "${dir}/depends_${unit_index}" files)
    string(REPLACE "\n" ";" files "${files}")
    if(apart)
      set(made ${files})
      list(FILTER made INCLUDE REGEX "${built_regex}")
      foreach(file IN LISTS made_files)
        if(file IN_LIST files)
          list(APPEND made "${file}")
        endif()
      endforeach()
      set(files ${made})
    endif()
    # The unit's object, which the step looks into for the mark of the text
    # it was compiled from: a slower build at the same time may have written
    # one of an earlier text last, at a time no generator's build takes for
    # old. The table's step likewise.
    set(object "$<FILTER:$<TARGET_OBJECTS:${target}>,INCLUDE,/${name}_files_${unit_index}(\\.${unit_extension})?\\.o(bj)?$>")
    add_custom_target("${step}_${unit_index}"
      COMMAND hexarray::embed collection unit --use-asm ${unit_use_asm} --use-embed ${unit_use_embed}
              --text ${text} --list "${dir}/files_${unit_index}.list" --output "${unit}" --index "${index}"
              --object "${object}"
      BYPRODUCTS "${unit}" "${index}"
      DEPENDS ${files}
      COMMENT "Embedding files of collection ${name} (${unit_index})"
      VERBATIM)
    _hexarray_generated_unit("${target}" "${unit}" ${unit_gnu})
    list(APPEND index_options --index "${index}")
    list(APPEND unit_steps "${step}_${unit_index}")
  endforeach()
  add_custom_target("${step}"
    COMMAND hexarray::embed collection table --name "${name}" --export ${export} --use-asm ${unit_use_asm}
            --list "${dir}/files.list" --output "${table}" ${index_options}
            --object "$<FILTER:$<TARGET_OBJECTS:${target}>,INCLUDE,/hexarray_collection/[^/]+/${name}/${name}\\.${unit_extension}\\.o(bj)?$>"
    BYPRODUCTS "${table}"
    COMMENT "Indexing collection ${name}"
    VERBATIM)
  add_dependencies("${step}" ${unit_steps})
endmacro()

# hexarray_embed_collection()'s tree listed when it is built, after what
# DEPENDS names, into a fixed number of units: one step writes them all,
# each only when it changes. It runs in every build, since a step that
# DEPENDS names may change the tree in the same build, after the build tool
# has looked at it.
macro(_hexarray_collection_at_build_time)
  set(units 8)
  # A custom target: the listing runs in every build, and leaves what it did
  # not change as it was, which Ninja and Make then see.
  set(made "${dir}/made")
  set(objects "")
  math(EXPR last "${units} - 1")
  foreach(unit_index RANGE ${last})
    set(unit "${made}/${name}_files_${unit_index}.c")
    list(APPEND outputs "${unit}")
    # Each unit's object, as for a unit's step of the tree listed now.
    list(APPEND objects --object "$<FILTER:$<TARGET_OBJECTS:${target}>,INCLUDE,/${name}_files_${unit_index}\\.c\\.o(bj)?$>")
    set_property(SOURCE "${unit}" TARGET_DIRECTORY "${target}" PROPERTY LANGUAGE ${unit_lang})
    _hexarray_generated_unit("${target}" "${unit}" ${unit_gnu})
  endforeach()
  set(made_table "${made}/${name}_table.c")
  set_property(SOURCE "${made_table}" TARGET_DIRECTORY "${target}" PROPERTY LANGUAGE ${unit_lang})
  set(table "${made_table}")
  set(depends "")
  set(targets "")
  foreach(dependency IN LISTS arg_DEPENDS)
    if(TARGET "${dependency}")
      list(APPEND targets "${dependency}")
    else()
      _hexarray_absolute("${dependency}" "${CMAKE_CURRENT_SOURCE_DIR}" dependency)
      list(APPEND depends "${dependency}")
    endif()
  endforeach()
  add_custom_target("${step}"
    COMMAND hexarray::embed collection all ${options} --units ${units} --out "${made}" --export ${export}
            --use-asm ${unit_use_asm} --use-embed ${unit_use_embed} --text ${text} ${objects}
            --table-object "$<FILTER:$<TARGET_OBJECTS:${target}>,INCLUDE,/made/${name}_table\\.c\\.o(bj)?$>"
    BYPRODUCTS ${outputs} "${table}"
    DEPENDS ${depends}
    COMMENT "Listing collection ${name}"
    VERBATIM)
  if(targets)
    add_dependencies("${step}" ${targets})
  endif()
endmacro()

# hexarray_http(<target> [EXPORT])
#
# Gives <target> the HTTP resolver of every collection: hexarray_http.c
# among its sources (compiled as C++ where the project has no C) and
# hexarray_http.h and hexarray/http.hpp on its include path, copies of
# the package's in the target's own build folder. hexarray_http_resolve is
# hidden from the dynamic linker, as a collection's functions are, unless
# EXPORT is given.
function(hexarray_http target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "EXPORT" "" "")
  if(NOT TARGET "${target}")
    message(FATAL_ERROR "hexarray_http: no target named '${target}'")
  endif()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "hexarray_http(${target}): '${arg_UNPARSED_ARGUMENTS}' is no option; EXPORT is the only one")
  endif()
  get_property(called TARGET "${target}" PROPERTY HEXARRAY_HTTP SET)
  if(called)
    message(FATAL_ERROR "hexarray_http(${target}): the target has the resolver already")
  endif()
  set_property(TARGET "${target}" PROPERTY HEXARRAY_HTTP 1)
  get_property(from GLOBAL PROPERTY HEXARRAY_HTTP_DIR)
  if(NOT EXISTS "${from}/hexarray_http.c")
    message(FATAL_ERROR "hexarray_http(${target}): the package has no hexarray_http.c in '${from}'")
  endif()
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/hexarray_http/${target}")
  configure_file("${from}/hexarray_http.c" "${dir}/hexarray_http.c" COPYONLY)
  configure_file("${from}/hexarray_http.h" "${dir}/include/hexarray_http.h" COPYONLY)
  configure_file("${from}/hexarray/http.hpp" "${dir}/include/hexarray/http.hpp" COPYONLY)
  set(export 0)
  if(arg_EXPORT)
    set(export 1)
  endif()
  set_property(SOURCE "${dir}/hexarray_http.c" APPEND PROPERTY COMPILE_DEFINITIONS "HEXARRAY_HTTP_EXPORT=${export}")
  get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
  if(NOT "C" IN_LIST languages)
    set_property(SOURCE "${dir}/hexarray_http.c" PROPERTY LANGUAGE CXX)
  endif()
  target_sources("${target}" PRIVATE "${dir}/hexarray_http.c")
  target_include_directories("${target}" PUBLIC "$<BUILD_INTERFACE:${dir}/include>")
endfunction()

# Where hexarray_http() finds its files: beside this file's folder in the
# source tree; an installed package's config names its data folder first.
if(EXISTS "${CMAKE_CURRENT_LIST_DIR}/../embed/hexarray_http.c")
  get_filename_component(_hexarray_http_dir "${CMAKE_CURRENT_LIST_DIR}/../embed" ABSOLUTE)
  set_property(GLOBAL PROPERTY HEXARRAY_HTTP_DIR "${_hexarray_http_dir}")
  unset(_hexarray_http_dir)
elseif(DEFINED HEXARRAY_DATA_DIR)
  set_property(GLOBAL PROPERTY HEXARRAY_HTTP_DIR "${HEXARRAY_DATA_DIR}")
endif()

cmake_policy(POP)
