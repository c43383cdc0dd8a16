# Makes rgb565pack_add_pictures available to a firmware build that takes the
# reader as an ESP-IDF component or a Zephyr module: the CMake module of the
# rgb565pack source (../cmake/package) or of an installed rgb565pack
# (../cmake), else the package wherever find_package finds it. Without any,
# the command stays undefined and the build names it when it is called.
if(NOT COMMAND rgb565pack_add_pictures)
  foreach(_rgb565pack_module "${CMAKE_CURRENT_LIST_DIR}/../cmake/package/rgb565pack.cmake"
                             "${CMAKE_CURRENT_LIST_DIR}/../cmake/rgb565pack.cmake")
    if(EXISTS "${_rgb565pack_module}")
      include("${_rgb565pack_module}")
      break()
    endif()
  endforeach()
  if(NOT COMMAND rgb565pack_add_pictures)
    find_package(rgb565pack 1.0 CONFIG QUIET)
  endif()
endif()
