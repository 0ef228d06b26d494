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
  if(NOT TARGET "${target}")
    message(FATAL_ERROR "hexarray_embed: no target named '${target}'")
  endif()
  if(NOT files)
    message(FATAL_ERROR "hexarray_embed(${target}): no file given")
  endif()
  if(DEFINED arg_NAME)
    list(LENGTH files count)
    if(NOT count EQUAL 1)
      message(FATAL_ERROR "hexarray_embed(${target}): NAME goes with exactly one file")
    endif()
  endif()
  if(NOT TARGET hexarray::hexarray)
    message(FATAL_ERROR "hexarray_embed: the hexarray::hexarray target is missing; "
                        "use find_package(hexarray CONFIG REQUIRED) or add hexarray's source directory")
  endif()

  set(script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/hexarrayEmbedRun.cmake")
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/hexarray_embed/${target}")
  string(REGEX MATCH "[#<>]" refused "${dir}")
  if(refused)
    message(FATAL_ERROR "hexarray_embed(${target}): the build directory '${dir}' holds a '${refused}', "
                        "which CMake allows in no generated file's path")
  endif()
  get_property(taken TARGET "${target}" PROPERTY HEXARRAY_EMBED_NAMES)
  get_property(taken_from TARGET "${target}" PROPERTY HEXARRAY_EMBED_INPUTS)
  set(outputs "")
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
    set(output "${dir}/${name}")
    add_custom_command(
      OUTPUT "${output}"
      COMMAND "${CMAKE_COMMAND}" "-DHEXARRAY=$<TARGET_FILE:hexarray::hexarray>" "-DINPUT=${input}"
              "-DOUTPUT=${output}" -P "${script}"
      DEPENDS "${input}" hexarray::hexarray "$<TARGET_FILE:hexarray::hexarray>" "${script}"
      COMMENT "Embedding ${file}"
      VERBATIM)
    list(APPEND outputs "${output}")
  endforeach()

  # A hexarray built for the build machine in a cross build comes from a
  # step of its own, which must come first.
  get_property(built_by TARGET hexarray::hexarray PROPERTY HEXARRAY_BUILT_BY)
  if(built_by)
    add_dependencies("${target}" "${built_by}")
  endif()

  set_property(TARGET "${target}" PROPERTY HEXARRAY_EMBED_NAMES "${taken}")
  set_property(TARGET "${target}" PROPERTY HEXARRAY_EMBED_INPUTS "${taken_from}")
  target_sources("${target}" PRIVATE ${outputs})
  target_include_directories("${target}" PRIVATE "${dir}")
endfunction()
