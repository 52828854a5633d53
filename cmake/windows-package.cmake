# The Windows package: quorvelt-<version>-win64.zip with the programs, a
# README.txt with CR LF line ends, the sample board and the example
# configuration, ready to unpack beside a board.
install(TARGETS quorvelt quorvelt-history quorvelt-make-board RUNTIME DESTINATION .)
file(READ ${PROJECT_SOURCE_DIR}/README.md readme)
string(REPLACE "\r\n" "\n" readme "${readme}")
string(REPLACE "\n" "\r\n" readme "${readme}")
file(WRITE ${PROJECT_BINARY_DIR}/README.txt "${readme}")
install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
install(DIRECTORY examples/board DESTINATION .)
install(FILES docs/quorvelt.cfg.example docs/operator-guide.md DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME quorvelt)
set(CPACK_PACKAGE_VENDOR "Quorvelt")
set(CPACK_PACKAGE_FILE_NAME "quorvelt-${PROJECT_VERSION}-win64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
