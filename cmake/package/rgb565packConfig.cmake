# find_package(rgb565pack CONFIG) reads this file, installed in
# <prefix>/share/rgb565pack/cmake/. rgb565pack.cmake, beside it, finds the
# program and defines rgb565pack_add_pictures and rgb565pack::reader.
include("${CMAKE_CURRENT_LIST_DIR}/rgb565pack.cmake")
if(NOT RGB565PACK_EXECUTABLE)
  set(rgb565pack_FOUND FALSE)
  set(rgb565pack_NOT_FOUND_MESSAGE "the program rgb565pack is neither beside the package nor \
on the PATH; set RGB565PACK_EXECUTABLE to it")
endif()
