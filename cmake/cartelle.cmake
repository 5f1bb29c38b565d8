# Run by cpack on each package's staging tree, once every file is there: its
# folders 0755, whatever the umask the builder has (install() and cpack make
# them with mkdir, which the umask masks: 0700 under 077).
file(GLOB_RECURSE cartelle LIST_DIRECTORIES true ${CPACK_TEMPORARY_DIRECTORY}/*)
foreach(cartella IN LISTS cartelle)
  if(IS_DIRECTORY ${cartella} AND NOT IS_SYMLINK ${cartella})
    file(CHMOD ${cartella} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
         GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
