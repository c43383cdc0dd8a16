# Builds for a Cortex-M0 (the micro:bit's nRF51822) with Debian's
# gcc-arm-none-eabi, the way a firmware SDK's toolchain file does: programs
# (compilers, and rgb565pack) come from the build machine, while libraries,
# headers and CMake packages are looked for only under the target's root. So
# find_package does not search the build machine's prefixes for rgb565pack:
# give it -Drgb565pack_DIR=<prefix>/share/rgb565pack/cmake. Installed beside
# the CMake package, with the start-up code and linker script in
# share/rgb565pack/display_reader/cortex_m0 (display_reader/README.md).
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/arm-none-eabi-cortex-m0.cmake ...
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(CMAKE_C_COMPILER arm-none-eabi-gcc)
set(CMAKE_CXX_COMPILER arm-none-eabi-g++)
set(CMAKE_ASM_COMPILER arm-none-eabi-gcc)
set(CMAKE_C_FLAGS_INIT "-mcpu=cortex-m0 -mthumb")
set(CMAKE_CXX_FLAGS_INIT "-mcpu=cortex-m0 -mthumb")
set(CMAKE_ASM_FLAGS_INIT "-mcpu=cortex-m0 -mthumb")
# The compiler checks compile a library, since a program needs the firmware's
# own start-up code and linker script.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_FIND_ROOT_PATH /usr/lib/arm-none-eabi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
