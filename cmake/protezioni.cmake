# Debian's hardening, as dpkg-buildflags gives it, for every ELF build and not
# only the package: a position-independent executable, a stack protector,
# fortified library calls, and relocations made read-only at start.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
  add_compile_options(-fstack-protector-strong)
  # Fortification needs optimisation: Debug builds (the sanitizers' among
  # them) go without. A level chosen in the flags is left alone; one the
  # compiler sets by itself is replaced without a redefinition warning.
  if(NOT "${CMAKE_CXX_FLAGS}" MATCHES "_FORTIFY_SOURCE")
    add_compile_options(
      "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  endif()
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
