# The picture decoders (picture_input/), included by the top CMakeLists.txt
# once rgb565pack_core exists. Every library is optional: each decoder is
# compiled only where its library is found, and a build without any reads BMP
# alone and says which library it lacks when given another picture.
#   PNG:  libpng (find_package(PNG))          JPEG: libjpeg-turbo (find_package(JPEG))
#   GIF:  giflib (find_package(GIF))          WebP: libwebp, libwebpdemux (cmake/FindWebP.cmake)
#   stb_image (cmake/FindStb.cmake): PNG, JPEG and GIF where their libraries
#   are missing (Windows), and BMP of other layouts than the served one.
# RGB565PACK_DECODERS=OFF builds without any of them; cmake/bare-machine.cmake
# hides them all.
# The page (emscripten) takes the header check and the structure check only:
# the browser decodes.
option(RGB565PACK_DECODERS "Read PNG, JPEG, GIF and WebP with the libraries that are found" ON)

target_sources(rgb565pack_core PRIVATE picture_input/picture_header.cc picture_input/picture_ends.cc
                                      picture_input/other_formats.cc)
if(EMSCRIPTEN)
  return()
endif()

target_sources(rgb565pack_core PRIVATE picture_input/picture_reader.cc
  picture_input/format_decoders.cc picture_input/picture_file.cc picture_input/decoded_picture.cc
  picture_input/bmp_decoder.cc)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(RGB565PACK_PICTURE_DECODERS "")
if(RGB565PACK_DECODERS)
  # A program linked statically (the qemu legs) needs the static libraries.
  if(CMAKE_EXE_LINKER_FLAGS MATCHES "(^| )-static( |$)")
    set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
  endif()
  find_package(PNG QUIET)
  find_package(JPEG QUIET)
  find_package(GIF QUIET)
  find_package(WebP QUIET)
  find_package(Stb QUIET)
  # name: found, source, compile definition, library to link
  foreach(decoder "PNG;png_decoder;LIBPNG;PNG::PNG" "JPEG;jpeg_decoder;LIBJPEG;JPEG::JPEG"
                  "GIF;gif_decoder;GIFLIB;GIF::GIF" "WebP;webp_decoder;LIBWEBP;WebP::WebP")
    list(GET decoder 0 package)
    list(GET decoder 1 source)
    list(GET decoder 2 definition)
    list(GET decoder 3 library)
    if(${package}_FOUND)
      target_sources(rgb565pack_core PRIVATE picture_input/${source}.cc)
      target_compile_definitions(rgb565pack_core PUBLIC RGB565PACK_WITH_${definition})
      target_link_libraries(rgb565pack_core PUBLIC ${library})
      list(APPEND RGB565PACK_PICTURE_DECODERS ${definition})
    endif()
  endforeach()
  if(Stb_FOUND)
    target_sources(rgb565pack_core PRIVATE picture_input/stb_decoder.cc)
    target_compile_definitions(rgb565pack_core PUBLIC RGB565PACK_WITH_STB_IMAGE)
    target_include_directories(rgb565pack_core SYSTEM PRIVATE ${Stb_INCLUDE_DIR})
    list(APPEND RGB565PACK_PICTURE_DECODERS STB_IMAGE)
  endif()
endif()
message(STATUS "Picture decoders: ${RGB565PACK_PICTURE_DECODERS} (and the served BMP layout)")

# Our side of decoding runs a few times a picture, or a row at most, beside
# the libraries' loops: built for size, as the other cold code is. stb_image's
# own loops stay built for speed (it decodes every format on Windows).
if(NOT MSVC)
  set_source_files_properties(picture_input/picture_header.cc picture_input/picture_ends.cc
    picture_input/other_formats.cc
    picture_input/picture_reader.cc picture_input/format_decoders.cc
    picture_input/picture_file.cc picture_input/decoded_picture.cc picture_input/bmp_decoder.cc
    picture_input/png_decoder.cc picture_input/jpeg_decoder.cc picture_input/gif_decoder.cc
    picture_input/webp_decoder.cc
    PROPERTIES COMPILE_OPTIONS $<$<CONFIG:Release>:-Os>)
endif()
