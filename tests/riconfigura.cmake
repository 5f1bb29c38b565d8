# A refused value must not stick: configuring the same tree again without it
# gives the default. Usage: cmake -DSORGENTE=DIR -DCARTELLA=DIR
#   -DVARIABILE=NAME -DVALORE=REFUSED -DPREDEFINITO=DEFAULT -P riconfigura.cmake
execute_process(
  COMMAND ${CMAKE_COMMAND} --fresh -S ${SORGENTE} -B ${CARTELLA} -DBUILD_TESTING=OFF
          "-D${VARIABILE}=${VALORE}"
  RESULT_VARIABLE esito OUTPUT_QUIET ERROR_QUIET)
if(esito EQUAL 0)
  message(FATAL_ERROR "${VARIABILE}='${VALORE}' was not refused")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SORGENTE} -B ${CARTELLA}
  RESULT_VARIABLE esito OUTPUT_QUIET ERROR_VARIABLE errore)
if(NOT esito EQUAL 0)
  message(FATAL_ERROR "configuring again without ${VARIABILE} failed:\n${errore}")
endif()
load_cache(${CARTELLA} READ_WITH_PREFIX letto_ ${VARIABILE})
if(NOT letto_${VARIABILE} STREQUAL PREDEFINITO)
  message(FATAL_ERROR "${VARIABILE} is '${letto_${VARIABILE}}', not '${PREDEFINITO}'")
endif()
message(STATUS "after the refusal of '${VALORE}', ${VARIABILE} is '${PREDEFINITO}' again")
