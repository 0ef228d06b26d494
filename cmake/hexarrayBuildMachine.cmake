# In a cross build with hexarray in its tree (add_subdirectory, FetchContent),
# hexarray::hexarray is the tool for the build machine, for a project's own
# steps that run it (the embedding functions run hexarray-embed, which
# hexarrayEmbed.cmake builds for the build machine the same way, when CMake
# configures). It comes from HEXARRAY_EXECUTABLE when that names one
# already there; otherwise hexarray is built as a native project of its
# own, with the build machine's own C++ compiler, when a step needs it.
set(HEXARRAY_EXECUTABLE "" CACHE FILEPATH
  "A hexarray that runs on the build machine, for a cross build's own steps (empty: build one)")

add_executable(hexarray::hexarray IMPORTED GLOBAL)

if(HEXARRAY_EXECUTABLE)
  if(NOT EXISTS "${HEXARRAY_EXECUTABLE}" OR IS_DIRECTORY "${HEXARRAY_EXECUTABLE}")
    message(FATAL_ERROR "HEXARRAY_EXECUTABLE is '${HEXARRAY_EXECUTABLE}', which is not a program")
  endif()
  set_target_properties(hexarray::hexarray PROPERTIES IMPORTED_LOCATION "${HEXARRAY_EXECUTABLE}")
  message(STATUS "hexarray for the build machine: ${HEXARRAY_EXECUTABLE}")
  return()
endif()

include(ExternalProject)
set(host_dir "${CMAKE_CURRENT_BINARY_DIR}/build-machine")
set(host_tool "${host_dir}/hexarray${CMAKE_HOST_EXECUTABLE_SUFFIX}")
# The variables that carry a cross toolchain into a new configure, when a
# user exports them for the target, are dropped for this one.
ExternalProject_Add(hexarray_build_machine
  SOURCE_DIR "${PROJECT_SOURCE_DIR}"
  BINARY_DIR "${host_dir}"
  CONFIGURE_COMMAND
    "${CMAKE_COMMAND}" -E env --unset=CC --unset=CXX --unset=CFLAGS --unset=CXXFLAGS --unset=CPPFLAGS
      --unset=LDFLAGS --unset=CMAKE_TOOLCHAIN_FILE
    "${CMAKE_COMMAND}" -S <SOURCE_DIR> -B <BINARY_DIR> -G "${CMAKE_GENERATOR}"
      "-DCMAKE_MAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}" -DCMAKE_BUILD_TYPE=Release
      -DBUILD_TESTING=OFF -DHEXARRAY_INSTALL=OFF
  BUILD_COMMAND "${CMAKE_COMMAND}" --build <BINARY_DIR> --target hexarray --config Release
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS "${host_tool}")
# The inner build runs when a file it builds the tool from changes, so a
# build with nothing changed prints nothing of it, and an edit of hexarray
# still gives a new tool that everything is embedded again with. A new
# source file comes with an edit of common-build.txt, which configures this
# project again and so takes it into this list.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/common-build.txt")
file(GLOB_RECURSE host_sources "${PROJECT_SOURCE_DIR}/src/*")
ExternalProject_Add_StepDependencies(hexarray_build_machine build
  "${PROJECT_SOURCE_DIR}/CMakeLists.txt" "${PROJECT_SOURCE_DIR}/common-build.txt" "${PROJECT_SOURCE_DIR}/VERSION"
  "${PROJECT_SOURCE_DIR}/cmake/hexarrayCommon.cmake" ${host_sources})
set_target_properties(hexarray::hexarray PROPERTIES
  IMPORTED_LOCATION "${host_tool}"
  HEXARRAY_BUILT_BY hexarray_build_machine)
message(STATUS "hexarray for the build machine: built in ${host_dir}")
