# The Debian package: `cpack -G DEB` in the build folder packs what `cmake --install` puts in
# place, under /usr. Library dependencies come from dpkg-shlibdeps; the rest is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Brix developers")
set(CPACK_PACKAGE_CONTACT "Brix developers <brix@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "collect ideas as notes on sheets joined by links")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Brix keeps a project of notes with formatted text, pictures and attachments, placed on "
    "sheets and joined by typed, coloured links, with search, export and printing. The package "
    "holds the program Brix18, the launcher BrixStart that opens the example project, the "
    "command-line tool brixtool and the help pages.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The X platform plugin, the face that stands in for Arial, and what reads the file type and
# icon folders at install time, and a spelling dictionary. The rich-text reader builds documents
# through Qt's private text API, the sheet canvas reaches into its font engines and draws wide
# lines with the arithmetic of its stroker: each holds only for the Qt release it was built
# against, which Debian's Qt core library provides as qt6-base-abi.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-base-abi (= ${Qt6_VERSION}), qt6-qpa-plugins, fonts-liberation, shared-mime-info, hicolor-icon-theme, hunspell-en-us | hunspell-dictionary")
include(CPack)
