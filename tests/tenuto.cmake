# A shift chosen once stays in the cache, and each configure after it says
# so, until the default is given back. Usage: cmake -DSORGENTE=DIR
#   -DCARTELLA=DIR -P tenuto.cmake
set(avviso "letters move 13 places in this build folder")
foreach(passo "--fresh;-DCIFRARIO_SPOSTAMENTO=13" "" "-DCIFRARIO_SPOSTAMENTO=3")
  execute_process(
    COMMAND ${CMAKE_COMMAND} ${passo} -S ${SORGENTE} -B ${CARTELLA} -DBUILD_TESTING=OFF
    RESULT_VARIABLE esito OUTPUT_QUIET ERROR_VARIABLE errore)
  if(NOT esito EQUAL 0)
    message(FATAL_ERROR "configuring with '${passo}' failed:\n${errore}")
  endif()
  string(FIND "${errore}" "${avviso}" dove)
  if(passo MATCHES "=3$" AND NOT dove EQUAL -1)
    message(FATAL_ERROR "the default given back, configuring still says '${avviso}'")
  elseif(NOT passo MATCHES "=3$" AND dove EQUAL -1)
    message(FATAL_ERROR "configuring with '${passo}' does not say '${avviso}':\n${errore}")
  endif()
endforeach()
