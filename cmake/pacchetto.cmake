# Read by cpack for each package it makes. Without dpkg-shlibdeps a .deb
# would be made with no Depends: line at all: stop and say what is missing.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DEBIAN_PACKAGE_SHLIBDEPS)
  find_program(CIFRARIO_SHLIBDEPS dpkg-shlibdeps NO_CACHE)
  if(NOT CIFRARIO_SHLIBDEPS)
    message(FATAL_ERROR "cpack -G DEB needs dpkg-shlibdeps to list the package's "
      "dependencies (Debian: apt-get install dpkg-dev)")
  endif()
endif()

# Every time in the packages is the build's date, which CMakeLists.txt
# recorded (cmake/riproducibile.cmake): the archives' entries and the gzip
# headers, which cpack takes from SOURCE_DATE_EPOCH, and the strip's PE
# header. One given to cpack itself wins.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_CIFRARIO_EPOCA}")
endif()
# A ZIP keeps its entries' times as local time: UTC's, whatever the zone.
set(ENV{TZ} UTC)
