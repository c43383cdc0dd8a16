# The page, rgb565pack.html: the packing C++ compiled to WebAssembly with
# emscripten, and web/page.html.in around it, as one file that works from disk.
# Included by the top CMakeLists.txt in an emscripten build (the "page" preset).
# The row loops vectorised with WebAssembly's 128-bit SIMD, which every browser
# that runs the page has (Chromium 91, Firefox 89, Safari 16.4).
target_compile_options(rgb565pack_core PRIVATE -msimd128)
target_compile_options(page_core PRIVATE -msimd128)
add_executable(page_module web/page_exports.cc)
target_link_libraries(page_module PRIVATE page_core)
set(page_exports _page_create _page_alloc _page_free _page_header _page_readable _page_begin
    _page_check_sizes _page_begin_picture _page_add_rows _page_finish _page_abandon _page_message
    _page_pixel_bytes _page_names_text _page_pictures_header _page_pixel_span _page_preview_size
    _page_preview _page_list_order _page_colour_note _page_counted _page_byte_size _page_shown_size
    _page_most_pictures _page_default_threshold _page_default_background _page_may_be_key
    _page_halo_note _page_set_form _page_byte_order_mark _page_folder _page_kept_name
    _page_open_picture _page_read_rows _page_close_picture _page_preview_rows)
list(JOIN page_exports "," page_exports)
target_link_options(page_module PRIVATE
  -sSINGLE_FILE=1 -sMODULARIZE=1 -sEXPORT_NAME=createPageModule -sENVIRONMENT=web,worker -lworkerfs.js
  --pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web/page_no_fetch.js
  -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2GB -sABORTING_MALLOC=0 -sFILESYSTEM=1
  "-sEXPORTED_FUNCTIONS=[${page_exports}]"
  "-sEXPORTED_RUNTIME_METHODS=[FS,UTF8ToString,stringToUTF8,lengthBytesUTF8]")
set_target_properties(page_module PROPERTIES SUFFIX .js LINK_DEPENDS
  "${CMAKE_CURRENT_SOURCE_DIR}/web/page_no_fetch.js")

add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/rgb565pack.html
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_CURRENT_SOURCE_DIR}/web/page.html.in
          -DMODULE=$<TARGET_FILE:page_module> -DPAGE=${CMAKE_BINARY_DIR}/rgb565pack.html
          -DLICENCES=${RGB565PACK_PAGE_LICENCES}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/web/make_page.cmake
  DEPENDS page_module ${CMAKE_CURRENT_SOURCE_DIR}/web/page.html.in ${RGB565PACK_PAGE_LICENCES}
          ${CMAKE_CURRENT_SOURCE_DIR}/web/make_page.cmake
  COMMENT "Writing rgb565pack.html")
# The display reader's guide beside the page, where its link leads, as in the
# Windows zip and the Debian package.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/display_reader/README.md
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/display_reader/README.md
          ${CMAKE_BINARY_DIR}/display_reader/README.md
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/display_reader/README.md
  COMMENT "Copying the display reader's guide beside the page")
add_custom_target(page ALL DEPENDS ${CMAKE_BINARY_DIR}/rgb565pack.html
                                   ${CMAKE_BINARY_DIR}/display_reader/README.md)
