# What both embed test scripts share: a scratch project under WORK, a way to
# run a command and keep its output, and the tool as the package imports it.
# Expects WORK, HEXARRAY and SOURCE_DIR from the command line.

file(REMOVE_RECURSE "${WORK}")
set(src "${WORK}/src")
set(bin "${WORK}/build")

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
# package's imported target does.
set(imported "add_executable(hexarray::hexarray IMPORTED)
set_target_properties(hexarray::hexarray PROPERTIES IMPORTED_LOCATION \"${HEXARRAY}\")
include(\"${SOURCE_DIR}/cmake/hexarrayEmbed.cmake\")")
