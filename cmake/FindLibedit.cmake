# Finds libedit, the BSD line editor. Defines Libedit::Libedit.
find_path(Libedit_INCLUDE_DIR histedit.h)
find_library(Libedit_LIBRARY edit)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Libedit REQUIRED_VARS Libedit_LIBRARY Libedit_INCLUDE_DIR)
if(Libedit_FOUND AND NOT TARGET Libedit::Libedit)
  add_library(Libedit::Libedit UNKNOWN IMPORTED)
  set_target_properties(Libedit::Libedit PROPERTIES
    IMPORTED_LOCATION "${Libedit_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${Libedit_INCLUDE_DIR}")
endif()
mark_as_advanced(Libedit_INCLUDE_DIR Libedit_LIBRARY)

# The name the dynamic loader knows it by, to load it when it is needed
# rather than at every start; where no soname can be read, its path.
if(Libedit_FOUND AND NOT Libedit_SONAME)
  if(CMAKE_OBJDUMP)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${Libedit_LIBRARY}
                    OUTPUT_VARIABLE intestazioni ERROR_QUIET)
    if(intestazioni MATCHES "SONAME +([^ \n]+)")
      set(Libedit_SONAME ${CMAKE_MATCH_1})
    endif()
  endif()
  if(NOT Libedit_SONAME)
    set(Libedit_SONAME ${Libedit_LIBRARY})
  endif()
endif()
