# Cross-builds the Windows console program (rgb565pack.exe) with MinGW-w64
# (Debian's g++-mingw-w64-x86-64):
#   cmake --preset windows && cmake --build --preset windows
# It reads PNG, JPEG, GIF and BMP through stb_image (Debian's libstb-dev,
# header-only), since Debian has no MinGW-w64 builds of the libraries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The "posix" thread model (winpthreads, linked statically like the rest):
# the programs use std::thread, and the fault tests' GoogleTest std::mutex,
# which MinGW-w64's "win32" model does not have.
set(MINGW_THREADS posix CACHE STRING "MinGW-w64 thread model: posix or win32")
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-${MINGW_THREADS})
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-${MINGW_THREADS})
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program links statically, so that it runs on any Windows with no MinGW
# runtime DLL beside it, and a release build is stripped.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT -s)
set(CMAKE_EXE_LINKER_FLAGS_MINSIZEREL_INIT -s)
