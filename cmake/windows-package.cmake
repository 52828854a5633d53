# The Windows package: quorvelt-<version>-win64.zip, which unpacks to a
# folder QUORVELT (into C:\ it is the C:\QUORVELT the guide's batch lines
# call): the programs, the Windows README.txt, the manuals as DOS text
# (QUORVELT.DOC, which the help screen names, and HISTORY.DOC), the
# operator guide, the Task Scheduler's NIGHTLY.CMD, the sample board and the
# example configuration. Every text file has CR LF line ends.
set(zip_folder QUORVELT)
install(TARGETS quorvelt quorvelt-history quorvelt-make-board RUNTIME DESTINATION ${zip_folder})

# A text file of the sources as OUTPUT with CR LF line ends, made again
# when the source changes.
function(dos_text source output)
  file(READ ${PROJECT_SOURCE_DIR}/${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${PROJECT_BINARY_DIR}/zip/${output} "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${source})
  install(FILES ${PROJECT_BINARY_DIR}/zip/${output} DESTINATION ${zip_folder})
endfunction()
dos_text(contrib/windows/README.txt README.txt)
dos_text(contrib/windows/NIGHTLY.CMD NIGHTLY.CMD)
dos_text(docs/operator-guide.md OPERATOR.TXT)
dos_text(docs/quorvelt.cfg.example quorvelt.cfg.example)

# The manual pages as DOS text, made with the build host's groff.
find_program(GROFF groff)
find_program(COL col)
if(NOT GROFF OR NOT COL)
  message(FATAL_ERROR "the Windows package needs groff and col (groff-base, bsdextrautils)")
endif()
foreach(page quorvelt:QUORVELT.DOC quorvelt-history:HISTORY.DOC)
  string(REPLACE ":" ";" page "${page}")
  list(GET page 0 man)
  list(GET page 1 doc)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/zip/${doc}
    COMMAND sh ${PROJECT_SOURCE_DIR}/tools/man-to-doc.sh ${PROJECT_BINARY_DIR}/man/${man}.1
            ${PROJECT_BINARY_DIR}/zip/${doc}
    DEPENDS ${PROJECT_BINARY_DIR}/man/${man}.1 tools/man-to-doc.sh VERBATIM)
  add_custom_target(${man}-doc ALL DEPENDS ${PROJECT_BINARY_DIR}/zip/${doc})
  install(FILES ${PROJECT_BINARY_DIR}/zip/${doc} DESTINATION ${zip_folder})
endforeach()
install(DIRECTORY examples/board DESTINATION ${zip_folder})

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME quorvelt)
set(CPACK_PACKAGE_VENDOR "Quorvelt")
set(CPACK_PACKAGE_FILE_NAME "quorvelt-${PROJECT_VERSION}-win64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
