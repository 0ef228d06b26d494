# Reads common-build.txt, what the CMake and the Meson build share, into
# variables for CMakeLists.txt:
#   HEXARRAY_STANDARD, HEXARRAY_DEFINES, HEXARRAY_WARNINGS, HEXARRAY_TOOL_FLAGS,
#   HEXARRAY_TOOL_LINK_FLAGS, HEXARRAY_CORE_SOURCES, HEXARRAY_TOOL_SOURCES,
#   HEXARRAY_MODEL_SOURCES: the values of the record of that name;
#   HEXARRAY_KERNEL_SETS: the DEFINE of each kernels record, and for each
#   <DEFINE>_MACRO, <DEFINE>_SOURCES, <DEFINE>_MODELS, <DEFINE>_MODELS_ALWAYS.
# A record it does not know stops the configure, so that a line added for
# one build cannot be silently ignored by the other.

set(HEXARRAY_KERNEL_SETS "")
# CMake does not see what file(STRINGS) reads: an edit of the file must
# configure the build again, or the build keeps the old flags and sources.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/../common-build.txt")
# Each record's key, then the variable it goes into.
set(hexarray_common_keys
  standard HEXARRAY_STANDARD define HEXARRAY_DEFINES warnings HEXARRAY_WARNINGS
  tool-flags HEXARRAY_TOOL_FLAGS tool-link-flags HEXARRAY_TOOL_LINK_FLAGS
  core HEXARRAY_CORE_SOURCES tool HEXARRAY_TOOL_SOURCES models HEXARRAY_MODEL_SOURCES)
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../common-build.txt" hexarray_common_lines REGEX "^[^#]")
foreach(line IN LISTS hexarray_common_lines)
  separate_arguments(words UNIX_COMMAND "${line}")
  if(NOT words)
    continue()
  endif()
  list(POP_FRONT words key)
  if(key STREQUAL "kernels")
    list(POP_FRONT words define macro)
    set(into SOURCES)
    foreach(part_name IN ITEMS SOURCES MODELS MODELS_ALWAYS)
      set(${define}_${part_name} "")
    endforeach()
    foreach(word IN LISTS words)
      if(word STREQUAL "models")
        set(into MODELS)
      elseif(word STREQUAL "models-always")
        set(into MODELS_ALWAYS)
      else()
        list(APPEND ${define}_${into} "${word}")
      endif()
    endforeach()
    set(${define}_MACRO "${macro}")
    list(APPEND HEXARRAY_KERNEL_SETS "${define}")
  elseif(key IN_LIST hexarray_common_keys)
    list(FIND hexarray_common_keys "${key}" at)
    math(EXPR at "${at} + 1")
    list(GET hexarray_common_keys ${at} name)
    set(${name} "${words}")
  else()
    message(FATAL_ERROR "common-build.txt: unknown record '${key}' in: ${line}")
  endif()
endforeach()
