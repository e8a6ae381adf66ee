# Where `cmake --install` puts the game: the program in bin/, its sounds and music in
# share/plinkora/ (where the program looks for them, beside bin/), and the files a
# Linux desktop reads: the menu entry, the icons, the AppStream data and the manual.
include(GNUInstallDirs)

# Directories as Debian wants them, whatever the umask of the one who builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(PLK_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(PLK_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)

# The manual and the changelog go compressed, without a time stamp, so two builds
# give the same bytes.
set(PLK_GZIPPED)
foreach(name plinkora.6 changelog)
  add_custom_command(OUTPUT ${PLK_PACKAGING_OUT}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PLK_PACKAGING_OUT}
    COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${PLK_PACKAGING_DIR}/${name} ${PLK_PACKAGING_OUT}/${name}.gz
    DEPENDS ${PLK_PACKAGING_DIR}/${name}
    VERBATIM)
  list(APPEND PLK_GZIPPED ${PLK_PACKAGING_OUT}/${name}.gz)
endforeach()
add_custom_target(packaging_docs ALL DEPENDS ${PLK_GZIPPED})

install(TARGETS plinkora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PLK_ASSETS_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/plinkora
  PATTERN ".*" EXCLUDE)
foreach(size ${PLK_ICON_SIZES})
  install(FILES ${PLK_ICONS_DIR}/${size}x${size}/apps/plinkora.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PLK_PACKAGING_DIR}/plinkora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PLK_PACKAGING_DIR}/org.plinkora.plinkora.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PLK_PACKAGING_OUT}/plinkora.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PLK_PACKAGING_DIR}/copyright ${PLK_PACKAGING_OUT}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/plinkora)

include(${PLK_PACKAGING_DIR}/cpack.cmake)
