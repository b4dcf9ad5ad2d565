# The Debian package (cpack -G DEB, or `make package` at the top, which
# configures a build for it): the install component `programs` alone, so
# the programs, the board, the SDL2 module, the manual pages, the desktop
# entries, the icon and the copyright file; the console library's
# development files stay out. Installed where the build is configured to
# install (`make package`: /usr, in Debian's layout for games).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hairylark)
set(CPACK_PACKAGE_VENDOR "HairyLark")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "HairyLark's PC text-mode programs: the HAIRYLAR show and FLIPSIE")
set(CPACK_PACKAGE_DESCRIPTION [[
Two PC text-mode programs of the HairyLark shareware label, back on
today's machines: HAIRYLAR, the label's animated presentation show with
its tune, and FLIPSIE, a board on which one player places pieces. They
run in a terminal or, with SDL2, in a window that shows the PC's text
screen.]])
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_PACKAGE_NAME hairylark)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "HairyLark developers <hairylark@example.org>")
# The libraries the programs and the module link, as dpkg-shlibdeps finds
# them; the window's font comes from either font package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "console-data | unifont")
include(CPack)
