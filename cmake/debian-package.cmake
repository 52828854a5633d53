# Installation and the Debian package.
include(GNUInstallDirs)

# Debian wants manual pages (and the changelog) compressed: FILE (a path)
# is made into OUTPUT.gz at build time, and the target NAME builds it.
function(compressed_file name file output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh ${PROJECT_SOURCE_DIR}/tools/gzip-man.sh ${file} ${output}
    DEPENDS ${file} VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${output})
endfunction()

# The programs with their manual pages (filled in by the build file); the
# viewer and the report where they are built.
foreach(program quorvelt quorvelt-history quorvelt-make-board quorvelt-report quorvelt-view)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    compressed_file(${program}-man ${PROJECT_BINARY_DIR}/man/${program}.1
                    ${PROJECT_BINARY_DIR}/man/${program}.1.gz)
    install(FILES ${PROJECT_BINARY_DIR}/man/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
# QUORVELT.DOC, which the help screen names: the manual page as DOS text
# (80 columns, CR LF, code page 437), beside the sample board.
find_program(GROFF groff)
find_program(COL col)
if(GROFF AND COL)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/QUORVELT.DOC
    COMMAND sh ${PROJECT_SOURCE_DIR}/tools/man-to-doc.sh ${PROJECT_BINARY_DIR}/man/quorvelt.1
            ${PROJECT_BINARY_DIR}/QUORVELT.DOC
    DEPENDS ${PROJECT_BINARY_DIR}/man/quorvelt.1 tools/man-to-doc.sh VERBATIM)
  add_custom_target(quorvelt-doc ALL DEPENDS ${PROJECT_BINARY_DIR}/QUORVELT.DOC)
  install(FILES ${PROJECT_BINARY_DIR}/QUORVELT.DOC DESTINATION ${CMAKE_INSTALL_DOCDIR}/board)
endif()

compressed_file(quorvelt-changelog ${PROJECT_SOURCE_DIR}/debian/changelog
                ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES debian/copyright ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/board DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/quorvelt.cfg.example docs/operator-guide.md README.md
        contrib/quorvelt.timer contrib/quorvelt.logrotate contrib/quorvelt-failure@.service
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The unit and the crontab line call the programs where they are installed:
# made at install time, when the prefix (the package's /usr, or --prefix)
# is known.
# Each install makes them in a folder of its own, named for its prefix and
# staging folder, so that installs side by side (the tests, the package) do
# not take each other's lines.
install(CODE "
  set(QUORVELT_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  string(MD5 made_for \"\$ENV{DESTDIR}|\${CMAKE_INSTALL_PREFIX}\")
  set(made \"${PROJECT_BINARY_DIR}/contrib/\${made_for}\")
  foreach(example quorvelt.service crontab.example)
    configure_file(\"${PROJECT_SOURCE_DIR}/contrib/\${example}.in\"
                   \"\${made}/\${example}\" @ONLY)
  endforeach()
  file(INSTALL \"\${made}/quorvelt.service\" \"\${made}/crontab.example\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\")
")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvelt)
set(CPACK_PACKAGE_VENDOR "Quorvelt")
set(CPACK_PACKAGE_CONTACT "Quorvelt developers <quorvelt@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "daily statistics bulletin for a PCBoard bulletin-board system")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Run once a night from the board's event, quorvelt reads PCBoard's statistics
file PCBSTATS.DAT, appends the day to its history (the same bytes as the DOS
program's) and publishes a colour bulletin of the whole history for callers.
quorvelt-history checks the history and mends it safely (a doubled night, a
torn record); quorvelt-report tells what the history holds (summaries, charts,
exports, a web page); quorvelt-view shows a bulletin as callers see it;
quorvelt-make-board makes a sample board to try it out.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# quorvelt-report loads cairo itself when it draws a PNG (by its soname, so
# the package's library is the one found), so the linker's list cannot name
# it: the oldest cairo with every function the chart calls.
if(TARGET quorvelt-report)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcairo2 (>= 1.2.4)")
endif()
set(CPACK_STRIP_FILES ON)
include(CPack)
