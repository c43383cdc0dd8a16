# The picture decoders (picture_input/), included by the top CMakeLists.txt
# once rgb565pack_core exists. Every library is optional: each decoder is
# compiled only where its library is found, and a build without any reads BMP
# alone and says which library it lacks when given another picture.
#   PNG:  libpng (find_package(PNG))          JPEG: libjpeg-turbo (find_package(JPEG))
#   GIF:  giflib (find_package(GIF))          WebP: libwebp, libwebpdemux (cmake/FindWebP.cmake)
#   stb_image (cmake/FindStb.cmake): PNG, JPEG and GIF where their libraries
#   are missing (Windows), and BMP of other layouts than the served one.
# The configure step says which it found, and names the Debian package that
# adds each one missing.
# RGB565PACK_DECODERS=OFF builds without any of them; cmake/bare-machine.cmake
# hides them all.
# The page (emscripten) decodes with the same libraries, built from Debian's
# sources by web/page_decoders.cmake, and with Debian's stb_image for BMP.
option(RGB565PACK_DECODERS "Read PNG, JPEG, GIF and WebP with the libraries that are found" ON)

target_sources(rgb565pack_core PRIVATE picture_input/picture_header.cc picture_input/picture_ends.cc
                                      picture_input/other_formats.cc)
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_SOURCE_DIR}/web/page_decoders.cmake)
endif()

target_sources(rgb565pack_core PRIVATE picture_input/picture_reader.cc
  picture_input/format_decoders.cc picture_input/picture_file.cc picture_input/decoded_picture.cc
  picture_input/bmp_decoder.cc)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(RGB565PACK_PICTURE_DECODERS "")
set(found_decoders "")
set(missing_decoders "")
set(missing_packages "")
if(RGB565PACK_DECODERS)
  # A program linked statically (the qemu legs) needs the static libraries.
  if(CMAKE_EXE_LINKER_FLAGS MATCHES "(^| )-static( |$)")
    set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
  endif()
endif()
# Each decoder: its find_package name, its source, its compile definition, the
# library to link (none for the header-only stb_image), the library's name as
# messages give it, what it reads, and the Debian package that adds it. The
# configure step names the package of each one missing, and so does the tool
# when it is given a picture that it cannot read for that lack
# (RGB565PACK_PACKAGE_<definition>).
foreach(decoder
    "PNG;png_decoder;LIBPNG;PNG::PNG;libpng;PNG;libpng-dev"
    "JPEG;jpeg_decoder;LIBJPEG;JPEG::JPEG;libjpeg-turbo;JPEG;libjpeg62-turbo-dev"
    "GIF;gif_decoder;GIFLIB;GIF::GIF;giflib;GIF;libgif-dev"
    "WebP;webp_decoder;LIBWEBP;WebP::WebP;libwebp;WebP;libwebp-dev"
    "Stb;stb_decoder;STB_IMAGE;;stb_image;BMP other than 24-bit bottom-up, and PNG, JPEG and GIF where their libraries are missing;libstb-dev")
  list(GET decoder 0 package)
  list(GET decoder 1 source)
  list(GET decoder 2 definition)
  list(GET decoder 3 library)
  list(GET decoder 4 library_name)
  list(GET decoder 5 formats)
  list(GET decoder 6 debian_package)
  set_property(SOURCE picture_input/format_decoders.cc APPEND PROPERTY COMPILE_DEFINITIONS
               RGB565PACK_PACKAGE_${definition}="${debian_package}")
  if(NOT RGB565PACK_DECODERS)
    continue()
  endif()
  if(library AND TARGET ${library})  # built here: the page's
    set(${package}_FOUND TRUE)
  else()
    find_package(${package} QUIET)
  endif()
  if(${package}_FOUND)
    target_sources(rgb565pack_core PRIVATE picture_input/${source}.cc)
    target_compile_definitions(rgb565pack_core PUBLIC RGB565PACK_WITH_${definition})
    if(library)
      target_link_libraries(rgb565pack_core PUBLIC ${library})
    else()
      target_include_directories(rgb565pack_core SYSTEM PRIVATE ${Stb_INCLUDE_DIR})
    endif()
    list(APPEND RGB565PACK_PICTURE_DECODERS ${definition})
    list(APPEND found_decoders ${library_name})
  elseif(WIN32 AND CMAKE_CROSSCOMPILING AND library)
    list(APPEND missing_decoders "${library_name} (${formats}), which Debian does not build for MinGW-w64")
  elseif(CMAKE_DISABLE_FIND_PACKAGE_${package})
    list(APPEND missing_decoders
         "${library_name} (${formats}), hidden by CMAKE_DISABLE_FIND_PACKAGE_${package} (Debian's ${debian_package} adds it)")
  else()
    list(APPEND missing_decoders "${library_name} (${formats}), which Debian's ${debian_package} adds")
    list(APPEND missing_packages ${debian_package})
  endif()
endforeach()
if(NOT RGB565PACK_DECODERS)
  message(STATUS "Picture decoders: none (RGB565PACK_DECODERS is OFF), so this build reads "
                 "24-bit bottom-up BMP pictures alone")
elseif(found_decoders)
  list(JOIN found_decoders ", " found_decoders)
  message(STATUS "Picture decoders found: ${found_decoders}; 24-bit bottom-up BMP needs none")
else()
  message(STATUS "Picture decoders found: none, so this build reads 24-bit bottom-up BMP "
                 "pictures alone")
endif()
foreach(missing IN LISTS missing_decoders)
  message(STATUS "Picture decoder missing: ${missing}")
endforeach()
if(missing_packages)
  list(JOIN missing_packages " " missing_packages)
  if(CMAKE_CROSSCOMPILING)
    message(STATUS "To read every format, install the target's ${missing_packages}, then "
                   "configure again")
  else()
    message(STATUS "To read every format: sudo apt install ${missing_packages}, then "
                   "configure again")
  endif()
endif()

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
