# The packages that `cmake --workflow --preset package` leaves in
# ${CMAKE_BINARY_DIR}/packages: a Debian package of the programs installed by
# the install rules, made by CPack, and, with RGB565PACK_WINDOWS_ZIP, a zip of
# the MinGW-w64 cross-built .exe files with the README, the licence, the
# display reader's two files, the CMake package (in cmake/, which finds
# rgb565pack.exe in the folder above it) and the page, rgb565pack.html.
set(packages_dir ${CMAKE_BINARY_DIR}/packages)

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "The rgb565pack authors")
set(CPACK_PACKAGE_CONTACT "The rgb565pack authors <rgb565pack@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert BMP pictures into RGB565 display data")
set(CPACK_PACKAGE_DESCRIPTION
  "rgb565pack reads a numbered series of 24-bit BMP pictures and writes two files\n"
  "for a device whose colour display takes 16-bit RGB565 pixels: every picture's\n"
  "pixels, and a table that says where each picture starts. It names every\n"
  "picture whose file is not in the layout it reads. rgb565unpack checks the two\n"
  "files and turns them back into pictures, to preview what the display shows.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${packages_dir})
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# Read by debian_layout.cmake, which CPack runs before it builds the package.
set(CPACK_RGB565PACK_PACKAGING_DIR ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(CPACK_RGB565PACK_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.Debian)
set(CPACK_RGB565PACK_OBJCOPY ${CMAKE_OBJCOPY})
configure_file(packaging/changelog.Debian.in ${CPACK_RGB565PACK_CHANGELOG} @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian_layout.cmake)
include(CPack)

if(RGB565PACK_PAGE)
  install(FILES ${page_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME})
endif()

if(RGB565PACK_WINDOWS_ZIP)
  if(NOT RGB565PACK_PAGE)
    message(FATAL_ERROR "the Windows zip carries the page: set RGB565PACK_PAGE too")
  endif()
  add_cross_build(windows
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake)
  set(zip_name ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
  set(stage ${CMAKE_BINARY_DIR}/zip/${zip_name})
  set(windows_dir ${CMAKE_BINARY_DIR}/windows)
  add_custom_target(windows_zip ALL
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage} ${packages_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${windows_dir}/rgb565pack.exe ${windows_dir}/rgb565unpack.exe
            ${CMAKE_CURRENT_SOURCE_DIR}/README.md ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE ${stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/display_reader
    COMMAND ${CMAKE_COMMAND} -E copy ${reader_files} ${stage}/display_reader
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/display_reader/zephyr
    COMMAND ${CMAKE_COMMAND} -E copy ${reader_zephyr} ${stage}/display_reader/zephyr
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/display_reader/examples
    COMMAND ${CMAKE_COMMAND} -E copy ${reader_example} ${stage}/display_reader/examples
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/display_reader/examples/adapters
    COMMAND ${CMAKE_COMMAND} -E copy ${reader_adapters} ${stage}/display_reader/examples/adapters
    COMMAND ${CMAKE_COMMAND} -E copy ${page_file} ${stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/cmake
    COMMAND ${CMAKE_COMMAND} -E copy ${cmake_package_files} ${stage}/cmake
    COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/zip
            ${CMAKE_COMMAND} -E tar cf ${packages_dir}/${zip_name}.zip --format=zip ${zip_name}
    DEPENDS windows_build page_build
    COMMENT "Packing ${zip_name}.zip")
endif()
