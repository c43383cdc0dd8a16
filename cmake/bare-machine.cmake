# A toolchain file that hides every optional package from find_package, as on a
# machine that has nothing but CMake and a C++ compiler: the test and benchmark
# libraries, Python, and the picture decoders' libraries (which leaves the tool
# reading BMP alone). Given through the environment, it checks that the tool
# builds there:
#   CMAKE_TOOLCHAIN_FILE=cmake/bare-machine.cmake cmake --workflow --preset example
foreach(package GTest benchmark Python Python3 PythonInterp PNG JPEG GIF WebP Stb ZLIB)
  set(CMAKE_DISABLE_FIND_PACKAGE_${package} ON)
endforeach()
