# Where `cmake --install` puts the game: the program in bin/, its sounds and music in
# share/plinkora/ (where the program looks for them, beside bin/), and the files a
# Linux desktop reads: the menu entry, the icons, the AppStream data and the manual.
# The Debian package (debian/rules) lays it out as Debian keeps games instead.
option(PLK_GAMES_LAYOUT "Install the program in games/ and its data in share/games/plinkora" OFF)
option(PLK_INSTALL_DOCS "Install the copyright and changelog (debhelper does it for the package)" ON)
include(GNUInstallDirs)
if(PLK_GAMES_LAYOUT)
  set(PLK_INSTALL_BINDIR games)
  set(PLK_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/games/plinkora)
else()
  set(PLK_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(PLK_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/plinkora)
endif()

# Directories as Debian wants them, whatever the umask of the one who builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(PLK_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(PLK_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)

# The manual and the changelog go compressed, without a time stamp, so two builds
# give the same bytes.
set(PLK_GZIPPED)
foreach(file ${PLK_PACKAGING_DIR}/plinkora.6 ${CMAKE_SOURCE_DIR}/debian/changelog)
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${PLK_PACKAGING_OUT}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PLK_PACKAGING_OUT}
    COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${file} ${PLK_PACKAGING_OUT}/${name}.gz
    DEPENDS ${file}
    VERBATIM)
  list(APPEND PLK_GZIPPED ${PLK_PACKAGING_OUT}/${name}.gz)
endforeach()
add_custom_target(packaging_docs ALL DEPENDS ${PLK_GZIPPED})

install(TARGETS plinkora RUNTIME DESTINATION ${PLK_INSTALL_BINDIR})
install(DIRECTORY ${PLK_ASSETS_DIR}/ DESTINATION ${PLK_INSTALL_DATADIR}
  PATTERN ".*" EXCLUDE)
foreach(size ${PLK_ICON_SIZES})
  install(FILES ${PLK_ICONS_DIR}/${size}x${size}/apps/plinkora.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PLK_PACKAGING_DIR}/plinkora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PLK_PACKAGING_DIR}/org.plinkora.plinkora.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PLK_PACKAGING_OUT}/plinkora.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
if(PLK_INSTALL_DOCS)
  install(FILES ${CMAKE_SOURCE_DIR}/debian/copyright ${PLK_PACKAGING_OUT}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/plinkora)
endif()
