# Firmware for a Cortex-M4 with an FPU, with Debian's gcc-arm-none-eabi and
# libnewlib-arm-none-eabi: no operating system, C only. Libraries built for
# the target (libdeflate, for a collection stored compressed) are found
# under the prefixes given as CMAKE_FIND_ROOT_PATH and never the build
# machine's own, which the linker could not use:
#   -DCMAKE_FIND_ROOT_PATH=/opt/cortex-m4
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-none-eabi-gcc)
set(CMAKE_C_FLAGS_INIT "-mcpu=cortex-m4 -mthumb -mfloat-abi=hard -mfpu=fpv4-sp-d16 -ffunction-sections -fdata-sections")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--gc-sections")
# A program cannot link without the startup code and system calls that a
# board's project chooses (--specs=nosys.specs, rdimon.specs), so CMake's
# compiler check stops at a library.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# The compiler's own C library, so that the search is rooted even where no
# prefix is given.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/lib/arm-none-eabi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
