# The Debian package, made by CPack from the install rules (the one list of
# what lands where): cmake --build build --target package.
# Libraries come from dpkg-shlibdeps; fonts and the MeCab dictionary, read at
# run time, are recommended.
set(TILORA_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tilora)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${TILORA_DOC_DIR} RENAME copyright)
# Debian wants the changelog compressed, without a time stamp.
set(TILORA_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
execute_process(COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog
                OUTPUT_FILE ${TILORA_CHANGELOG} RESULT_VARIABLE gzip_result)
if(gzip_result EQUAL 0)
  install(FILES ${TILORA_CHANGELOG} DESTINATION ${TILORA_DOC_DIR})
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tilora)
set(CPACK_PACKAGE_VENDOR "Corvanta")
set(CPACK_PACKAGE_CONTACT "Tilora developers <maintainers@tilora.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen application launcher")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tilora.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded as plugins, so no library dependency names them: SVG icons (most of a
# desktop's themed icons) need Qt's SVG image format.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-noto-cjk, fonts-material-design-icons-iconfont, mecab-ipadic-utf8, qt6-wayland, qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_PACKAGE_DESCRIPTION [=[Tilora shows every installed application as a grid of icons over a
blurred copy of the screen, in pages. Type to search by name, generic
name or keyword (Japanese names also by their romaji), drag tiles into
your own order and into folders, and keep favourites.

It is summoned with Alt+Space, a hot corner, its tray icon or the
tilora command, and can start hidden at login.]=])
include(CPack)
