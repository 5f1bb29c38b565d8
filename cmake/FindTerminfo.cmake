# Finds the terminfo library: ncurses' tinfo where it is split off, else
# the curses library that holds it. Defines Terminfo::Terminfo.
find_path(Terminfo_INCLUDE_DIR term.h PATH_SUFFIXES ncurses)
find_library(Terminfo_LIBRARY NAMES tinfo ncursesw ncurses curses)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Terminfo REQUIRED_VARS Terminfo_LIBRARY Terminfo_INCLUDE_DIR)
if(Terminfo_FOUND AND NOT TARGET Terminfo::Terminfo)
  add_library(Terminfo::Terminfo UNKNOWN IMPORTED)
  set_target_properties(Terminfo::Terminfo PROPERTIES
    IMPORTED_LOCATION "${Terminfo_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${Terminfo_INCLUDE_DIR}")
endif()
mark_as_advanced(Terminfo_INCLUDE_DIR Terminfo_LIBRARY)
