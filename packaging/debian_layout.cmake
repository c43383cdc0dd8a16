# Run by CPack after it has installed the files into its staging folder, before
# it builds the package. For the Debian package it puts the documents where
# Debian expects them: the licence as /usr/share/doc/rgb565pack/copyright in
# Debian's machine-readable format, a compressed changelog.Debian, and
# compressed manual pages; and it drops the compiler's .comment section from the
# programs, which strip leaves. Other generators are left alone.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${usr}/share/doc/${CPACK_PACKAGE_NAME}")
file(REMOVE "${doc}/LICENSE")
file(COPY_FILE "${CPACK_RGB565PACK_PACKAGING_DIR}/copyright" "${doc}/copyright")
file(COPY_FILE "${CPACK_RGB565PACK_CHANGELOG}" "${doc}/changelog.Debian")
file(GLOB pages "${usr}/share/man/man1/*.1")
foreach(file ${pages} "${doc}/changelog.Debian")
  # -n leaves out the name and time, so that the package is reproducible.
  execute_process(COMMAND gzip -9nf "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(GLOB programs "${usr}/bin/*")
foreach(program ${programs})
  execute_process(COMMAND "${CPACK_RGB565PACK_OBJCOPY}" --remove-section=.comment "${program}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
