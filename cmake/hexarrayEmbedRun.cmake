# Runs hexarray for hexarray_embed() at build time: -DHEXARRAY=<tool>
# -DINPUT=<file> -DOUTPUT=<file.inc>. The tool prints nothing itself, so a
# failure is explained here from its exit status. The text is written next
# to OUTPUT and renamed into place only when complete, with the final
# newline that strict C compilers want at the end of an included file.
set(partial "${OUTPUT}.partial")
get_filename_component(out_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
execute_process(COMMAND "${HEXARRAY}" "${INPUT}" OUTPUT_FILE "${partial}" RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  file(REMOVE "${partial}" "${OUTPUT}")
  if(status STREQUAL "254")
    set(why "it cannot be opened (missing, unreadable, or a directory)")
  elseif(status STREQUAL "253")
    set(why "reading it failed (an I/O error)")
  elseif(status STREQUAL "252")
    set(why "writing the output failed (is the disk full?)")
  elseif(status STREQUAL "255")
    set(why "hexarray was called with the wrong arguments")
  else()
    set(why "hexarray ended with '${status}'")
  endif()
  message(FATAL_ERROR "hexarray: cannot embed '${INPUT}': ${why} (exit status ${status})")
endif()
file(APPEND "${partial}" "\n")
file(RENAME "${partial}" "${OUTPUT}")
