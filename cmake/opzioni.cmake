# The build's choices: the shift and the closing screen's credit lines. A bad
# value stops the configure step here, before anything else is done: this
# runs before project(), so it knows no compiler and no PROJECT_ folder.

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
# The cache keeps a shift chosen once through every configure after it.
if(NOT CIFRARIO_SPOSTAMENTO EQUAL 3)
  set(luoghi places)
  if(CIFRARIO_SPOSTAMENTO EQUAL 1)
    set(luoghi place)
  endif()
  message(NOTICE "cifrario: letters move ${CIFRARIO_SPOSTAMENTO} ${luoghi} in this build "
          "folder, not 3; -DCIFRARIO_SPOSTAMENTO=3 gives the default back")
endif()

set(CIFRARIO_AUTORE "cifrario" CACHE STRING "Closing screen: the author's name")
set(CIFRARIO_CLASSE "5A" CACHE STRING "Closing screen: the class")
set(CIFRARIO_DATA "2026" CACHE STRING "Closing screen: the date")
set(CIFRARIO_SCUOLA "Istituto di esempio" CACHE STRING "Closing screen: the school")
set(CIFRARIO_CITTA "Citta' di esempio" CACHE STRING "Closing screen: the school's city")

# A credit is one non-empty line of printable text in UTF-8, checked byte by
# byte: no control character, ASCII's or the C1 set's, and no byte that
# makes no character (one written long, a surrogate, one past U+10FFFF).
foreach(variabile AUTORE CLASSE DATA SCUOLA CITTA)
  set(nome CIFRARIO_${variabile})
  set(valore "${${nome}}")
  if(valore STREQUAL "")
    rifiuta(${nome} "${nome} is empty: give it a text")
  endif()
  string(HEX "${valore}" esadecimale)
  string(REGEX MATCHALL ".." byte "${esadecimale}")
  set(nonutf8 "${nome} is not UTF-8 text: write it, or save the file it comes from, in UTF-8")
  set(alti "")   # the bytes above 127, each written as an octal escape below
  set(dovuti 0)  # the bytes the character being read still needs
  foreach(b IN LISTS byte)
    math(EXPR codice "0x${b}")
    if(dovuti GREATER 0)
      if(codice LESS minimo OR codice GREATER massimo)
        rifiuta(${nome} "${nonutf8} (the byte 0x${b} after 0x${testa})")
      elseif(testa STREQUAL "c2" AND codice LESS 160)
        rifiuta(${nome} "${nome} holds the control character U+00${b}: only printable text is allowed")
      endif()
      math(EXPR dovuti "${dovuti} - 1")
      set(minimo 128)
      set(massimo 191)
    elseif(codice LESS 32 OR codice EQUAL 127)
      rifiuta(${nome} "${nome} holds the control character 0x${b}: "
        "only printable text is allowed")
    elseif(codice GREATER_EQUAL 194 AND codice LESS_EQUAL 244)
      # The byte after some leads has a narrower range.
      set(testa ${b})
      set(minimo 128)
      set(massimo 191)
      if(codice LESS 224)
        set(dovuti 1)
      elseif(codice LESS 240)
        set(dovuti 2)
      else()
        set(dovuti 3)
      endif()
      if(codice EQUAL 224)
        set(minimo 160)
      elseif(codice EQUAL 237)
        set(massimo 159)
      elseif(codice EQUAL 240)
        set(minimo 144)
      elseif(codice EQUAL 244)
        set(massimo 143)
      endif()
    elseif(codice GREATER 127)
      rifiuta(${nome} "${nonutf8} (the byte 0x${b} starts no character)")
    endif()
    if(codice GREATER 127)
      list(APPEND alti ${codice})
    endif()
  endforeach()
  if(dovuti GREATER 0)
    rifiuta(${nome} "${nonutf8} (its last character is cut short)")
  endif()
  # Into a C++ string literal: quotes and backslashes stay what they are, no
  # "??" can turn into a trigraph, and each byte above 127 is an octal
  # escape, the same bytes whatever character set the compiler reads.
  string(REPLACE "\\" "\\\\" valore "${valore}")
  string(REPLACE "\"" "\\\"" valore "${valore}")
  string(REPLACE "?" "\\?" valore "${valore}")
  list(REMOVE_DUPLICATES alti)
  foreach(codice IN LISTS alti)
    string(ASCII ${codice} carattere)
    math(EXPR ottale "${codice} / 64 * 100 + ${codice} / 8 % 8 * 10 + ${codice} % 8")
    string(REPLACE "${carattere}" "\\${ottale}" valore "${valore}")
  endforeach()
  string(TOLOWER "${variabile}" minuscolo)
  set(credito_${minuscolo} "${valore}")
endforeach()

set(CIFRARIO_GENERATI ${CMAKE_CURRENT_BINARY_DIR}/generati)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/src/crediti.h.in
               ${CIFRARIO_GENERATI}/crediti.h @ONLY)
