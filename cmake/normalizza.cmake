# Run by cpack on each package it has made, before it writes the checksum:
# what CPack 3.25 takes from the builder and has no option for. The .deb's ar
# members have the modes of the files cpack wrote them from, the umask's
# (0664 under 002): they get dpkg-deb's 0644. A ZIP entry's Info-ZIP Unix
# field holds the staged file's owner, the builder's uid and gid: they become
# 0, root's, as in the .deb's tar. Each is a field of fixed width, written in
# place; no other byte changes, and no checksum inside either archive covers
# them. The times and the ZIP's time zone are cmake/pacchetto.cmake's.

# Writes `quanti` bytes of `da` over the package from `posto` on.
function(scrivi pacchetto posto quanti da)
  execute_process(
    COMMAND dd if=${da} of=${pacchetto} bs=1 seek=${posto} count=${quanti} conv=notrunc status=none
    COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The little-endian number of `quanti` bytes at `posto` + `scarto`.
function(numero pacchetto posto scarto quanti risultato)
  math(EXPR posto "${posto} + ${scarto}")
  file(READ ${pacchetto} esadecimale OFFSET ${posto} LIMIT ${quanti} HEX)
  string(LENGTH "${esadecimale}" cifre)
  math(EXPR attese "${quanti} * 2")
  if(NOT cifre EQUAL attese)
    message(FATAL_ERROR "${pacchetto} ends at byte ${posto}, within one of its headers")
  endif()
  string(REGEX MATCHALL ".." byte "${esadecimale}")
  list(REVERSE byte)
  string(JOIN "" esadecimale ${byte})
  math(EXPR valore "0x${esadecimale}")
  set(${risultato} ${valore} PARENT_SCOPE)
endfunction()

function(ar_senza_umask pacchetto)
  file(READ ${pacchetto} magia LIMIT 8)
  if(NOT magia STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${pacchetto} is not an ar archive")
  endif()
  set(modo ${pacchetto}.modo)
  file(WRITE ${modo} "100644  ")
  file(SIZE ${pacchetto} dimensione)
  set(posto 8)
  # Each member: a header of 60 characters, its mode the 8 from the 40th,
  # its size the 10 after; its data padded to an even length.
  while(posto LESS dimensione)
    file(READ ${pacchetto} testata OFFSET ${posto} LIMIT 60)
    string(SUBSTRING "${testata}" 40 8 attuale)
    string(SUBSTRING "${testata}" 48 10 lunghezza)
    string(STRIP "${lunghezza}" lunghezza)
    if(NOT lunghezza MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${pacchetto}: no member's header at byte ${posto}")
    endif()
    if(NOT attuale STREQUAL "100644  ")
      math(EXPR campo "${posto} + 40")
      scrivi(${pacchetto} ${campo} 8 ${modo})
    endif()
    math(EXPR posto "${posto} + 60 + ${lunghezza} + ${lunghezza} % 2")
  endwhile()
  file(REMOVE ${modo})
endfunction()

# The extra fields from `inizio`, `lunghezza` bytes of them: in the Info-ZIP
# Unix one (0x7875: a version, the uid's size, the uid, the gid's, the gid)
# the uid and the gid are zeroed.
function(extra_senza_proprietario pacchetto inizio lunghezza)
  set(posto ${inizio})
  math(EXPR fine "${inizio} + ${lunghezza}")
  while(posto LESS fine)
    numero(${pacchetto} ${posto} 0 2 codice)
    numero(${pacchetto} ${posto} 2 2 quanti)
    if(codice EQUAL 30837) # 0x7875
      math(EXPR campo "${posto} + 5")
      numero(${pacchetto} ${campo} 0 1 uid)
      math(EXPR campo "${campo} + 1")
      scrivi(${pacchetto} ${campo} ${uid} /dev/zero)
      math(EXPR campo "${campo} + ${uid}")
      numero(${pacchetto} ${campo} 0 1 gid)
      math(EXPR campo "${campo} + 1")
      scrivi(${pacchetto} ${campo} ${gid} /dev/zero)
    endif()
    math(EXPR posto "${posto} + 4 + ${quanti}")
  endwhile()
endfunction()

# A header of a ZIP's entry at `posto`: its signature `firma`, the lengths of
# its name and its extra fields at `lunghezze`, those after `fissi` bytes.
# Its owner goes; `fine` is where its name and extra fields end.
function(testata_senza_proprietario pacchetto posto firma lunghezze fissi fine)
  numero(${pacchetto} ${posto} 0 4 trovata)
  if(NOT trovata EQUAL firma)
    message(FATAL_ERROR "${pacchetto}: no ZIP header at byte ${posto}")
  endif()
  numero(${pacchetto} ${posto} ${lunghezze} 2 nome)
  math(EXPR lunghezze "${lunghezze} + 2")
  numero(${pacchetto} ${posto} ${lunghezze} 2 extra)
  math(EXPR inizio "${posto} + ${fissi} + ${nome}")
  extra_senza_proprietario(${pacchetto} ${inizio} ${extra})
  math(EXPR inizio "${inizio} + ${extra}")
  set(${fine} ${inizio} PARENT_SCOPE)
endfunction()

function(zip_senza_proprietario pacchetto)
  # The end of the central directory, the archive's last 22 bytes: cpack
  # writes no comment after it. Then each entry there, and its local header.
  file(SIZE ${pacchetto} dimensione)
  math(EXPR fine "${dimensione} - 22")
  numero(${pacchetto} ${fine} 0 4 firma)
  if(NOT firma EQUAL 101010256) # PK\5\6
    message(FATAL_ERROR "${pacchetto} does not end with a ZIP's central directory")
  endif()
  numero(${pacchetto} ${fine} 10 2 voci)
  numero(${pacchetto} ${fine} 16 4 posto)
  while(voci GREATER 0)
    math(EXPR voci "${voci} - 1")
    numero(${pacchetto} ${posto} 32 2 commento)
    numero(${pacchetto} ${posto} 42 4 locale)
    testata_senza_proprietario(${pacchetto} ${posto} 33639248 28 46 posto) # PK\1\2
    math(EXPR posto "${posto} + ${commento}")
    testata_senza_proprietario(${pacchetto} ${locale} 67324752 26 30 locale) # PK\3\4
  endwhile()
endfunction()

foreach(pacchetto IN LISTS CPACK_PACKAGE_FILES)
  if(pacchetto MATCHES "\\.deb$")
    ar_senza_umask(${pacchetto})
  elseif(pacchetto MATCHES "\\.zip$")
    zip_senza_proprietario(${pacchetto})
  endif()
endforeach()
