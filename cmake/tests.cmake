# Every test, included by the top CMakeLists.txt when RGB565PACK_TESTS is on:
# the unit tests, the end-to-end tests of the built programs and their legs
# (the same tests run on cross-built programs, under Wine or qemu-user), the
# scripted checks, the benchmark smoke test and the fuzzers.
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)
find_package(Python3 COMPONENTS Interpreter)

add_executable(unit_tests
  bitmap_input/bmp_layout_test.cc
  bitmap_input/bmp_pixel_reader_test.cc
  conversion_run/command_line_test.cc
  conversion_run/conversion_run_test.cc
  conversion_run/decode_ahead_test.cc
  conversion_run/picture_run_test.cc
  conversion_run/series_notes_test.cc
  display_data/display_data_writer_test.cc
  display_data/picture_names_test.cc
  display_data/rgb565_test.cc
  display_data/shown_size_test.cc
  display_data/source_list_test.cc
  files/folder_lock_test.cc
  files/output_file_test.cc
  files/path_test.cc
  files/printable_name_test.cc
  files/replacement_test.cc
  picture_input/colour_note_test.cc
  picture_input/folder_pictures_test.cc
  picture_input/natural_order_test.cc
  picture_input/other_formats_test.cc
  picture_input/picture_header_test.cc
  picture_input/picture_packer_test.cc
  picture_input/picture_reader_test.cc
  picture_input/picture_prep_test.cc
  unpack/contact_sheet_test.cc
  unpack/preview_bmp_test.cc
  unpack/unpack_run_test.cc
  web/kept_name_test.cc
  web/list_order_test.cc
  web/page_pictures_test.cc
  web/page_session_test.cc
  web/page_words_test.cc)
# The end-to-end tests run the built programs in temporary working
# directories; in each leg (below), a cross-built copy of them as well.
add_library(program_run STATIC testing/program_run.cc)
target_include_directories(program_run PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(program_run PUBLIC RGB565PACK_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
target_compile_definitions(program_run PUBLIC RGB565PACK_BIN_DIR="$<TARGET_FILE_DIR:rgb565pack>")
target_compile_definitions(program_run PRIVATE RGB565PACK_LEGS_DIR="${CMAKE_BINARY_DIR}")

# The page's packing is compared with the built programs themselves.
target_link_libraries(unit_tests PRIVATE bmp_file_writer rgb565unpack_core page_core program_run
                                         GTest::gtest_main)
add_dependencies(unit_tests rgb565pack rgb565unpack)
target_compile_definitions(unit_tests PRIVATE
  RGB565PACK_PICTURE_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/picture_input/fixtures")
gtest_discover_tests(unit_tests)
set(end_to_end_suites
  end_to_end_tests conversion_run/rgb565pack_test.cc
  byte_order_tests conversion_run/byte_order_test.cc
  tool_picture_tests conversion_run/pictures_from_tools_test.cc
  readme_tests conversion_run/readme_test.cc
  unpack_tests unpack/rgb565unpack_test.cc
  example_tests display_reader/examples/draw_to_ppm_test.cc)
set(end_to_end_targets "")
while(end_to_end_suites)
  list(POP_FRONT end_to_end_suites target source)
  add_executable(${target} ${source})
  target_link_libraries(${target} PRIVATE program_run bmp_file_writer page_core example_pictures
                                          GTest::gtest_main)
  add_dependencies(${target} rgb565pack rgb565unpack draw_to_ppm)
  gtest_discover_tests(${target})
  list(APPEND end_to_end_targets ${target})
endwhile()

# The rooms include only from the rooms below them.
add_test(NAME house.rooms COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-rooms.sh)

# The display reader on this processor, and on a Cortex-M0 under QEMU (skipped
# without the ARM compiler or QEMU).
add_test(NAME display_reader COMMAND rgb565pack_reader_test)
if(NOT RGB565PACK_SANITIZE AND CMAKE_HOST_UNIX AND Python3_Interpreter_FOUND)
  add_test(NAME cortex_m0.display_reader
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/display_reader/cortex_m0/run.sh
            ${CMAKE_BINARY_DIR}/cortex_m0 $<TARGET_FILE:make_example> $<TARGET_FILE:rgb565pack>
            ${Python3_EXECUTABLE})
  set_tests_properties(cortex_m0.display_reader PROPERTIES SKIP_RETURN_CODE 77)
endif()

# The pair as C source (--c-source), in both byte orders: compiled with the
# display reader and read back through memory sources (c_source.<order>), and
# compiled warning-free by every compiler here (c_source.compilers).
if(RGB565PACK_READER_TEST)
  foreach(order low-first high-first)
    set(pair ${CMAKE_BINARY_DIR}/c_source/${order})
    add_custom_command(OUTPUT ${pair}/BMP_DATA/pictures.c ${pair}/BMP_DATA/pictures.h
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${pair}
      COMMAND make_example ${pair}/example
      COMMAND rgb565pack -q --byte-order ${order} --c-source pictures.c -o ${pair}/BMP_DATA
              ${pair}/example/BMP_FILE
      DEPENDS make_example rgb565pack VERBATIM)
    add_executable(c_source_test_${order} display_data/c_source_test.c ${pair}/BMP_DATA/pictures.c)
    target_include_directories(c_source_test_${order} PRIVATE ${pair}/BMP_DATA)
    target_link_libraries(c_source_test_${order} PRIVATE rgb565pack_reader)
    set_target_properties(c_source_test_${order} PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON
                                                            C_EXTENSIONS OFF)
    if(NOT MSVC)
      target_compile_options(c_source_test_${order} PRIVATE -Wall -Wextra -Wpedantic -Werror)
    endif()
    string(COMPARE EQUAL ${order} high-first high_first)
    add_test(NAME c_source.${order}
             COMMAND c_source_test_${order} ${pair}/BMP_DATA $<BOOL:${high_first}>)
  endforeach()
  if(CMAKE_HOST_UNIX)
    add_test(NAME c_source.compilers
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-c-source.sh
                     ${CMAKE_BINARY_DIR}/c_source/high-first/BMP_DATA/pictures.c)
    set_tests_properties(c_source.compilers PROPERTIES SKIP_RETURN_CODE 77)
  endif()
endif()

# The Arduino library's example on an ATmega328P (an Uno) under simavr: the
# reader where int has 16 bits, its checksums against the host's (skipped
# without arduino-builder, arduino-core-avr, gcc-avr or simavr).
if(NOT RGB565PACK_SANITIZE AND CMAKE_HOST_UNIX AND Python3_Interpreter_FOUND)
  add_test(NAME avr.arduino_example
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/display_reader/arduino/run.sh ${CMAKE_BINARY_DIR}/avr
            ${PROJECT_VERSION} $<TARGET_FILE:rgb565pack> ${Python3_EXECUTABLE}
            ${CMAKE_CURRENT_SOURCE_DIR}/picture_input/fixtures/png_grey1.png
            ${CMAKE_CURRENT_SOURCE_DIR}/picture_input/fixtures/bmp_served.bmp)
  set_tests_properties(avr.arduino_example PROPERTIES SKIP_RETURN_CODE 77)
endif()

# The display adapters against their libraries' stand-in headers, and esp_lcd's host model.
include(display_reader/examples/adapters/adapters.cmake)
# The reader as an ESP-IDF component, a Zephyr module and a PlatformIO library.
include(display_reader/manifest_checks/manifest_checks.cmake)

if(NOT RGB565PACK_SANITIZE AND CMAKE_HOST_UNIX)
  # The README's first command on a machine with nothing but CMake and a
  # compiler, then that build installed and its programs run.
  add_test(NAME bare_machine.example_and_install
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-bare-build.sh ${CMAKE_BINARY_DIR}/bare_machine)
  # The contact sheet in headless Chromium; skipped where Chromium is missing.
  if(Python3_Interpreter_FOUND)
    add_test(NAME browser.contact_sheet
      COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/unpack/contact_sheet_browser_test.py
              --build $<TARGET_FILE_DIR:rgb565unpack>)
    set_tests_properties(browser.contact_sheet PROPERTIES SKIP_RETURN_CODE 77)
  endif()
  # The manual pages render without a warning.
  find_program(MAN man)
  if(MAN)
    foreach(page rgb565pack rgb565unpack)
      add_test(NAME man.${page}
        COMMAND sh -c "warnings=$(MANWIDTH=80 '${MAN}' --warnings -l \"$0\" 2>&1 >/dev/null); \
                       test -z \"$warnings\" || { echo \"$warnings\"; exit 1; }"
                ${CMAKE_BINARY_DIR}/man/${page}.1)
    endforeach()
  endif()
endif()

if(RGB565PACK_PAGE)
  # The page in headless Chromium, against rgb565pack and rgb565unpack; its
  # screenshots land in page_shots/.
  find_program(NODE node REQUIRED)
  add_dependencies(end_to_end_tests page_build)
  add_test(NAME browser.page
    COMMAND ${NODE} --experimental-websocket --no-warnings
            ${CMAKE_CURRENT_SOURCE_DIR}/web/page_browser_test.mjs ${page_file}
            $<TARGET_FILE_DIR:rgb565pack> ${CMAKE_BINARY_DIR}/page_shots)
  set_tests_properties(browser.page PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
  # The page in Firefox: the pair of every format rgb565pack's, a cut JPEG refused.
  add_test(NAME firefox.page
    COMMAND ${NODE} --experimental-websocket --no-warnings
            ${CMAKE_CURRENT_SOURCE_DIR}/web/page_firefox_test.mjs ${page_file}
            $<TARGET_FILE_DIR:rgb565pack>)
  set_tests_properties(firefox.page PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()

if(RGB565PACK_BENCH_SMOKE AND Python3_Interpreter_FOUND)
  # The benchmark, quickly: equal outputs on a small workload, no times asserted.
  add_test(NAME bench.outputs_equal
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/bench/run_benchmark.py
            --build ${CMAKE_BINARY_DIR} --smoke)
  # The peers' benchmark, quickly: tiny pictures of every workload, Pillow's
  # pixels against rgb565pack's; skipped where numpy or Pillow is missing.
  add_test(NAME bench.pictures_equal_pillow
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/bench/peers_bench.py
            --bin $<TARGET_FILE_DIR:rgb565pack> --smoke)
  set_tests_properties(bench.pictures_equal_pillow PROPERTIES SKIP_RETURN_CODE 77)
  if(TARGET rgb565_benchmark)
    add_test(NAME bench.row_conversion COMMAND rgb565_benchmark --benchmark_min_time=0.001)
  endif()
  # The memory benchmark on small pictures: each run ends as it should.
  add_test(NAME bench.memory
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/bench/memory_bench.py
            --bin $<TARGET_FILE_DIR:rgb565pack> --quick --scratch ${CMAKE_BINARY_DIR}/memory_bench)
endif()

# A leg: a cross-build, and every end-to-end test run again on its programs
# through RUNNER, as tests named NAME.*.
# The leg's own build of the in-process fault tests (conversion_run_test.cc)
# runs as NAME.fault_tests, with FAULT_ARGS added to its CMake arguments and
# FAULT_FILTER as its GoogleTest filter.
function(add_test_leg name runner)
  cmake_parse_arguments(PARSE_ARGV 2 leg "" "FIXTURE;FAULT_FILTER" "CMAKE_ARGS;FAULT_ARGS")
  add_cross_build(${name} ${leg_CMAKE_ARGS})
  add_cross_build(${name}_faults ${leg_CMAKE_ARGS} ${leg_FAULT_ARGS} -DRGB565PACK_FAULT_TESTS=ON
                  TARGET fault_tests)
  add_dependencies(unit_tests ${name}_faults_build)
  set(suffix "")
  if(name STREQUAL "windows")
    set(suffix .exe)
  endif()
  add_test(NAME ${name}.fault_tests
    COMMAND ${runner} ${CMAKE_BINARY_DIR}/${name}_faults/fault_tests${suffix}
            --gtest_filter=${leg_FAULT_FILTER})
  if(leg_FIXTURE)
    set_tests_properties(${name}.fault_tests PROPERTIES FIXTURES_REQUIRED "${leg_FIXTURE}")
  endif()
  list(JOIN runner " " runner_command)
  foreach(target ${end_to_end_targets})
    add_dependencies(${target} ${name}_build)
    gtest_discover_tests(${target}
      TEST_PREFIX ${name}.
      PROPERTIES ENVIRONMENT "RGB565PACK_LEG=${name} ${runner_command}"
                 FIXTURES_REQUIRED "${leg_FIXTURE}")
  endforeach()
endfunction()

if(RGB565PACK_WINDOWS_LEG)
  # rgb565pack.exe and rgb565unpack.exe under Wine.
  find_program(WINE64 wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH REQUIRED)
  # LANG: Wine turns the host's argument bytes into the wide command line through it.
  set(wine WINEDEBUG=-all WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix LANG=C.UTF-8 ${WINE64})
  # Wine's first start creates its prefix, noisily; do it once, before the tests.
  add_test(NAME windows.wine_prefix COMMAND env ${wine} wineboot --init)
  set_tests_properties(windows.wine_prefix PROPERTIES FIXTURES_SETUP wine)
  # It reads PNG, JPEG, GIF and BMP through stb_image (its fault_tests hold
  # the picture reader's test).
  add_test_leg(windows "env;${wine}" FIXTURE wine FAULT_FILTER "*"
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake)
endif()

if(RGB565PACK_CROSS_LEGS)
  # Linux on other processors, statically linked and run under qemu-user: i686
  # has a 32-bit size_t and off_t, s390x is big-endian. i686 and aarch64 read
  # pictures with the libraries, linked statically from Debian's multiarch
  # packages (libpng-dev:i386, :arm64 ...); s390x through stb_image alone, since
  # Debian's s390x packages cannot be installed beside the host's (their
  # versions lag the host's security updates, which multiarch forbids).
  # Each leg's fault_tests hold the picture reader's test.
  foreach(leg "i686;i386" "aarch64;aarch64" "s390x;s390x")
    list(GET leg 0 processor)
    list(GET leg 1 qemu_name)
    find_program(QEMU_${processor} qemu-${qemu_name}-static REQUIRED)
    # 4 GiB of pixels take minutes under emulation: that test runs natively and
    # under Wine.
    add_test_leg(${processor} ${QEMU_${processor}} FAULT_FILTER "-*PastFourGibibytes" CMAKE_ARGS
      -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=${processor}
      -DCMAKE_C_COMPILER=${processor}-linux-gnu-gcc -DCMAKE_CXX_COMPILER=${processor}-linux-gnu-g++
      -DCMAKE_EXE_LINKER_FLAGS=-static -DRGB565PACK_READER_TEST=ON)
    add_test(NAME ${processor}.display_reader
      COMMAND ${QEMU_${processor}} ${CMAKE_BINARY_DIR}/${processor}/rgb565pack_reader_test)
  endforeach()
endif()

if(RGB565PACK_FUZZERS)
  # Each fuzzer gets a short, fixed run as a test; new inputs it finds go to a
  # corpus folder in the build tree, the project's seeds stay as they are.
  foreach(fuzzer bitmap_input/bmp_pixel_reader_fuzzer display_data/display_data_fuzzer)
    get_filename_component(name ${fuzzer} NAME)
    add_executable(${name} ${fuzzer}.cc)
    target_link_libraries(${name} PRIVATE rgb565pack_core)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(corpus ${CMAKE_BINARY_DIR}/corpus/${name})
    file(MAKE_DIRECTORY ${corpus})
    add_test(NAME fuzz.${name}
      COMMAND ${name} -runs=5000 -rss_limit_mb=256 ${corpus}
              ${CMAKE_CURRENT_SOURCE_DIR}/bitmap_input/fuzz_seeds)
  endforeach()
  # Any bytes as a picture file, through every decoder; seeded with the fixtures.
  add_executable(picture_reader_fuzzer picture_input/picture_reader_fuzzer.cc)
  target_link_libraries(picture_reader_fuzzer PRIVATE rgb565pack_core)
  target_link_options(picture_reader_fuzzer PRIVATE -fsanitize=fuzzer)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/corpus/picture_reader_fuzzer)
  add_test(NAME fuzz.picture_reader_fuzzer
    COMMAND picture_reader_fuzzer -runs=5000 -rss_limit_mb=256 -max_len=65536
            ${CMAKE_BINARY_DIR}/corpus/picture_reader_fuzzer
            ${CMAKE_CURRENT_SOURCE_DIR}/picture_input/fixtures)
  add_executable(rgb565pack_reader_fuzzer display_reader/rgb565pack_reader_fuzzer.cc)
  target_link_libraries(rgb565pack_reader_fuzzer PRIVATE rgb565pack_reader)
  target_link_options(rgb565pack_reader_fuzzer PRIVATE -fsanitize=fuzzer)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/corpus/rgb565pack_reader_fuzzer)
  add_test(NAME fuzz.rgb565pack_reader_fuzzer
    COMMAND rgb565pack_reader_fuzzer -runs=20000 -rss_limit_mb=256
            ${CMAKE_BINARY_DIR}/corpus/rgb565pack_reader_fuzzer
            ${CMAKE_CURRENT_SOURCE_DIR}/display_reader/fuzz_seeds)
endif()
