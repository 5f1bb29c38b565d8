# The build's choices: the shift and the closing screen's credit lines. A bad
# value stops the configure step here, before anything is compiled.

# A refused value leaves the cache, so that it does not stop the next
# configure too.
function(rifiuta nome)
  unset(${nome} CACHE)
  string(CONCAT testo ${ARGN} ". It was taken out of the cache: configure "
         "again with another value, or without it for the default.")
  message(FATAL_ERROR "${testo}")
endfunction()

set(CIFRARIO_SPOSTAMENTO 3 CACHE STRING
    "Places each letter moves, a whole number from 1 to 25")
# Written as C++ reads it: a leading zero would make it octal, and a sign or
# a space would reach the compiler as an expression.
if(NOT CIFRARIO_SPOSTAMENTO MATCHES "^([1-9]|1[0-9]|2[0-5])$")
  rifiuta(CIFRARIO_SPOSTAMENTO "CIFRARIO_SPOSTAMENTO is '${CIFRARIO_SPOSTAMENTO}': "
          "it must be a whole number from 1 to 25")
endif()

set(CIFRARIO_AUTORE "cifrario" CACHE STRING "Closing screen: the author's name")
set(CIFRARIO_CLASSE "5A" CACHE STRING "Closing screen: the class")
set(CIFRARIO_DATA "2026" CACHE STRING "Closing screen: the date")
set(CIFRARIO_SCUOLA "Istituto di esempio" CACHE STRING "Closing screen: the school")
set(CIFRARIO_CITTA "Citta' di esempio" CACHE STRING "Closing screen: the school's city")

# The program's texts are plain ASCII: a credit is one non-empty line of
# printable ASCII, checked byte by byte.
foreach(variabile AUTORE CLASSE DATA SCUOLA CITTA)
  set(nome CIFRARIO_${variabile})
  set(valore "${${nome}}")
  if(valore STREQUAL "")
    rifiuta(${nome} "${nome} is empty: give it a text")
  endif()
  string(HEX "${valore}" esadecimale)
  string(REGEX MATCHALL ".." byte "${esadecimale}")
  foreach(b IN LISTS byte)
    math(EXPR codice "0x${b}")
    if(codice GREATER 127)
      rifiuta(${nome} "${nome} is '${valore}': only printable ASCII "
        "(0x20 to 0x7e) is allowed; write an accented letter as the plain "
        "letter and an apostrophe, as in \"Citta'\"")
    elseif(codice LESS 32 OR codice EQUAL 127)
      rifiuta(${nome} "${nome} holds the control character 0x${b}: "
        "only printable ASCII (0x20 to 0x7e) is allowed")
    endif()
  endforeach()
  # Into a C++ string literal: quotes and backslashes stay what they are,
  # and no "??" can turn into a trigraph.
  string(REPLACE "\\" "\\\\" valore "${valore}")
  string(REPLACE "\"" "\\\"" valore "${valore}")
  string(REPLACE "?" "\\?" valore "${valore}")
  string(TOLOWER "${variabile}" minuscolo)
  set(credito_${minuscolo} "${valore}")
endforeach()

set(CIFRARIO_GENERATI ${PROJECT_BINARY_DIR}/generati)
configure_file(${PROJECT_SOURCE_DIR}/src/crediti.h.in
               ${CIFRARIO_GENERATI}/crediti.h @ONLY)
