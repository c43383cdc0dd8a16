# The tests manifests.*, included by cmake/tests.cmake: the reader as each
# ecosystem installs it, built by a stand-in of that ecosystem's build
# (ESP-IDF, Zephyr and PlatformIO do not run here; their real builds are in
# CONTRIBUTING.md), against the adapters' stand-in headers, with pictures
# packed at build time by the rgb565pack just built:
# - manifests.esp_idf.early.*: ESP-IDF's early pass (script mode) over the
#   component's and main's CMakeLists.txt, which must run nothing else;
# - manifests.esp_idf.<release>[_lvgl_<release>]: the component and main;
# - manifests.zephyr.<release>[_no_lvgl]: module.yml, Kconfig and the module;
# - manifests.platformio: library.json's sources, include path and headers.
if(NOT CMAKE_C_COMPILER_ID MATCHES "GNU|Clang" OR NOT CMAKE_HOST_UNIX OR RGB565PACK_SANITIZE)
  return()
endif()

set(manifest_checks ${CMAKE_CURRENT_LIST_DIR})
set(manifest_pictures ${PROJECT_SOURCE_DIR}/testing/picture_consumer/pictures/*.png)

foreach(check "component;${PROJECT_SOURCE_DIR}/display_reader;esp_lcd"
              "main;${manifest_checks}/esp_idf/main;display_reader")
  list(GET check 0 name)
  list(GET check 1 folder)
  list(GET check 2 requires)
  add_test(NAME manifests.esp_idf.early.${name}
    COMMAND ${CMAKE_COMMAND} -DCOMPONENT=${folder} -DWANT_REQUIRES=${requires}
            -P ${manifest_checks}/esp_idf/early_expansion.cmake)
endforeach()

# manifest_build(NAME SOURCE OPTIONS...): the test manifests.NAME configures
# and builds the stand-in project SOURCE with the given -D options.
function(manifest_build name source)
  add_test(NAME manifests.${name}
    COMMAND ${CMAKE_CTEST_COMMAND} --build-and-test ${manifest_checks}/${source}
            ${CMAKE_BINARY_DIR}/manifests/${name} --build-generator ${CMAKE_GENERATOR}
            --build-options -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
            -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
            -DRGB565PACK_EXECUTABLE=$<TARGET_FILE:rgb565pack> "-DPICTURES=${manifest_pictures}"
            ${ARGN})
endfunction()

manifest_build(esp_idf.5.0.1 esp_idf -DESP_IDF_RELEASE=5.0.1)
manifest_build(esp_idf.5.5.0_lvgl_8.3 esp_idf -DESP_IDF_RELEASE=5.5.0 -DLVGL_RELEASE=8.3)
manifest_build(esp_idf.5.5.0_lvgl_9.3 esp_idf -DESP_IDF_RELEASE=5.5.0 -DLVGL_RELEASE=9.3)
manifest_build(zephyr.3.6.0 zephyr -DZEPHYR_RELEASE=3.6.0 -DLVGL_RELEASE=8.3)
manifest_build(zephyr.3.7.0 zephyr -DZEPHYR_RELEASE=3.7.0 -DLVGL_RELEASE=8.3)
manifest_build(zephyr.4.1.0 zephyr -DZEPHYR_RELEASE=4.1.0 -DLVGL_RELEASE=9.2)
manifest_build(zephyr.4.1.0_no_lvgl zephyr -DZEPHYR_RELEASE=4.1.0 -DCONFIG_LVGL=n
               -DCONFIG_RGB565PACK_LVGL=n)
manifest_build(platformio platformio)
