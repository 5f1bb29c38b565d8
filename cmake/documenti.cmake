# The manual page and the package's documents, stamped with the version and
# the build's date, SOURCE_DATE_EPOCH: the last commit's unless one is given
# (cmake/riproducibile.cmake).

string(TIMESTAMP anno "%Y" UTC)
string(TIMESTAMP mese "%m" UTC)
string(REGEX REPLACE "^0" "" mese "${mese}")
math(EXPR mese "${mese} - 1")
set(mesi gennaio febbraio marzo aprile maggio giugno luglio agosto settembre
    ottobre novembre dicembre)
list(GET mesi ${mese} mese)
set(data_pagina "${mese} ${anno}")
configure_file(src/cifrario.1.in cifrario.1 @ONLY)

# The Italian guide, LEGGIMI, with its example worked out with the build's
# shift: UTF-8 with LF line ends, as the Debian package has it. One source
# for both hosts: a line that starts with "linux|" or "windows|" belongs to
# that host's guide alone.
set(alfabeto abcdefghijklmnopqrstuvwxyz)
set(esempio_criptato "")
foreach(k RANGE 9)
  string(SUBSTRING "ciao mondo" ${k} 1 lettera)
  string(FIND ${alfabeto} "${lettera}" posto)
  if(posto LESS 0)
    string(APPEND esempio_criptato "${lettera}")
  else()
    math(EXPR posto "(${posto} + ${CIFRARIO_SPOSTAMENTO}) % 26")
    string(SUBSTRING ${alfabeto} ${posto} 1 lettera)
    string(APPEND esempio_criptato "${lettera}")
  endif()
endforeach()
if(WIN32)
  set(ospite windows)
  set(altro linux)
else()
  set(ospite linux)
  set(altro windows)
endif()
file(READ pacchetto/leggimi.txt.in leggimi)
string(REGEX REPLACE "\n${altro}\\|[^\n]*" "" leggimi "${leggimi}")
string(REPLACE "\n${ospite}|" "\n" leggimi "${leggimi}")
string(CONFIGURE "${leggimi}" leggimi @ONLY)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/LEGGIMI "${leggimi}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS pacchetto/leggimi.txt.in)

if(WIN32)
  # The ZIP's papers, for Notepad: CR LF line ends, and LEGGIMI.txt in UTF-8
  # with a byte order mark, which every Notepad reads right.
  string(ASCII 239 187 191 bom)
  function(crlf da a inizio)
    file(READ ${da} testo)
    string(REPLACE "\n" "\r\n" testo "${testo}")
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${a} "${inizio}${testo}")
  endfunction()
  crlf(${CMAKE_CURRENT_BINARY_DIR}/LEGGIMI LEGGIMI.txt "${bom}")
  crlf(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt "")
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LEGGIMI.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
          DESTINATION .)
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

# Compressed as Debian wants them: maximum level, no name or time inside;
# LEGGIMI too, which is longer than the 4 KiB past which Debian's policy
# wants a document compressed.
find_program(CIFRARIO_GZIP gzip REQUIRED)
foreach(documento cifrario.1 changelog LEGGIMI)
  execute_process(
    COMMAND ${CIFRARIO_GZIP} -9n -c ${CMAKE_CURRENT_BINARY_DIR}/${documento}
    OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/${documento}.gz
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()

install(FILES ${CMAKE_CURRENT_BINARY_DIR}/cifrario.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright
              ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
              ${CMAKE_CURRENT_BINARY_DIR}/LEGGIMI.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Debian's lintian override belongs to the Debian package alone: cpack puts
# it in, and a plain install leaves it out.
set(CPACK_INSTALL_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/soloneldeb.cmake)
