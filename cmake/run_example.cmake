# The README's first command: makes the bundled example in DIR and runs the
# programs on it as the README's quick start does, showing what they print.
# - Picture mode in DIR: the named pictures in DIR/icons (BMP files, which
#   every build reads, and a PNG, JPEG, GIF and WebP picture for each format
#   that this build reads), `rgb565pack icons/`, `rgb565unpack --check`, then
#   `rgb565unpack` for the previews and the contact sheet.
# - The numbered series in DIR/numbered: `rgb565pack` with no arguments.
# Any exit status other than the expected one fails the step.
#   cmake -DMAKE_EXAMPLE=... -DRGB565PACK=... -DRGB565UNPACK=... -DDIR=...
#         -DFIXTURES=<source>/picture_input/fixtures -DDECODERS=LIBPNG,LIBJPEG,...
#         -P run_example.cmake
cmake_minimum_required(VERSION 3.25)  # the policies of the project's CMake
string(REPLACE "," ";" decoders "${DECODERS}")

# Runs a program in `folder`; fails unless it ends with `expected`.
function(run expected folder)
  string(JOIN " " shown ${ARGN})
  get_filename_component(program "${RGB565PACK}" DIRECTORY)
  string(REPLACE "${program}/" "" shown "${shown}")
  message(STATUS "In ${folder}: ${shown}")
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${folder}" RESULT_VARIABLE status)
  if(NOT status STREQUAL "${expected}")
    message(FATAL_ERROR "${shown} ended with exit status ${status}, not ${expected}")
  endif()
endfunction()

file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")

# The pictures: a format joins the example where this build reads it.
set(png_option "")
set(not_read "")
if("LIBPNG" IN_LIST decoders OR "STB_IMAGE" IN_LIST decoders)
  set(png_option --png)
else()
  list(APPEND not_read "PNG")
endif()
execute_process(COMMAND "${MAKE_EXAMPLE}" --pictures "${DIR}/icons" ${png_option}
                COMMAND_ERROR_IS_FATAL ANY)
foreach(format "JPEG;LIBJPEG;jpeg_444.jpg;photo.jpg" "GIF;GIFLIB;gif_transparent.gif;logo.gif"
               "WebP;LIBWEBP;webp_lossy_alpha.webp;sticker.webp")
  list(GET format 0 name)
  list(GET format 1 decoder)
  list(GET format 2 fixture)
  list(GET format 3 file)
  if(decoder IN_LIST decoders OR (NOT name STREQUAL "WebP" AND "STB_IMAGE" IN_LIST decoders))
    file(COPY_FILE "${FIXTURES}/${fixture}" "${DIR}/icons/${file}")
  else()
    list(APPEND not_read "${name}")
  endif()
endforeach()
message(STATUS "Picture mode, as the README's quick start runs it:")
if(not_read)
  list(POP_BACK not_read last)
  list(JOIN not_read ", " not_read)
  if(not_read)
    set(last "${not_read} or ${last}")
  endif()
  message(STATUS "This build reads no ${last} pictures (the configure step named the "
                 "package that adds each), so the example has only its BMP pictures.")
endif()
run(0 "${DIR}" "${RGB565PACK}" icons/)
run(0 "${DIR}" "${RGB565UNPACK}" --check)
run(0 "${DIR}" "${RGB565UNPACK}")
file(STRINGS "${DIR}/BMP_DATA/pictures.h" constants REGEX "^#define PICTURE_")
list(JOIN constants "\n   " constants)
message(STATUS "BMP_DATA/pictures.h, for the firmware:\n   ${constants}")
message(STATUS "Open ${DIR}/BMP_PREVIEW/index.html in a browser to see each picture as the "
               "panel will show it.")

# The numbered series, as rgb565pack has always converted it: exit status 1.
message(STATUS "The numbered series BMP_FILE/000.bmp to 003.bmp, as rgb565pack has always "
               "converted it (its exit status is 1):")
execute_process(COMMAND "${MAKE_EXAMPLE}" "${DIR}/numbered" COMMAND_ERROR_IS_FATAL ANY)
run(1 "${DIR}/numbered" "${RGB565PACK}")
foreach(name TABLE.BIN BMPDATA.BIN)
  file(SIZE "${DIR}/numbered/BMP_DATA/${name}" bytes)
  message(STATUS "Wrote ${DIR}/numbered/BMP_DATA/${name}: ${bytes} bytes")
endforeach()
