# The hexarray package's CMake functions: hexarray_embed_data(), a header and
# a unit of its own for each file, and hexarray_embed(), the element list for
# an initializer of one's own. Both run hexarray at build time.

# The templates of hexarray_embed_data()'s header and unit: beside this file
# in hexarray's source tree, and where the installed package's config names
# them (the data directory that Meson and Make users take them from too).
if(DEFINED HEXARRAY_HEADER_TEMPLATE AND DEFINED HEXARRAY_SOURCE_TEMPLATE)
  set_property(GLOBAL PROPERTY HEXARRAY_TEMPLATES "${HEXARRAY_HEADER_TEMPLATE}" "${HEXARRAY_SOURCE_TEMPLATE}")
else()
  set_property(GLOBAL PROPERTY HEXARRAY_TEMPLATES "${CMAKE_CURRENT_LIST_DIR}/hexarray_embed_data.h.in"
                                                  "${CMAKE_CURRENT_LIST_DIR}/hexarray_embed_data.c.in")
endif()

# The text of one input, made at build time once per directory however many
# targets there embed it: <binary dir>/hexarray_embed/<key of input>/<name>.
# It comes from a custom target of its own, which each embedding target
# depends on: a custom command listed as a source of several targets could
# run twice at once, and a target in another directory could not see it.
# Sets <out_dir> to the directory to include it from, <out_output> to its
# path and <out_step> to that target.
function(_hexarray_embed_text caller input name out_dir out_output out_step)
  string(MD5 key "${input}")
  string(SUBSTRING "${key}" 0 16 key)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/hexarray_embed/${key}")
  string(REGEX MATCH "[#<>]" refused "${dir}")
  if(refused)
    message(FATAL_ERROR "${caller}: the build directory '${dir}' holds a '${refused}', "
                        "which CMake allows in no generated file's path")
  endif()
  set(output "${dir}/${name}")
  string(MD5 step "${output}")
  string(SUBSTRING "${step}" 0 16 step)
  set(step "hexarray_text_${step}")
  if(NOT TARGET "${step}")
    set(script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/hexarrayEmbedRun.cmake")
    cmake_path(RELATIVE_PATH input BASE_DIRECTORY "${CMAKE_SOURCE_DIR}" OUTPUT_VARIABLE shown)
    add_custom_command(
      OUTPUT "${output}"
      COMMAND "${CMAKE_COMMAND}" "-DHEXARRAY=$<TARGET_FILE:hexarray::hexarray>" "-DINPUT=${input}"
              "-DOUTPUT=${output}" -P "${script}"
      DEPENDS "${input}" hexarray::hexarray "$<TARGET_FILE:hexarray::hexarray>" "${script}"
      COMMENT "Embedding ${shown}"
      VERBATIM)
    add_custom_target("${step}" DEPENDS "${output}")
    # A hexarray built for the build machine in a cross build comes from a
    # step of its own, which must come first.
    get_property(built_by TARGET hexarray::hexarray PROPERTY HEXARRAY_BUILT_BY)
    if(built_by)
      add_dependencies("${step}" "${built_by}")
    endif()
  endif()
  set(${out_dir} "${dir}" PARENT_SCOPE)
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
  if(NOT TARGET hexarray::hexarray)
    message(FATAL_ERROR "${fn}: the hexarray::hexarray target is missing; "
                        "use find_package(hexarray CONFIG REQUIRED) or add hexarray's source directory")
  endif()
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
# made again when its input (or hexarray) changes. NAME, with a single file,
# sets the include name instead, to tell apart two inputs whose file names
# are the same.

function(hexarray_embed target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME" "")
  set(files ${arg_UNPARSED_ARGUMENTS})
  _hexarray_check_call(hexarray_embed "${target}" NAME ${files})
  get_property(taken TARGET "${target}" PROPERTY HEXARRAY_EMBED_NAMES)
  get_property(taken_from TARGET "${target}" PROPERTY HEXARRAY_EMBED_INPUTS)
  foreach(file IN LISTS files)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE OUTPUT_VARIABLE input)
    if(DEFINED arg_NAME)
      set(name "${arg_NAME}")
    else()
      cmake_path(GET input FILENAME name)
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

option(HEXARRAY_USE_EMBED_DIRECTIVE
  "hexarray_embed_data(): compile each file with #embed where the compiler has it, else with hexarray's text" ON)

# hexarray_embed_data(<target> <file>... [SYMBOL <name>] [ALIGN <bytes>] [SECTION <name>])
#
# For each file, generates a header <symbol>.h on <target>'s include path,
#
#   extern const unsigned char <symbol>[];   the bytes, then one 0 not counted
#   extern const size_t <symbol>_size;       the file's length
#
# and a source that defines both with C linkage, compiled as a unit of its
# own (C where the project has C, else C++): editing another source compiles
# no file's data again, and a changed file compiles its own unit alone. The
# symbol is the file name with each character outside [A-Za-z0-9_] made _
# and a _ ahead of a leading digit, or SYMBOL with a single file. ALIGN and
# SECTION place the array, with gcc and clang.
function(hexarray_embed_data target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SYMBOL;ALIGN;SECTION" "")
  set(files ${arg_UNPARSED_ARGUMENTS})
  set(me "hexarray_embed_data(${target})")
  _hexarray_check_call(hexarray_embed_data "${target}" SYMBOL ${files})

  get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
  if("C" IN_LIST languages)
    set(lang C)
    set(extension c)
  elseif("CXX" IN_LIST languages)
    set(lang CXX)
    set(extension cpp)
  else()
    message(FATAL_ERROR "${me}: the project has neither C nor C++ enabled; add one to its LANGUAGES")
  endif()

  set(attributes "")
  foreach(option ALIGN SECTION)
    if(DEFINED arg_${option} AND NOT CMAKE_${lang}_COMPILER_ID MATCHES "^(GNU|Clang|AppleClang|IntelLLVM)$")
      message(FATAL_ERROR "${me}: ${option} needs a GNU-compatible compiler (gcc, clang); "
                          "the ${lang} compiler here is '${CMAKE_${lang}_COMPILER_ID}'")
    endif()
  endforeach()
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
    list(APPEND attributes "aligned(${arg_ALIGN})")
  endif()
  if(DEFINED arg_SECTION)
    if(NOT arg_SECTION MATCHES "^[A-Za-z0-9_.$,-]+$")
      message(FATAL_ERROR "${me}: SECTION '${arg_SECTION}' may hold only letters, digits and _ . $ , -")
    endif()
    list(APPEND attributes "section(\"${arg_SECTION}\")")
  endif()
  if(attributes)
    list(JOIN attributes ", " attributes)
    set(attributes "__attribute__((${attributes}))")
  endif()

  # The words C (C89 to C23) and C++ (to C++23) keep for themselves, which no
  # symbol may be.
  set(keywords
      auto break case char const continue default do double else enum extern float for goto if inline int long
      register restrict return short signed sizeof static struct switch typedef union unsigned void volatile while
      _Alignas _Alignof _Atomic _BitInt _Bool _Complex _Decimal128 _Decimal32 _Decimal64 _Generic _Imaginary
      _Noreturn _Static_assert _Thread_local alignas alignof bool constexpr false nullptr static_assert
      thread_local true typeof typeof_unqual
      and and_eq asm bitand bitor catch char8_t char16_t char32_t class compl concept consteval constinit
      const_cast co_await co_return co_yield decltype delete dynamic_cast explicit export friend mutable namespace
      new noexcept not not_eq operator or or_eq private protected public reinterpret_cast requires static_cast
      template this throw try typeid typename using virtual wchar_t xor xor_eq)
  set(unit_dir "${CMAKE_CURRENT_BINARY_DIR}/hexarray_embed_data/${target}")
  get_property(templates GLOBAL PROPERTY HEXARRAY_TEMPLATES)
  list(GET templates 0 header_template)
  list(GET templates 1 source_template)
  get_property(taken TARGET "${target}" PROPERTY HEXARRAY_EMBED_DATA_SYMBOLS)
  get_property(taken_from TARGET "${target}" PROPERTY HEXARRAY_EMBED_DATA_INPUTS)
  foreach(file IN LISTS files)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE OUTPUT_VARIABLE input)
    cmake_path(GET input FILENAME file_name)
    if(DEFINED arg_SYMBOL)
      set(symbol "${arg_SYMBOL}")
    else()
      # A character, not a byte, becomes one _: the UTF-8 continuation bytes
      # (0x80 to 0xbf) go first, as Meson's underscorify() sees characters.
      string(ASCII 128 first_continuation)
      string(ASCII 191 last_continuation)
      string(REGEX REPLACE "[${first_continuation}-${last_continuation}]" "" symbol "${file_name}")
      string(REGEX REPLACE "[^A-Za-z0-9_]" "_" symbol "${symbol}")
      string(REGEX REPLACE "^([0-9])" "_\\1" symbol "${symbol}")
    endif()
    if(NOT symbol MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
      message(FATAL_ERROR "${me}: '${symbol}' (for '${input}') is no C identifier; "
                          "give one with SYMBOL <name>")
    endif()
    if(symbol IN_LIST keywords)
      message(FATAL_ERROR "${me}: '${symbol}' (for '${input}') is a C or C++ keyword; "
                          "give another name with SYMBOL <name>")
    endif()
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

    # The text is named after the file, with only characters that any
    # header name and CMake's generated files allow.
    string(REGEX REPLACE "[^A-Za-z0-9_.+-]" "_" text_name "${file_name}")
    _hexarray_embed_text("${me}" "${input}" "${text_name}.inc" text_dir text step)
    cmake_path(RELATIVE_PATH text BASE_DIRECTORY "${unit_dir}" OUTPUT_VARIABLE HEXARRAY_INC)

    # #embed names the file between the quotes of a header name, which can
    # hold no quote or newline, and where a backslash is no escape: such a
    # path takes the text, which holds the same bytes.
    set(HEXARRAY_USE_EMBED 0)
    if(HEXARRAY_USE_EMBED_DIRECTIVE AND NOT input MATCHES "[\"\\\n]")
      set(HEXARRAY_USE_EMBED 1)
    endif()
    set(HEXARRAY_EMBED_FILE "${input}")
    set(HEXARRAY_SYMBOL "${symbol}")
    set(HEXARRAY_GUARD "HEXARRAY_EMBED_DATA_${symbol}_H")
    set(HEXARRAY_ATTRIBUTES "${attributes}")
    configure_file("${header_template}" "${unit_dir}/${symbol}.h" @ONLY)
    set(unit "${unit_dir}/${symbol}.${extension}")
    configure_file("${source_template}" "${unit}" @ONLY)

    target_sources("${target}" PRIVATE "${unit}")
    # The compiler's list of what a unit read may leave out the file that
    # #embed read, so the unit depends on it here; the text is made first.
    set_property(SOURCE "${unit}" TARGET_DIRECTORY "${target}" APPEND PROPERTY OBJECT_DEPENDS "${input}")
    set_property(SOURCE "${unit}" TARGET_DIRECTORY "${target}" PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
    add_dependencies("${target}" "${step}")
  endforeach()

  set_property(TARGET "${target}" PROPERTY HEXARRAY_EMBED_DATA_SYMBOLS "${taken}")
  set_property(TARGET "${target}" PROPERTY HEXARRAY_EMBED_DATA_INPUTS "${taken_from}")
  target_include_directories("${target}" PUBLIC "$<BUILD_INTERFACE:${unit_dir}>")
endfunction()
