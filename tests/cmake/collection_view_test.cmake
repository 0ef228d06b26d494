# Builds tests/collection_view_test.cpp, the C++ view of a collection
# (embed/hexarray/collection.hpp) against a collection written by hand, with one
# C++ compiler in each standard it knows from C++17, under its strictest
# warnings as errors, and runs each program:
#   cmake -DCOMPILER=<path> -DSOURCE_DIR=<hexarray source> -DWORK=<scratch dir> [-DEMBED=<hexarray-embed>]
#         -P collection_view_test.cmake
# With EMBED, the same program also reads a collection that hexarray-embed
# makes of a folder written here, stored with gzip'd twins and stored
# gzip'd alone (inflated by libdeflate, where the compiler links it), and
# checks each entry against its file.
# The header is copied beside every collection's header and built with
# whatever flags the project has, so a warning in it is a fault. Where the
# compiler's sanitizers work, the programs run under AddressSanitizer and
# UndefinedBehaviorSanitizer, which see a read past a buffer's end.
cmake_minimum_required(VERSION 3.18)

if(NOT COMPILER)
  message("skipped: no C++ compiler on PATH")
  return()
endif()
if(NOT EXISTS "${COMPILER}")
  message("skipped: ${COMPILER} does not exist")
  return()
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(test_source "${SOURCE_DIR}/tests/collection_view_test.cpp")
file(WRITE "${WORK}/probe.cpp" "int main() { return 0; }\n")

# Whether the compiler takes these flags on a program that does nothing; with
# RUN, whether that program also links and runs.
function(accepts out)
  cmake_parse_arguments(arg "RUN" "" "" ${ARGN})
  if(arg_RUN)
    set(output -o "${WORK}/probe")
  else()
    set(output -fsyntax-only)
  endif()
  execute_process(COMMAND "${COMPILER}" ${arg_UNPARSED_ARGUMENTS} "${WORK}/probe.cpp" ${output}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(rc EQUAL 0 AND arg_RUN)
    execute_process(COMMAND "${WORK}/probe" RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(rc EQUAL 0)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

execute_process(COMMAND "${COMPILER}" -dM -E -x c++ /dev/null RESULT_VARIABLE rc OUTPUT_VARIABLE macros ERROR_QUIET)
if(NOT rc EQUAL 0)
  message("skipped: ${COMPILER} does not preprocess C++")
  return()
endif()
if(macros MATCHES "#define __clang__ ")
  # Everything clang has, unsafe-buffer-usage among it, but warnings about
  # C++98, which this header was never meant for.
  set(flags -Weverything -Werror -pedantic-errors -Wno-c++98-compat -Wno-c++98-compat-pedantic)
  set(extra "")
elseif(macros MATCHES "#define __GNUC__ ")
  set(flags -Wall -Wextra -Wpedantic -pedantic-errors -Wconversion -Wsign-conversion -Wshadow -Wold-style-cast
            -Wuseless-cast -Wcast-qual -Wnull-dereference -Wundef -Weffc++ -Werror)
  # What else gcc has that is strict and not about style; each where this
  # gcc knows it, since older ones lack some.
  set(extra -Wmissing-declarations -Wredundant-decls -Wzero-as-null-pointer-constant -Wunused-macros -Wextra-semi
            -Wctor-dtor-privacy -Wnon-virtual-dtor -Wsign-promo -Wduplicated-cond -Wduplicated-branches -Wlogical-op
            -Wcast-align=strict -Wformat=2 -Wmismatched-tags -Wredundant-tags -Wfloat-equal -Wdouble-promotion
            -Wimplicit-fallthrough=5 -Wstrict-null-sentinel -Wsuggest-override -Woverloaded-virtual -Warith-conversion
            -Wdeprecated-copy-dtor -Wcomma-subscript -Wvolatile -Wswitch-enum -Wswitch-default
            -Wconditionally-supported -Wnoexcept -Wpadded -Wctad-maybe-unsupported -Wstrict-overflow=5 -Walloca -Wvla
            -Wunused-const-variable=2 -Wcatch-value=3 -Wshift-overflow=2 -Wstringop-overflow=4 -Winvalid-constexpr)
else()
  message("skipped: ${COMPILER} is neither gcc nor clang, whose warnings this test names")
  return()
endif()
accepts(base_ok -std=c++17 ${flags})
if(NOT base_ok)
  message("skipped: ${COMPILER} does not compile C++17 with ${flags}")
  return()
endif()
accepts(all_known -std=c++17 ${flags} ${extra})
if(all_known)
  list(APPEND flags ${extra})
else()
  foreach(flag IN LISTS extra)
    accepts(known -std=c++17 ${flags} ${flag})
    if(known)
      list(APPEND flags ${flag})
    endif()
  endforeach()
endif()

# The library's own checks of bounds, and the sanitizers where they link and run.
list(APPEND flags -O2 -D_GLIBCXX_ASSERTIONS)
set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all)
accepts(sanitizers_ok ${sanitizers} RUN)
if(sanitizers_ok)
  list(APPEND flags ${sanitizers})
else()
  message("no sanitizers: ${COMPILER} cannot build and run a program with ${sanitizers}")
endif()
# The generated C units are the generator's, checked for warnings by the
# embed tests; here they only need the same sanitizers as the program.
set(c_flags -O2)
if(sanitizers_ok)
  list(APPEND c_flags ${sanitizers})
endif()

# Each standard once, by the first spelling the compiler knows.
set(standards "")
foreach(spellings IN ITEMS "c++17" "c++20" "c++23;c++2b" "c++26;c++2c")
  foreach(standard IN LISTS spellings)
    accepts(known -std=${standard})
    if(known)
      list(APPEND standards ${standard})
      break()
    endif()
  endforeach()
endforeach()

# Each way of storing the real collection: "" is none, the hand-written one alone.
set(stores "")
set(failed "")
if(EMBED)
  # Names that start one another, bytes above 0x7f, an empty and a 1-byte
  # file, and two that gzip makes far smaller, which the program names too.
  set(folder "${WORK}/folder")
  file(MAKE_DIRECTORY "${folder}/css" "${folder}/dir" "${folder}/dir-a")
  file(WRITE "${folder}/a" "text\n")
  file(WRITE "${folder}/a_b" "")
  file(WRITE "${folder}/dir/x" "x\n")
  file(WRITE "${folder}/dir-a/x" "y\n")
  file(WRITE "${folder}/été.txt" "été\n")
  string(REPEAT "<p>embedded, embedded</p>\n" 100 html)
  file(WRITE "${folder}/index.html" "${html}")
  file(WRITE "${folder}/css/site.css" "${html}")
  # CMake writes no 0 byte; printf's octal escapes do.
  execute_process(COMMAND sh -c "printf '\\377\\000\\200\\177\\303\\251' > a.b && printf '\\200' > dir.txt"
                  WORKING_DIRECTORY "${folder}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "could not write the folder's binary files with printf")
  endif()
  set(real_names a a.b a_b dir.txt dir/x dir-a/x index.html css/site.css "été.txt")
  file(WRITE "${WORK}/probe_deflate.c" "#include <libdeflate.h>\nint main(void) { return libdeflate_alloc_decompressor() == 0; }\n")
  execute_process(COMMAND "${COMPILER}" -x c "${WORK}/probe_deflate.c" -ldeflate -o "${WORK}/probe_deflate"
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  set(stores gzip)
  if(rc EQUAL 0)
    list(APPEND stores gzip-only)
  else()
    message("no gzip-only collection: ${COMPILER} does not link libdeflate (Debian: libdeflate-dev)")
  endif()
  foreach(store IN LISTS stores)
    set(out "${WORK}/real-${store}")
    execute_process(COMMAND "${EMBED}" collection all --name real --directory "${folder}" --out "${out}"
                            --compress ${store} --use-asm 1 --stamp "${out}/real.stamp"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out_text ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "hexarray-embed could not make the collection (--compress ${store}):\n${out_text}${err}")
    endif()
    set(objects_${store} "")
    foreach(unit real_files real_table)
      execute_process(COMMAND "${COMPILER}" -x c ${c_flags} "-I${out}" -c "${out}/${unit}.c" -o "${out}/${unit}.o"
                      RESULT_VARIABLE rc OUTPUT_VARIABLE out_text ERROR_VARIABLE err)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "FAILED to compile ${out}/${unit}.c: ${COMPILER} -x c ${c_flags}\n${out_text}${err}")
      endif()
      list(APPEND objects_${store} "${out}/${unit}.o")
    endforeach()
  endforeach()
  list(TRANSFORM stores PREPEND "real-")
endif()
list(PREPEND stores hand)

string(REPLACE ";" " " shown_flags "${flags}")
foreach(standard IN LISTS standards)
  foreach(store IN LISTS stores)
    string(REPLACE "+" "x" program "collection_view_${standard}_${store}")
    set(program "${WORK}/${program}")
    set(program_args "")
    set(real_flags "")
    if(store MATCHES "^real-(.*)")
      set(real_flags "-DTEST_REAL_COLLECTION=\"${CMAKE_MATCH_1}\"" "-I${WORK}/${store}" -x none
                     ${objects_${CMAKE_MATCH_1}})
      if(CMAKE_MATCH_1 STREQUAL "gzip-only")
        list(APPEND real_flags -ldeflate)
      endif()
      set(program_args "${folder}" ${real_names})
    endif()
    execute_process(COMMAND "${COMPILER}" -std=${standard} ${flags} "-I${SOURCE_DIR}/embed" "${test_source}"
                            ${real_flags} -o "${program}"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message("FAILED to compile (${store}): ${COMPILER} -std=${standard} ${shown_flags}\n${out}${err}")
      list(APPEND failed "${standard} ${store} (compile)")
      continue()
    endif()
    execute_process(COMMAND "${program}" ${program_args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message("FAILED to run (${store}): ${COMPILER} -std=${standard} ${shown_flags}: ${rc}\n${out}${err}")
      list(APPEND failed "${standard} ${store} (run)")
      continue()
    endif()
    message("passed (${store}): ${COMPILER} -std=${standard} ${shown_flags}")
  endforeach()
endforeach()
if(failed)
  message(FATAL_ERROR "${COMPILER} failed in: ${failed}")
endif()
