# Pictures packed in the firmware's own build. Installed in
# <prefix>/share/rgb565pack/cmake/; find_package(rgb565pack CONFIG) includes it,
# and so may a project itself:
#   include(<prefix>/share/rgb565pack/cmake/rgb565pack.cmake)
#
#   rgb565pack_add_pictures(<target> PICTURES <file or glob>...
#                           [BACKGROUND <colour>] [DITHER none|ordered]
#                           [HARD_EDGES [<alpha>]] [OUTPUT_DIRECTORY <dir>]
#                           [BYTE_ORDER low-first|high-first] [C_SOURCE]
#                           [LINK_PAIR])
#
# packs the pictures at build time with rgb565pack, the program on the build
# machine, into OUTPUT_DIRECTORY (<target>_pictures in the current binary
# folder): TABLE.BIN, BMPDATA.BIN, names.txt and pictures.h. Relative paths and
# globs are taken from the current source folder; a glob is looked at again on
# every build (CONFIGURE_DEPENDS), so that a picture added or removed is
# packed. The pictures are packed again only when one of them, an option, the
# list of pictures or the program changed; pictures.h keeps its date when its
# bytes do not change, so that what includes it is not compiled again. The
# folder is on the target's include path (#include "pictures.h"), and the
# pictures are packed before any of the target's sources is compiled. BACKGROUND,
# DITHER, HARD_EDGES and BYTE_ORDER are rgb565pack's --background, --dither,
# --hard-edges and --byte-order.
#
# C_SOURCE also writes the pair as C arrays, pictures.c (rgb565pack
# --c-source), and compiles it into the target: pictures.h declares
# rgb565pack_table_bin, rgb565pack_bmpdata_bin and their sizes, for a memory
# source, on any compiler and target (one target per program, as the names
# are fixed).
#
# LINK_PAIR also links TABLE.BIN and BMPDATA.BIN into the target's read-only
# data, each at a 4-byte boundary, between the symbols that rgb565pack_pair.h
# declares (rgb565pack_table, rgb565pack_table_end, rgb565pack_data,
# rgb565pack_data_end): a memory source for the display reader. It is a C file
# whose assembly includes the two files (.incbin), for GCC and Clang on ELF
# targets (arm-none-eabi, Xtensa and RISC-V ESP32s, Linux); one target per
# program may use it, since the symbols' names are fixed.
#
# rgb565pack::reader is the display reader, rgb565pack_reader.c, compiled into
# whatever links it, with that target's compiler and flags, and its header on
# the include path. Link it into one target of a program only.
#
# rgb565pack::lvgl, rgb565pack::esp_lcd, rgb565pack::zephyr and
# rgb565pack::tft_espi are the display adapters the same way (each with the
# reader; TFT_eSPI's is a header): the adapter's source, compiled into what
# links it, and the adapters' folder on its include path. The library itself
# (LVGL, ESP-IDF's esp_lcd, Zephyr, TFT_eSPI) is the firmware's to link.
#
# The program: RGB565PACK_EXECUTABLE, by default rgb565pack beside this package
# (<prefix>/bin, or the folder above for the Windows zip), else on the PATH. It
# is never looked for under a cross build's CMAKE_FIND_ROOT_PATH: it runs on the
# build machine.

if(CMAKE_VERSION VERSION_LESS 3.18)
  message(FATAL_ERROR "rgb565pack.cmake needs CMake 3.18 or newer")
endif()

get_filename_component(_rgb565pack_dir "${CMAKE_CURRENT_LIST_DIR}" ABSOLUTE)
set_property(GLOBAL PROPERTY RGB565PACK_MODULE_DIR "${_rgb565pack_dir}")

find_program(RGB565PACK_EXECUTABLE rgb565pack
  PATHS "${_rgb565pack_dir}/../../../bin" "${_rgb565pack_dir}/.."
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
  DOC "rgb565pack on the build machine, run by rgb565pack_add_pictures")
find_program(RGB565PACK_EXECUTABLE rgb565pack NO_CMAKE_FIND_ROOT_PATH
  DOC "rgb565pack on the build machine, run by rgb565pack_add_pictures")

if(NOT TARGET rgb565pack::reader)
  # Installed, display_reader/ is beside cmake/; in the source, one folder up.
  get_filename_component(_rgb565pack_reader "${_rgb565pack_dir}/../display_reader" ABSOLUTE)
  if(NOT EXISTS "${_rgb565pack_reader}/rgb565pack_reader.c")
    get_filename_component(_rgb565pack_reader "${_rgb565pack_dir}/../../display_reader" ABSOLUTE)
  endif()
  add_library(rgb565pack::reader INTERFACE IMPORTED)
  set_target_properties(rgb565pack::reader PROPERTIES
    INTERFACE_SOURCES "${_rgb565pack_reader}/rgb565pack_reader.c"
    INTERFACE_INCLUDE_DIRECTORIES "${_rgb565pack_reader}")
  set(_rgb565pack_adapters "${_rgb565pack_reader}/examples/adapters")
  foreach(_rgb565pack_adapter lvgl esp_lcd zephyr tft_espi)
    add_library(rgb565pack::${_rgb565pack_adapter} INTERFACE IMPORTED)
    set_target_properties(rgb565pack::${_rgb565pack_adapter} PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${_rgb565pack_adapters}"
      INTERFACE_LINK_LIBRARIES rgb565pack::reader)
    if(NOT _rgb565pack_adapter STREQUAL "tft_espi")
      set_target_properties(rgb565pack::${_rgb565pack_adapter} PROPERTIES
        INTERFACE_SOURCES "${_rgb565pack_adapters}/rgb565pack_${_rgb565pack_adapter}.c")
    endif()
  endforeach()
  unset(_rgb565pack_adapter)
  unset(_rgb565pack_adapters)
  unset(_rgb565pack_reader)
endif()
unset(_rgb565pack_dir)

# Writes `content` to `file` only when the file holds something else, so that
# its date moves only when what it says does.
function(_rgb565pack_write_if_changed file content)
  set(old "")
  if(EXISTS "${file}")
    file(READ "${file}" old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE "${file}" "${content}")
  endif()
endfunction()

function(rgb565pack_add_pictures target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "LINK_PAIR;C_SOURCE"
                        "BACKGROUND;DITHER;OUTPUT_DIRECTORY;BYTE_ORDER" "PICTURES;HARD_EDGES")
  set(fail "rgb565pack_add_pictures(${target})")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${fail}: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  set(plain_hard_edges FALSE)
  if("HARD_EDGES" IN_LIST arg_KEYWORDS_MISSING_VALUES)  # its alpha is optional
    set(plain_hard_edges TRUE)
    list(REMOVE_ITEM arg_KEYWORDS_MISSING_VALUES HARD_EDGES)
  endif()
  if(arg_KEYWORDS_MISSING_VALUES)
    message(FATAL_ERROR "${fail}: no value after ${arg_KEYWORDS_MISSING_VALUES}")
  endif()
  if(NOT TARGET "${target}")
    message(FATAL_ERROR "${fail}: no such target")
  endif()
  get_target_property(type "${target}" TYPE)
  get_target_property(imported "${target}" IMPORTED)
  if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY" OR imported)
    message(FATAL_ERROR "${fail}: the target must compile sources of its own")
  endif()
  if(NOT RGB565PACK_EXECUTABLE)
    message(FATAL_ERROR "${fail}: rgb565pack was not found beside this package or on the "
                        "PATH; set RGB565PACK_EXECUTABLE to the program")
  endif()

  # The pictures: files, or globs that must match at least one.
  set(pictures "")
  foreach(entry IN LISTS arg_PICTURES)
    get_filename_component(path "${entry}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(EXISTS "${path}" AND NOT IS_DIRECTORY "${path}")
      list(APPEND pictures "${path}")
    elseif(entry MATCHES "[*?[]")
      file(GLOB matched CONFIGURE_DEPENDS LIST_DIRECTORIES false "${path}")
      if(NOT matched)
        message(FATAL_ERROR "${fail}: no picture matches ${entry}")
      endif()
      list(APPEND pictures ${matched})
    elseif(IS_DIRECTORY "${path}")
      message(FATAL_ERROR "${fail}: ${entry} is a folder; give its pictures, as ${entry}/*.png")
    else()
      get_source_file_property(generated "${path}" GENERATED)
      if(NOT generated)
        message(FATAL_ERROR "${fail}: no such picture: ${entry}")
      endif()
      list(APPEND pictures "${path}")  # made earlier in the build
    endif()
  endforeach()
  list(REMOVE_DUPLICATES pictures)
  list(LENGTH pictures count)
  if(count EQUAL 0)
    message(FATAL_ERROR "${fail}: PICTURES names no picture")
  endif()

  set(options "")
  if(DEFINED arg_BACKGROUND)
    list(APPEND options "--background=${arg_BACKGROUND}")
  endif()
  if(DEFINED arg_DITHER)
    if(NOT arg_DITHER MATCHES "^(none|ordered)$")
      message(FATAL_ERROR "${fail}: DITHER is none or ordered, not ${arg_DITHER}")
    endif()
    list(APPEND options "--dither=${arg_DITHER}")
  endif()
  if(DEFINED arg_BYTE_ORDER)
    if(NOT arg_BYTE_ORDER MATCHES "^(low-first|high-first)$")
      message(FATAL_ERROR "${fail}: BYTE_ORDER is low-first or high-first, not ${arg_BYTE_ORDER}")
    endif()
    list(APPEND options "--byte-order=${arg_BYTE_ORDER}")
  endif()
  if(arg_C_SOURCE)
    if(NOT CMAKE_C_COMPILER_LOADED)
      message(FATAL_ERROR "${fail}: C_SOURCE compiles a C file: enable C in project()")
    endif()
    list(APPEND options "--c-source=pictures.c")
  endif()
  if(DEFINED arg_HARD_EDGES)
    list(LENGTH arg_HARD_EDGES n)
    if(n GREATER 1)
      message(FATAL_ERROR "${fail}: HARD_EDGES takes one alpha at most: ${arg_HARD_EDGES}")
    endif()
    list(APPEND options "--hard-edges=${arg_HARD_EDGES}")
  elseif(plain_hard_edges)
    list(APPEND options "--hard-edges")
  endif()

  if(NOT DEFINED arg_OUTPUT_DIRECTORY)
    set(arg_OUTPUT_DIRECTORY "${target}_pictures")
  endif()
  get_filename_component(dir "${arg_OUTPUT_DIRECTORY}" ABSOLUTE
                         BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  get_property(taken GLOBAL PROPERTY RGB565PACK_OUTPUT_DIRECTORIES)
  if(dir IN_LIST taken)
    message(FATAL_ERROR "${fail}: ${dir} already holds the pictures of another call")
  endif()
  set_property(GLOBAL APPEND PROPERTY RGB565PACK_OUTPUT_DIRECTORIES "${dir}")
  if(TARGET "${target}_pictures")
    message(FATAL_ERROR "${fail}: a target ${target}_pictures exists already")
  endif()
  file(MAKE_DIRECTORY "${dir}")

  # The whole command line, in a file that changes with it and that the
  # command depends on: so a changed option, or a picture added with an old
  # date or removed, packs again whatever the generator tracks by itself
  # (Ninja and Makefiles also rerun a command whose line changed; generators
  # that look only at dates do not).
  set(command "${RGB565PACK_EXECUTABLE}" --quiet "--output=${dir}" ${options} -- ${pictures})
  list(JOIN command "\n" line)
  _rgb565pack_write_if_changed("${dir}/rgb565pack_command.txt" "${line}\n")

  # The stamp is the command's one output: the four files are byproducts, and
  # rgb565pack leaves names.txt and pictures.h alone (their dates too) when
  # their bytes would not change, so that a picture that only changed its
  # pixels does not make the target's sources compile again.
  set(stamp "${dir}/rgb565pack.stamp")
  set(program "")
  if(IS_ABSOLUTE "${RGB565PACK_EXECUTABLE}")
    set(program "${RGB565PACK_EXECUTABLE}")  # a new rgb565pack packs again
  endif()
  set(c_source "")
  if(arg_C_SOURCE)
    set(c_source "${dir}/pictures.c")
  endif()
  add_custom_command(OUTPUT "${stamp}"
    BYPRODUCTS "${dir}/TABLE.BIN" "${dir}/BMPDATA.BIN" "${dir}/names.txt" "${dir}/pictures.h"
               ${c_source}
    COMMAND ${command}
    COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
    DEPENDS ${pictures} "${dir}/rgb565pack_command.txt" ${program}
    COMMENT "rgb565pack: packing ${count} pictures for ${target}"
    VERBATIM)
  add_custom_target("${target}_pictures" DEPENDS "${stamp}")
  add_dependencies("${target}" "${target}_pictures")
  target_include_directories("${target}" PUBLIC "${dir}")
  if(arg_C_SOURCE)
    set_source_files_properties("${c_source}" TARGET_DIRECTORY "${target}"
      PROPERTIES GENERATED TRUE OBJECT_DEPENDS "${stamp}")
    target_sources("${target}" PRIVATE "${c_source}")
  endif()

  if(arg_LINK_PAIR)
    if(NOT CMAKE_C_COMPILER_LOADED)
      message(FATAL_ERROR "${fail}: LINK_PAIR compiles a C file: enable C in project()")
    endif()
    get_property(module_dir GLOBAL PROPERTY RGB565PACK_MODULE_DIR)
    # Each path in a string of the assembler, in a string of C.
    foreach(name table data)
      if(name STREQUAL "table")
        set(path "${dir}/TABLE.BIN")
      else()
        set(path "${dir}/BMPDATA.BIN")
      endif()
      foreach(round assembler c)
        string(REPLACE "\\" "\\\\" path "${path}")
        string(REPLACE "\"" "\\\"" path "${path}")
      endforeach()
      string(REPLACE "?" "\\?" path "${path}")  # no trigraph
      set(${name}_path "${path}")
    endforeach()
    file(READ "${module_dir}/rgb565pack_pair.c.in" template)
    string(CONFIGURE "${template}" source @ONLY)
    _rgb565pack_write_if_changed("${dir}/rgb565pack_pair.c" "${source}")
    file(READ "${module_dir}/rgb565pack_pair.h" header)
    _rgb565pack_write_if_changed("${dir}/rgb565pack_pair.h" "${header}")
    # The assembler reads the pair itself, which no compiler lists among an
    # object's dependencies: the stamp stands for it. Link-time optimisation
    # would hide symbols defined in assembly from the linker.
    set_source_files_properties("${dir}/rgb565pack_pair.c" TARGET_DIRECTORY "${target}"
      PROPERTIES OBJECT_DEPENDS "${stamp}" COMPILE_OPTIONS "-fno-lto")
    target_sources("${target}" PRIVATE "${dir}/rgb565pack_pair.c")
  endif()
endfunction()
