# Installation and the Debian package.
include(GNUInstallDirs)
install(TARGETS quorvelt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET quorvelt-report)
  install(TARGETS quorvelt-report RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/quorvelt-report.1.gz
    COMMAND sh ${PROJECT_SOURCE_DIR}/tools/gzip-man.sh ${PROJECT_SOURCE_DIR}/docs/man/quorvelt-report.1
            ${PROJECT_BINARY_DIR}/man/quorvelt-report.1.gz
    DEPENDS docs/man/quorvelt-report.1 VERBATIM)
  add_custom_target(quorvelt-report-man ALL DEPENDS ${PROJECT_BINARY_DIR}/man/quorvelt-report.1.gz)
  install(FILES ${PROJECT_BINARY_DIR}/man/quorvelt-report.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
if(TARGET quorvelt-view)
  install(TARGETS quorvelt-view RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/quorvelt-view.1.gz
    COMMAND sh ${PROJECT_SOURCE_DIR}/tools/gzip-man.sh ${PROJECT_SOURCE_DIR}/docs/man/quorvelt-view.1
            ${PROJECT_BINARY_DIR}/man/quorvelt-view.1.gz
    DEPENDS docs/man/quorvelt-view.1 VERBATIM)
  add_custom_target(quorvelt-view-man ALL DEPENDS ${PROJECT_BINARY_DIR}/man/quorvelt-view.1.gz)
  install(FILES ${PROJECT_BINARY_DIR}/man/quorvelt-view.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
# QUORVELT.DOC, which the help screen names: the manual page as DOS text
# (80 columns, CR LF, code page 437), beside the sample board.
find_program(GROFF groff)
find_program(COL col)
if(GROFF AND COL)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/QUORVELT.DOC
    COMMAND sh ${PROJECT_SOURCE_DIR}/tools/man-to-doc.sh ${PROJECT_SOURCE_DIR}/docs/man/quorvelt.1
            ${PROJECT_BINARY_DIR}/QUORVELT.DOC
    DEPENDS docs/man/quorvelt.1 tools/man-to-doc.sh VERBATIM)
  add_custom_target(quorvelt-doc ALL DEPENDS ${PROJECT_BINARY_DIR}/QUORVELT.DOC)
  install(FILES ${PROJECT_BINARY_DIR}/QUORVELT.DOC DESTINATION ${CMAKE_INSTALL_DOCDIR}/board)
endif()

install(TARGETS quorvelt-make-board RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Debian wants manual pages compressed, and a copyright file.
foreach(page quorvelt quorvelt-make-board)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/${page}.1.gz
    COMMAND sh ${PROJECT_SOURCE_DIR}/tools/gzip-man.sh ${PROJECT_SOURCE_DIR}/docs/man/${page}.1
            ${PROJECT_BINARY_DIR}/man/${page}.1.gz
    DEPENDS docs/man/${page}.1 VERBATIM)
  list(APPEND manual_pages ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
endforeach()
add_custom_target(quorvelt-man ALL DEPENDS ${manual_pages})
install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
  COMMAND sh ${PROJECT_SOURCE_DIR}/tools/gzip-man.sh ${PROJECT_SOURCE_DIR}/debian/changelog
          ${PROJECT_BINARY_DIR}/changelog.gz
  DEPENDS debian/changelog VERBATIM)
add_custom_target(quorvelt-changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES debian/copyright ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/board DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/quorvelt.cfg.example docs/operator-guide.md README.md
        contrib/quorvelt.service contrib/quorvelt.timer contrib/crontab.example
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvelt)
set(CPACK_PACKAGE_VENDOR "Quorvelt")
set(CPACK_PACKAGE_CONTACT "Quorvelt developers <quorvelt@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "daily statistics bulletin for a PCBoard bulletin-board system")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Run once a night from the board's event, quorvelt reads PCBoard's statistics
file PCBSTATS.DAT, appends the day to its history (the same bytes as the DOS
program's) and publishes a colour bulletin of the whole history for callers.
quorvelt-view shows a bulletin as callers see it; quorvelt-make-board makes a
sample board to try it out.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
