// The screen the program writes to, when it is a terminal: std::cout's
// buffer, which holds the output until a read or a pause needs it on
// screen, and the record of what the screen shows since its last clear, to
// draw it all again.
#ifndef CIFRARIO_SCHERMO_H
#define CIFRARIO_SCHERMO_H

#include <string>

#include "descrizione.h"

// std::cout writes to the terminal `uscita` through the screen's buffer,
// which clears it with `pulizia`. Called again, it starts afresh.
void aprischermo(int uscita, const Sequenza &pulizia);

// The clear, into the output; the record starts again after it.
void puliscischermo();

// Writes to the screen, however many writes it takes; a failure is the
// output's failure, as std::cout's own buffer would have it. Without the
// screen's buffer, to standard output.
bool scrivitutto(const std::string &byte);

// Hands over all the output that waits, for whoever reads the next key to
// write in one piece with what it draws: what comes before the last line,
// and that line, the one the key is read on. Without the screen's buffer,
// the output is written out first, and both are empty.
bool prendiriga(std::string &prima, std::string &riga);

// What the screen shows more, as written, for the record.
void suschermo(const std::string &testo);

// The whole screen again, where it can be cleared: the clear, then what it
// shows since the last; empty where it cannot.
std::string ridisegno();

#endif
