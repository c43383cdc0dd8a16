# The page's decoders: libpng, libjpeg-turbo, giflib and libwebp (with zlib),
# compiled to WebAssembly from Debian's sources of the very libraries that the
# command line links, so that the page decodes with the command line's own
# decoders (picture_input/), row by row, and gives the same bytes and the same
# refusals. scripts/fetch-decoder-sources.sh fetches the sources into
# RGB565PACK_DECODER_SOURCES; a configure without them stops and says so.
# Included by cmake/picture_decoders.cmake in an emscripten build. Each
# library is built here from its own source list, with the configuration
# that Debian's build gives it where it matters to the pixels (libjpeg-turbo:
# the libjpeg 6.2 interface with arithmetic decoding; libpng: its default
# options), and without the SIMD that WebAssembly lacks: libjpeg-turbo's and
# libwebp's SIMD code gives the same pixels as their plain C.
set(RGB565PACK_DECODER_SOURCES "${CMAKE_SOURCE_DIR}/build/decoder-sources" CACHE PATH
    "Debian's sources of libpng, libjpeg-turbo, giflib, libwebp and zlib, as scripts/fetch-decoder-sources.sh leaves them")
set(decoder_sources ${RGB565PACK_DECODER_SOURCES})
foreach(library libpng libjpeg-turbo giflib libwebp zlib)
  if(NOT IS_DIRECTORY ${decoder_sources}/${library})
    message(FATAL_ERROR "The page decodes with Debian's sources of libpng, libjpeg-turbo, giflib, "
                        "libwebp and zlib, and ${decoder_sources}/${library} is missing: run "
                        "scripts/fetch-decoder-sources.sh ${decoder_sources} (it needs apt), then configure again")
  endif()
endforeach()

# The libraries' own code, with their own warnings: none of ours apply.
function(add_decoder_library name folder)
  list(TRANSFORM ARGN PREPEND ${decoder_sources}/${folder}/)
  add_library(${name} STATIC ${ARGN})
  target_compile_options(${name} PRIVATE -w)
endfunction()

add_decoder_library(page_zlib zlib adler32.c crc32.c inffast.c inflate.c inftrees.c zutil.c
                    deflate.c trees.c compress.c uncompr.c)
target_include_directories(page_zlib SYSTEM PUBLIC ${decoder_sources}/zlib)

# libpng's default options, as its own build writes them (pnglibconf.h).
configure_file(${decoder_sources}/libpng/scripts/pnglibconf.h.prebuilt
               ${CMAKE_BINARY_DIR}/page_decoders/png/pnglibconf.h COPYONLY)
add_decoder_library(page_png libpng png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c
                    pngrio.c pngrtran.c pngrutil.c pngset.c pngtrans.c)
target_compile_definitions(page_png PRIVATE PNG_ARM_NEON_OPT=0 PNG_POWERPC_VSX_OPT=0
                                            PNG_INTEL_SSE_OPT=0 PNG_MIPS_MSA_OPT=0)
target_include_directories(page_png SYSTEM PUBLIC ${decoder_sources}/libpng
                                                  ${CMAKE_BINARY_DIR}/page_decoders/png)
target_link_libraries(page_png PUBLIC page_zlib)

# libjpeg-turbo's configuration headers, as its CMake build writes them
# for a 32-bit target without SIMD, into `folder`. A function, so that the
# many names its templates use (VERSION, BUILD, CMAKE_PROJECT_NAME...) stay
# its own.
function(write_libjpeg_headers from folder)
  file(STRINGS ${from}/CMakeLists.txt jpeg_version REGEX "^set\\(VERSION [0-9.]+\\)")
  string(REGEX MATCH "([0-9]+)\\.([0-9]+)\\.([0-9]+)" VERSION "${jpeg_version}")
  math(EXPR LIBJPEG_TURBO_VERSION_NUMBER
       "${CMAKE_MATCH_1} * 1000000 + ${CMAKE_MATCH_2} * 1000 + ${CMAKE_MATCH_3}")
  set(JPEG_LIB_VERSION 62)
  set(BITS_IN_JSAMPLE 8)
  set(C_ARITH_CODING_SUPPORTED 1)
  set(D_ARITH_CODING_SUPPORTED 1)
  set(MEM_SRCDST_SUPPORTED 1)
  set(WITH_SIMD 0)
  set(RIGHT_SHIFT_IS_UNSIGNED 0)
  set(BUILD "rgb565pack page")
  set(INLINE "__inline__ __attribute__((always_inline))")
  set(THREAD_LOCAL "")
  set(CMAKE_PROJECT_NAME libjpeg-turbo)
  set(SIZE_T 4)
  set(HAVE_BUILTIN_CTZL 1)
  set(HAVE_INTRIN_H 0)
  configure_file(${from}/jconfig.h.in ${folder}/jconfig.h)
  configure_file(${from}/jconfigint.h.in ${folder}/jconfigint.h)
  file(STRINGS ${from}/CMakeLists.txt jpeg_years REGEX "^set\\(COPYRIGHT_YEAR ")
  string(REGEX REPLACE "^set\\(COPYRIGHT_YEAR \"([^\"]*)\"\\)" "\\1" COPYRIGHT_YEAR "${jpeg_years}")
  configure_file(${from}/jversion.h.in ${folder}/jversion.h)
endfunction()
write_libjpeg_headers(${decoder_sources}/libjpeg-turbo ${CMAKE_BINARY_DIR}/page_decoders/jpeg)
add_decoder_library(page_jpeg libjpeg-turbo jaricom.c jdarith.c jcomapi.c jdapimin.c jdapistd.c
  jdatasrc.c jdcoefct.c jdcolor.c jddctmgr.c jdhuff.c jdicc.c jdinput.c jdmainct.c jdmarker.c
  jdmaster.c jdmerge.c jdphuff.c jdpostct.c jdsample.c jdtrans.c jerror.c jidctflt.c jidctfst.c
  jidctint.c jidctred.c jquant1.c jquant2.c jutils.c jmemmgr.c jmemnobs.c jsimd_none.c)
target_include_directories(page_jpeg SYSTEM PUBLIC ${decoder_sources}/libjpeg-turbo
                                                   ${CMAKE_BINARY_DIR}/page_decoders/jpeg)

add_decoder_library(page_gif giflib dgif_lib.c gif_err.c gif_hash.c gifalloc.c
                    openbsd-reallocarray.c)
target_include_directories(page_gif SYSTEM PUBLIC ${decoder_sources}/giflib)

file(GLOB webp_sources RELATIVE ${decoder_sources}/libwebp
     ${decoder_sources}/libwebp/src/dec/*.c ${decoder_sources}/libwebp/src/dsp/*.c ${decoder_sources}/libwebp/src/utils/*.c
     ${decoder_sources}/libwebp/src/demux/*.c)
add_decoder_library(page_webp libwebp ${webp_sources})
target_include_directories(page_webp PRIVATE ${decoder_sources}/libwebp)
target_include_directories(page_webp SYSTEM PUBLIC ${decoder_sources}/libwebp/src)

# Their licences, which the page carries (web/make_page.cmake): a name and
# the files that hold its licence, for each. zlib's is at the end of its
# README, cut out here. (stb_image, for BMP, is in the public domain.)
file(READ ${decoder_sources}/zlib/README zlib_readme)
string(FIND "${zlib_readme}" "Copyright notice:" zlib_notice)
string(SUBSTRING "${zlib_readme}" ${zlib_notice} -1 zlib_notice)
file(WRITE ${CMAKE_BINARY_DIR}/page_decoders/zlib_licence.txt "${zlib_notice}")
set(RGB565PACK_PAGE_LICENCES ${CMAKE_BINARY_DIR}/page_decoders/licences.txt)
file(WRITE ${RGB565PACK_PAGE_LICENCES}
  "libpng|${decoder_sources}/libpng/LICENSE\n"
  "libjpeg-turbo|${decoder_sources}/libjpeg-turbo/LICENSE.md|${decoder_sources}/libjpeg-turbo/README.ijg\n"
  "giflib|${decoder_sources}/giflib/COPYING\n"
  "libwebp|${decoder_sources}/libwebp/COPYING\n"
  "zlib|${CMAKE_BINARY_DIR}/page_decoders/zlib_licence.txt\n")

# The names that cmake/picture_decoders.cmake links, as find_package would
# give them; it finds each of these and looks no further.
foreach(target "PNG::PNG;page_png" "JPEG::JPEG;page_jpeg" "GIF::GIF;page_gif"
               "WebP::WebP;page_webp")
  list(GET target 0 name)
  list(GET target 1 library)
  add_library(${name} ALIAS ${library})
endforeach()
