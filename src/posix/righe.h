// std::cin's lines: from a pipe or a file as they come, or typed at a
// terminal.
#ifndef CIFRARIO_RIGHE_H
#define CIFRARIO_RIGHE_H

#include <cstddef>

#include "descrizione.h"

enum class Lettura {
    tubo,    // a pipe or a file
    kernel,  // a terminal's lines, as the kernel's line mode gives them
    editore, // a terminal's lines, typed in the program's own editor
};

// Gives std::cin the program's own reader; the editor moves over its line
// with `mosse`.
void apririghe(Lettura lettura, const Mosse &mosse);

// The lines typed in the editor from now on hold at most `byte` bytes; 0
// for the editor's own limit.
void limitarighe(size_t byte);

#endif
