# The Debian package, made by `cpack -G DEB` in a build configured by scripts/package.sh.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ceptarncon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "The CepTarnCon developers <ceptarncon@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "look up Brazilian postal codes (CEP) as you type")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Pick a state (UF), type part of a postal code (CEP) or of a street name, and
with every keystroke the list shows the matching addresses of that state,
ready to copy. The addresses come from a Firebird database made with the
included ceptarn-mkdb from the postal service's address directory or the
open CEP dump, or from an office's Firebird server.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries the programs link are found by dpkg-shlibdeps; the Firebird client library is loaded
# at run time, and with a local database file it runs the embedded engine (firebird3.0-server-core:
# the engine plugin and the character sets).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own words in the window (a text box's context menu: Copy, Paste) are in the user's language
# only with qt6-translations-l10n: a dependency, since a recommendation is often left out.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libfbclient2, firebird3.0-server-core, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
