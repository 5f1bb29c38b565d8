# The manual page and the package's documents, stamped with the version and
# the build's date (SOURCE_DATE_EPOCH, when set, makes it reproducible).

string(TIMESTAMP anno "%Y" UTC)
string(TIMESTAMP mese "%m" UTC)
string(REGEX REPLACE "^0" "" mese "${mese}")
math(EXPR mese "${mese} - 1")
set(mesi gennaio febbraio marzo aprile maggio giugno luglio agosto settembre
    ottobre novembre dicembre)
list(GET mesi ${mese} mese)
set(data_pagina "${mese} ${anno}")
configure_file(src/cifrario.1.in cifrario.1 @ONLY)
if(WIN32)
  # The ZIP's paper, for Notepad: CR LF line ends, plain ASCII.
  configure_file(pacchetto/leggimi.txt.in LEGGIMI.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LEGGIMI.txt DESTINATION .)
  return()
endif()

# The licence, as the body of a machine-readable copyright file: its
# permission text, each line indented, blank lines written as " .".
file(READ LICENSE licenza)
string(REGEX REPLACE "^.*\n(Permission )" "\\1" licenza "${licenza}")
string(REGEX REPLACE "\n$" "" licenza "${licenza}")
string(REPLACE "\n\n" "\n.\n" licenza "${licenza}")
string(REPLACE "\n" "\n " licenza " ${licenza}")
configure_file(pacchetto/copyright.in copyright @ONLY)

string(TIMESTAMP data_changelog "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(pacchetto/changelog.in changelog @ONLY)

# Compressed as Debian wants them: maximum level, no name or time inside.
find_program(CIFRARIO_GZIP gzip REQUIRED)
foreach(documento cifrario.1 changelog)
  execute_process(
    COMMAND ${CIFRARIO_GZIP} -9n -c ${CMAKE_CURRENT_BINARY_DIR}/${documento}
    OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/${documento}.gz
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()

install(FILES ${CMAKE_CURRENT_BINARY_DIR}/cifrario.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright
              ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Debian's lintian override belongs to the Debian package alone: cpack puts
# it in, and a plain install leaves it out.
set(CPACK_INSTALL_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/soloneldeb.cmake)
