# Compiles embed/hexarray_http.c, which is copied into a user's program and
# built with whatever flags it has, with one compiler in each standard it is
# written for, every warning named in its header's promise an error: C89 on,
# and C++98 on where the compiler is a C++ one.
#   cmake -DCOMPILER=<path> -DSOURCE_DIR=<hexarray source> -DWORK=<scratch dir> -P http_resolver_strict_test.cmake
cmake_minimum_required(VERSION 3.18)

if(NOT EXISTS "${COMPILER}")
  message("skipped: ${COMPILER} does not exist")
  return()
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
get_filename_component(name "${COMPILER}" NAME)
if(name MATCHES "[+][+]")
  set(language -x c++)
  set(standards c++98 c++11 c++14 c++17 c++20)
else()
  set(language -x c)
  set(standards c89 c99 c11 c17)
endif()
set(failed "")
foreach(standard IN LISTS standards)
  execute_process(
    COMMAND "${COMPILER}" ${language} -std=${standard} -Wall -Wextra -Wconversion -Wsign-conversion -Wcast-qual
            -pedantic-errors -Werror -c "${SOURCE_DIR}/embed/hexarray_http.c" -o "${WORK}/${standard}.o"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    string(APPEND failed "-std=${standard}:\n${out}\n")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "${name} does not compile embed/hexarray_http.c cleanly in\n${failed}")
endif()
message(STATUS "${name}: embed/hexarray_http.c compiles without a warning in ${standards}")
