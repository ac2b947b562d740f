# Two Debian packages from one `cpack -G DEB` in the build folder, one an install component:
# avi2bmp_<version>_amd64.deb, the converter command alone, for shells, scripts and servers
# without a desktop; framescope_<version>_amd64.deb, the window program, which depends on it.
# Their Depends are the libraries each one's binary links, as dpkg-shlibdeps finds them, and
# what no link shows. tools/build-packages builds them as a packager would.
include(GNUInstallDirs)

set(CPACK_PACKAGE_VENDOR "framescope developers")
set(CPACK_PACKAGE_CONTACT "framescope developers <maintainers@framescope.invalid>")
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL framescope avi2bmp)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# Both are built from this one source, whose changelog both carry.
set(CPACK_DEBIAN_PACKAGE_SOURCE framescope)

set(CPACK_DEBIAN_AVI2BMP_PACKAGE_NAME avi2bmp)
set(CPACK_DEBIAN_AVI2BMP_PACKAGE_SECTION video)
set(CPACK_DEBIAN_AVI2BMP_DESCRIPTION
    "write the frames of videos as numbered BMP files\n\
avi2bmp turns a video into numbered BMP files (0001.bmp, 0002.bmp, ...),\n\
the whole video or the frames of a range, from a shell, a script or a\n\
server without a display. It reads AVI, MP4, QuickTime, Matroska, WebM,\n\
MPEG-TS and every other container FFmpeg reads.\n\
It writes the same files as the framescope program's menu command.")
# Before 0.2.0 the framescope package held /usr/bin/avi2bmp and its manual page.
set(CPACK_DEBIAN_AVI2BMP_PACKAGE_REPLACES "framescope (<< 0.2.0)")
set(CPACK_DEBIAN_AVI2BMP_PACKAGE_BREAKS "framescope (<< 0.2.0)")

set(CPACK_DEBIAN_FRAMESCOPE_PACKAGE_NAME framescope)
set(CPACK_DEBIAN_FRAMESCOPE_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FRAMESCOPE_DESCRIPTION
    "look at video as a series of still images\n\
framescope is a desktop program that turns a video (AVI, or any container\n\
FFmpeg reads) into numbered BMP files, plays folders of BMP files at 1 to 30\n\
images a second and shows the red, green and blue of the pixel under the\n\
mouse as a pie. Its window has Traditional Chinese captions.")
# What no link shows: the font the Traditional Chinese captions are drawn with, and Qt's
# Traditional Chinese texts for its own buttons. The converter comes along, as it always has.
set(CPACK_DEBIAN_FRAMESCOPE_PACKAGE_DEPENDS
    "avi2bmp (= ${PROJECT_VERSION}), fonts-noto-cjk, qt6-translations-l10n")

# What Debian asks of every package's documentation folder, in each package's own.
set(doc ${CMAKE_CURRENT_BINARY_DIR}/package-doc)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/changelog latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^framescope \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "cmake/changelog's latest entry is not that of version ${PROJECT_VERSION}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright ${doc}/copyright COPYONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog ${doc}/changelog COPYONLY)
execute_process(COMMAND gzip -9nf ${doc}/changelog COMMAND_ERROR_IS_FATAL ANY)
foreach(package IN LISTS CPACK_COMPONENTS_ALL)
  install(FILES ${doc}/copyright ${doc}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
          COMPONENT ${package})
endforeach()

include(CPack)
