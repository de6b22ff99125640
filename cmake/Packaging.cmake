# Installation (binaries, desktop entry, icon, AppStream metadata) and the Debian package.
include(GNUInstallDirs)

set(RINGFOLIO_APP_ID org.ringfolio.Ringfolio)
install(TARGETS ringfolio ringfolio-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/${RINGFOLIO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/${RINGFOLIO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/icons/${RINGFOLIO_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ringfolio)
set(CPACK_PACKAGE_VENDOR "Ringfolio")
set(CPACK_PACKAGE_CONTACT "Ringfolio <ringfolio@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Luftgewehr- und Luftpistolen-Ergebnisse verwalten")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_LICENSE GPL-3.0-or-later)
# Shared libraries are found by dpkg-shlibdeps; what the program loads at run time (QML modules,
# plugins, translations, the icon font) is the run-time part of scripts/setup.sh, listed there.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
file(STRINGS ${CMAKE_SOURCE_DIR}/scripts/runtime-packages.txt _runtime REGEX "^[^#]")
string(REPLACE ";" ", " _runtime "${_runtime}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_runtime}")
include(CPack)
