# The display adapters' tests, included by cmake/tests.cmake:
# - adapters.<library>.<release>: each adapter compiled with -Werror (and
#   -Wall -Wextra -Wpedantic, C99 or, for TFT_eSPI, C++11) against the
#   stand-in headers in stand_ins/, which copy what the adapter uses of each
#   release's API; the checks that must fail at compile time (an #error for a
#   release or a configuration that cannot work) pass when the compiler prints
#   that #error;
# - adapters.esp_lcd_model: the esp_lcd adapter against a model of an esp_lcd
#   IO (rgb565pack_esp_lcd_test.c); adapters.tft_espi_model, TFT_eSPI's against
#   a model of its DMA on a bus shared with an SD card (rgb565pack_tft_espi_test.cc);
#   adapters.lvgl_model.*, LVGL's image descriptors and decoder against the
#   stand-in (rgb565pack_lvgl_test.c).
# The real headers are compiled by hand: see CONTRIBUTING.md. GCC or Clang.
if(NOT CMAKE_C_COMPILER_ID MATCHES "GNU|Clang" OR NOT TARGET rgb565pack_reader)
  return()
endif()

set(adapters_dir ${CMAKE_CURRENT_LIST_DIR})
set(adapters_out ${CMAKE_BINARY_DIR}/adapters)
file(MAKE_DIRECTORY ${adapters_out})

# adapter_compiles(NAME SOURCE STAND_IN [FAILS_WITH REGEX] [DEFINES...]): the
# test adapters.NAME compiles SOURCE (a .c as C99; a .h as C++11) with the
# stand-ins of stand_ins/STAND_IN and the given -D definitions.
function(adapter_compiles name source stand_in)
  cmake_parse_arguments(PARSE_ARGV 3 check "" "FAILS_WITH" "")
  if(source MATCHES "\\.c$")
    set(compile ${CMAKE_C_COMPILER} -std=c99)
    set(quiet "")
  else()
    set(compile ${CMAKE_CXX_COMPILER} -std=c++11 -x c++)
    # A header's inline functions go unused where it is compiled alone; Clang
    # says so of the main file.
    set(quiet -Wno-unused-function)
  endif()
  add_test(NAME adapters.${name}
    COMMAND ${compile} -Wall -Wextra -Wpedantic -Werror ${quiet} ${check_UNPARSED_ARGUMENTS}
            -I${adapters_dir}/stand_ins/${stand_in} -I${PROJECT_SOURCE_DIR}/display_reader
            -I${adapters_dir} -c ${adapters_dir}/${source} -o ${adapters_out}/${name}.o)
  if(check_FAILS_WITH)
    set_tests_properties(adapters.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${check_FAILS_WITH}")
  endif()
endfunction()

foreach(release 8.3 9.0 9.1 9.2 9.3 9.4 9.5)
  string(REPLACE "." ";" numbers ${release})
  list(GET numbers 0 major)
  list(GET numbers 1 minor)
  adapter_compiles(lvgl.${release} rgb565pack_lvgl.c lvgl
                   -DLVGL_VERSION_MAJOR=${major} -DLVGL_VERSION_MINOR=${minor})
endforeach()
adapter_compiles(lvgl.8.3_colour_depth_32 rgb565pack_lvgl.c lvgl
                 FAILS_WITH "#error \"rgb565pack_lvgl needs LV_COLOR_DEPTH 16"
                 -DLVGL_VERSION_MAJOR=8 -DLVGL_VERSION_MINOR=3 -DLV_COLOR_DEPTH=32)
adapter_compiles(lvgl.8.3_colour_16_swap rgb565pack_lvgl.c lvgl
                 -DLVGL_VERSION_MAJOR=8 -DLVGL_VERSION_MINOR=3 -DLV_COLOR_16_SWAP=1)
adapter_compiles(lvgl.9.3_without_rgb565_swapped rgb565pack_lvgl.c lvgl
                 -DLVGL_VERSION_MAJOR=9 -DLVGL_VERSION_MINOR=3
                 -DLV_DRAW_SW_SUPPORT_RGB565_SWAPPED=0)

# Zephyr: its include/ folder, and the build's include/generated folder with
# the release's version.h where the release writes it: version.h up to 3.6,
# zephyr/version.h from 3.7, where CONFIG_LEGACY_GENERATED_INCLUDE_PATH (on by
# default in 3.7 and 4.0) also puts include/generated/zephyr on the path; 4.1
# and 4.4 are built without it.
set(zephyr_stand_ins ${adapters_dir}/stand_ins/zephyr)
foreach(release 3.6.0 3.7.0 4.0.0 4.1.0 4.4.0)
  string(REPLACE "." ";" numbers ${release})
  list(GET numbers 0 major)
  list(GET numbers 1 minor)
  list(GET numbers 2 patch)
  math(EXPR code "(${major} << 16) + (${minor} << 8) + ${patch}")
  set(generated ${zephyr_stand_ins}/generated/v${release})
  set(legacy "")
  if(release MATCHES "^(3\\.7|4\\.0)\\.")
    set(legacy -I${generated}/zephyr)
  endif()
  adapter_compiles(zephyr.${release} rgb565pack_zephyr.c zephyr/include
                   -DSTAND_IN_ZEPHYR_RELEASE=${code} -I${generated} ${legacy})
endforeach()

foreach(release 5.0.1 5.1.0 5.2.0 5.3.0 5.4.0 5.5.0)
  string(REPLACE "." ";" numbers ${release})
  list(GET numbers 0 major)
  list(GET numbers 1 minor)
  list(GET numbers 2 patch)
  adapter_compiles(esp_lcd.${release} rgb565pack_esp_lcd.c esp_idf -DESP_IDF_VERSION_MAJOR=${major}
                   -DESP_IDF_VERSION_MINOR=${minor} -DESP_IDF_VERSION_PATCH=${patch})
endforeach()
adapter_compiles(esp_lcd.5.0.0 rgb565pack_esp_lcd.c esp_idf
                 FAILS_WITH "#error \"rgb565pack_esp_lcd needs ESP-IDF 5.0.1 or later"
                 -DESP_IDF_VERSION_MAJOR=5 -DESP_IDF_VERSION_MINOR=0 -DESP_IDF_VERSION_PATCH=0)

adapter_compiles(tft_espi.2.5 rgb565pack_tft_espi.h tft_espi -DESP32)
adapter_compiles(tft_espi.2.5_parallel rgb565pack_tft_espi.h tft_espi
                 FAILS_WITH "#error \"rgb565pack_tft_espi needs TFT_eSPI's SPI DMA"
                 -DESP32 -DTFT_PARALLEL_8_BIT)
adapter_compiles(tft_espi.2.5_not_esp32 rgb565pack_tft_espi.h tft_espi
                 FAILS_WITH "#error \"rgb565pack_tft_espi needs an ESP32")

add_executable(rgb565pack_esp_lcd_test ${adapters_dir}/rgb565pack_esp_lcd_test.c
                                       ${adapters_dir}/rgb565pack_esp_lcd.c)
target_include_directories(rgb565pack_esp_lcd_test PRIVATE ${adapters_dir}/stand_ins/esp_idf
                                                           ${adapters_dir})
target_compile_definitions(rgb565pack_esp_lcd_test PRIVATE
  ESP_IDF_VERSION_MAJOR=5 ESP_IDF_VERSION_MINOR=5 ESP_IDF_VERSION_PATCH=0)
target_link_libraries(rgb565pack_esp_lcd_test PRIVATE rgb565pack_reader)
set_target_properties(rgb565pack_esp_lcd_test PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON
                                                         C_EXTENSIONS OFF)
add_test(NAME adapters.esp_lcd_model COMMAND rgb565pack_esp_lcd_test)

# TFT_eSPI's adapter against a model of its DMA on one SPI bus.
add_executable(rgb565pack_tft_espi_test ${adapters_dir}/rgb565pack_tft_espi_test.cc)
target_include_directories(rgb565pack_tft_espi_test PRIVATE ${adapters_dir}/stand_ins/tft_espi
                                                            ${adapters_dir})
target_compile_definitions(rgb565pack_tft_espi_test PRIVATE ESP32)
target_link_libraries(rgb565pack_tft_espi_test PRIVATE rgb565pack_reader)
set_target_properties(rgb565pack_tft_espi_test PROPERTIES CXX_STANDARD 11 CXX_STANDARD_REQUIRED ON
                                                          CXX_EXTENSIONS OFF)
add_test(NAME adapters.tft_espi_model COMMAND rgb565pack_tft_espi_test)

# LVGL's adapter on the host against the stand-in, for each configuration
# whose byte order differs: NAME, then the definitions.
foreach(config "8.3;LVGL_VERSION_MAJOR=8;LVGL_VERSION_MINOR=3"
               "8.3_colour_16_swap;LVGL_VERSION_MAJOR=8;LVGL_VERSION_MINOR=3;LV_COLOR_16_SWAP=1"
               "9.2;LVGL_VERSION_MAJOR=9;LVGL_VERSION_MINOR=2"
               "9.3;LVGL_VERSION_MAJOR=9;LVGL_VERSION_MINOR=3"
               "9.3_without_rgb565_swapped;LVGL_VERSION_MAJOR=9;LVGL_VERSION_MINOR=3;LV_DRAW_SW_SUPPORT_RGB565_SWAPPED=0")
  list(POP_FRONT config name)
  add_executable(rgb565pack_lvgl_test_${name} ${adapters_dir}/rgb565pack_lvgl_test.c
                                              ${adapters_dir}/rgb565pack_lvgl.c)
  target_include_directories(rgb565pack_lvgl_test_${name} PRIVATE ${adapters_dir}/stand_ins/lvgl
                                                                  ${adapters_dir})
  target_compile_definitions(rgb565pack_lvgl_test_${name} PRIVATE ${config})
  target_link_libraries(rgb565pack_lvgl_test_${name} PRIVATE rgb565pack_reader)
  set_target_properties(rgb565pack_lvgl_test_${name} PROPERTIES C_STANDARD 99
                        C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
  add_test(NAME adapters.lvgl_model.${name} COMMAND rgb565pack_lvgl_test_${name})
endforeach()
