# The same bytes from the same commit, wherever, whenever and by whoever it is
# built: tests/riproducibile.sh checks it.

# The one date of the build, SOURCE_DATE_EPOCH: the manual page's and the
# changelog's, and every time in the packages. One given in the environment
# wins; else the last commit's time from git, where the tree has its own .git;
# else the commit's time that `git archive` writes into cmake/epoca; else, in a
# copy with neither, the configure step's clock, and the packages cannot be
# built again bit for bit.
set(epoca "$ENV{SOURCE_DATE_EPOCH}")
if(epoca STREQUAL "" AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  find_package(Git QUIET)
  if(Git_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE epoca ERROR_VARIABLE errore
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(epoca STREQUAL "")
      message(WARNING "git could not give the last commit's time: ${errore}")
    endif()
    # A new commit configures the tree again, for its date.
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute --git-path logs/HEAD
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE registro ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(EXISTS "${registro}")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${registro})
    endif()
  endif()
endif()
if(epoca STREQUAL "")
  file(READ ${PROJECT_SOURCE_DIR}/cmake/epoca epoca)
  string(STRIP "${epoca}" epoca)
  if(NOT epoca MATCHES "^[0-9]+$")
    string(TIMESTAMP epoca "%s")
    message(WARNING "No SOURCE_DATE_EPOCH, no git history and no date from git archive: the "
      "packages carry this configure step's date and differ from any other build. Give the "
      "commit's time as SOURCE_DATE_EPOCH to build them again bit for bit.")
  endif()
endif()
if(NOT epoca MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is '${epoca}': it must be a count of seconds since 1970")
endif()
set(ENV{SOURCE_DATE_EPOCH} ${epoca})
# For cpack, which runs later without it: cmake/pacchetto.cmake gives it back.
set(CPACK_CIFRARIO_EPOCA ${epoca})

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  # The source and build folders' paths out of the debug information and
  # __FILE__, and so out of the ELF's build-id, which the stripped program
  # keeps: both are "." as the compiler writes them. The build folder last,
  # which wins where it lies inside the source folder.
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                      -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
endif()
if(MINGW)
  # No link time in the PE header (nor in its checksum, which covers it). The
  # strip at packaging writes SOURCE_DATE_EPOCH there instead.
  add_link_options(LINKER:--no-insert-timestamp)
endif()
