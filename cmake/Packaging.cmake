# A Debian package of the installed files: `cpack -G DEB` in the build folder makes
# framescope_<version>_amd64.deb. Its Depends are the libraries the binaries link, as
# dpkg-shlibdeps finds them, and what no link shows: the font the Traditional Chinese captions
# are drawn with, and Qt's Traditional Chinese texts for its own buttons.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME framescope)
set(CPACK_PACKAGE_VENDOR "framescope developers")
set(CPACK_PACKAGE_CONTACT "framescope developers <maintainers@framescope.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "look at video as a series of still images")
set(CPACK_PACKAGE_DESCRIPTION
    "framescope turns an AVI video into numbered BMP files, plays folders of\n\
BMP files at 1 to 30 images a second and shows the red, green and blue of\n\
the pixel under the mouse as a pie. Its window has Traditional Chinese\n\
captions. The package also holds avi2bmp, a command that writes the same\n\
frame files from a shell.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

# What Debian asks of every package's documentation folder.
set(doc ${CMAKE_CURRENT_BINARY_DIR}/package-doc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright ${doc}/copyright COPYONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog ${doc}/changelog @ONLY)
execute_process(COMMAND gzip -9nf ${doc}/changelog COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${doc}/copyright ${doc}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(CPack)
