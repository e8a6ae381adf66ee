# Run by CPack on its staging tree before it builds the Debian package: Debian keeps
# the programs of games in /usr/games. The game still finds its sounds in
# ../share/plinkora beside itself.
set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
if(EXISTS ${root}/bin/plinkora)
  file(MAKE_DIRECTORY ${root}/games)
  file(RENAME ${root}/bin/plinkora ${root}/games/plinkora)
  file(GLOB left ${root}/bin/*)
  if(NOT left)
    file(REMOVE_RECURSE ${root}/bin)
  endif()
endif()
