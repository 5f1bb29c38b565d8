# Read by cpack for each package it makes. Without dpkg-shlibdeps a .deb
# would be made with no Depends: line at all: stop and say what is missing.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DEBIAN_PACKAGE_SHLIBDEPS)
  find_program(CIFRARIO_SHLIBDEPS dpkg-shlibdeps NO_CACHE)
  if(NOT CIFRARIO_SHLIBDEPS)
    message(FATAL_ERROR "cpack -G DEB needs dpkg-shlibdeps to list the package's "
      "dependencies (Debian: apt-get install dpkg-dev)")
  endif()
endif()
