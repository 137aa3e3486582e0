# What `cmake --install` puts under the prefix, and the Debian package made of the same files:
# the program, its desktop entry and icon, AppStream data, manual page, copyright and changelog.
set(ZOVORE1_APP_ID org.zovore1.zovore1)
set(data ${PROJECT_SOURCE_DIR}/data)

install(TARGETS zovore1 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${data}/${ZOVORE1_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

configure_file(${data}/${ZOVORE1_APP_ID}.metainfo.xml.in ${ZOVORE1_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${ZOVORE1_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

install(FILES ${data}/icons/${ZOVORE1_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${data}/icons/${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${ZOVORE1_APP_ID}.png)
endforeach()

# Manual pages and changelogs go compressed, without a time stamp, so that a rebuild makes the
# same bytes.
function(zovore1_gzip template output)
    configure_file(${template} ${output} @ONLY)
    add_custom_command(
        OUTPUT ${output}.gz
        COMMAND gzip -9 -n -f -k ${output}
        DEPENDS ${PROJECT_BINARY_DIR}/${output}
        WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
        VERBATIM)
endfunction()
zovore1_gzip(${data}/zovore1.6.in zovore1.6)
zovore1_gzip(${data}/changelog.in changelog)
add_custom_target(zovore1_documents ALL DEPENDS zovore1.6.gz changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/zovore1.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${data}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# cpack -G DEB: the same files under /usr. The runtime dependencies are computed from the shared
# libraries the program links. The package is native: its version is the project's, and the
# changelog above is its Debian changelog.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zovore1)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
if(CMAKE_CROSSCOMPILING AND ZOVORE1_CROSS_ARCH)
    # dpkg names the machine's own architecture, not the one built for.
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${ZOVORE1_CROSS_ARCH})
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The ZovoRE1 developers <developers@zovore1.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive 3-D rigid-body physics demonstration")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A blue ball drops onto two tilted platforms and rolls down them, a green box
drops onto the floor, and an invisible trigger at the centre of the floor
explodes the first time something touches it, pushing that body and the box
away. The scene is simulated with the Bullet physics engine and drawn with
OpenGL. The C key switches green outlines of every collision shape on and off.")
include(CPack)
