# Run by cpack in the staging tree of each package it makes: what belongs in
# the Debian package only.
if(CPACK_GENERATOR STREQUAL "DEB")
  file(INSTALL ${CMAKE_CURRENT_LIST_DIR}/../pacchetto/lintian-overrides
       DESTINATION ${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides
       RENAME cifrario)
endif()
