# Read by cpack for every generator it runs. A Debian package of another layout still builds,
# but installs under /usr/local or keeps a game out of /usr/games, which lintian finds fault with.
if(CPACK_GENERATOR STREQUAL "DEB" AND
   NOT (CPACK_PACKAGING_INSTALL_PREFIX STREQUAL "/usr" AND CPACK_VELMORA_BINDIR STREQUAL "games"))
  message(WARNING "A Debian package wants the layout -DCMAKE_INSTALL_PREFIX=/usr "
                  "-DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_DATADIR=share/games; this build has "
                  "${CPACK_PACKAGING_INSTALL_PREFIX} and ${CPACK_VELMORA_BINDIR}.")
endif()
include(${CPACK_VELMORA_SOURCE_DIR}/tools/source_date.cmake)
