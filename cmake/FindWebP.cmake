# Finds libwebp's decoder and libwebpdemux (Debian's libwebp-dev), for
# find_package(WebP), so that CMAKE_DISABLE_FIND_PACKAGE_WebP hides them as it
# hides any package. Defines WebP_FOUND and the imported target WebP::WebP.
find_path(WebP_INCLUDE_DIR webp/decode.h)
find_library(WebP_LIBRARY NAMES webp)
find_library(WebP_DEMUX_LIBRARY NAMES webpdemux)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(WebP REQUIRED_VARS WebP_LIBRARY WebP_DEMUX_LIBRARY WebP_INCLUDE_DIR)
if(WebP_FOUND AND NOT TARGET WebP::WebP)
  add_library(WebP::WebP INTERFACE IMPORTED)
  # A static libwebp needs the maths library and, built with threads, pthreads.
  set(webp_libraries ${WebP_DEMUX_LIBRARY} ${WebP_LIBRARY})
  if(UNIX)
    find_package(Threads)
    list(APPEND webp_libraries m)
    if(Threads_FOUND)
      list(APPEND webp_libraries Threads::Threads)
    endif()
  endif()
  set_target_properties(WebP::WebP PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${WebP_INCLUDE_DIR}"
                                              INTERFACE_LINK_LIBRARIES "${webp_libraries}")
endif()
mark_as_advanced(WebP_INCLUDE_DIR WebP_LIBRARY WebP_DEMUX_LIBRARY)
