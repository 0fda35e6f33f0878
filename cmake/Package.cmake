# The Debian package (CPack, `scripts/package.sh`): everything `cmake
# --install` puts under /usr, with its Depends worked out by dpkg-shlibdeps
# from the libraries the programs link.  Also the AppStream metadata and the
# MIME type of master project files, which `cmake --install` installs too.
# Included at the end of the top-level CMakeLists.txt.

# Where the metadata's links point: the project's pages, where a release
# publishes the pictures of the screens the build takes for the manual
# (build/manual/images, from the demo file).
set(TALLYVANE_HOMEPAGE "https://tallyvane.org" CACHE STRING "The project's web address, for the AppStream metadata")
set(TALLYVANE_SCREENSHOTS_URL "${TALLYVANE_HOMEPAGE}/screenshots/${PROJECT_VERSION}")
# The main window's picture is taken at this size (src/tools/ScreenShots.cpp).
set(TALLYVANE_SHOT_WIDTH 1280)
set(TALLYVANE_SHOT_HEIGHT 860)
set(TALLYVANE_METAINFO ${CMAKE_BINARY_DIR}/org.tallyvane.Tallyvane.metainfo.xml)
configure_file(${CMAKE_SOURCE_DIR}/src/resources/org.tallyvane.Tallyvane.metainfo.xml.in ${TALLYVANE_METAINFO} @ONLY)
install(FILES ${TALLYVANE_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/src/resources/tallyvane-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME tallyvane.xml)

# Debian's copyright file and changelog (compressed, as Debian wants it).
set(TALLYVANE_PACKAGE_DOC ${CMAKE_BINARY_DIR}/package-doc)
configure_file(${CMAKE_SOURCE_DIR}/src/resources/package/changelog ${TALLYVANE_PACKAGE_DOC}/changelog COPYONLY)
add_custom_command(
    OUTPUT ${TALLYVANE_PACKAGE_DOC}/changelog.gz
    COMMAND ${TALLYVANE_GZIP} -9nkf ${TALLYVANE_PACKAGE_DOC}/changelog
    DEPENDS ${CMAKE_SOURCE_DIR}/src/resources/package/changelog
    VERBATIM)
add_custom_target(package_doc ALL DEPENDS ${TALLYVANE_PACKAGE_DOC}/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/src/resources/package/copyright ${TALLYVANE_PACKAGE_DOC}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tallyvane)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallyvane)
set(CPACK_PACKAGE_VENDOR "The Tallyvane developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Tallyvane developers <packages@tallyvane.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "track the work done on projects against an estimate")
# The long description; CPack puts the summary above it and indents each
# line, an empty line becoming Debian's paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tallyvane helps project leaders, consultants and contractors track the work
done on projects against an estimate: master lists of clients, labour,
materials and standard tasks (which can be imported from CSV files),
project cards with estimated tasks and materials, task entries logging the
work done, project progress, and fifteen printed reports.

The master project is an encrypted file, or a database on a PostgreSQL
server. The package also holds tallyvane-admin, which makes, copies, backs
up, imports into and exports master projects and prints reports without
windows.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TALLYVANE_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The private libraries of the program's folder are none: everything is
# linked statically into the two programs.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
