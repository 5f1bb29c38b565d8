// Keys read from the terminal: bytes as they come, and the waits that tell
// a key cut short from one still coming. Nothing is written here: what
// woke a wait is said, and the caller draws.
#ifndef CIFRARIO_LETTURA_H
#define CIFRARIO_LETTURA_H

#include <string>

#include "tasti.h"
#include "terminale.h"

// How long a key's bytes may take to come one after another, and how long a
// paste may pause before it counts as ended without its mark.
const int attesaseguito = 100;    // milliseconds
const int attesaincollato = 1000; // milliseconds

// The next whole key, in `tasto`, or what woke the wait for it instead: a
// stop and a continue, a new window size, the terminal's end, or
// (`scaduto`) a paste that went quiet. A key cut short ends once nothing
// more came within the short wait; a string, which a terminal sends in one
// piece, once nothing more came within the short wait from its start, so
// that keys typed quickly after an Alt key that looks like one are not
// taken in. A terminal's answer to who it is is no key: it goes to the
// terminal's unit, and the wait goes on. The byte that follows a key it
// needed to see is given back to the next read. One decoder for every
// caller: a key that one of them left half read, as an ESC after a string
// cut short, is the next one's to finish.
Risveglio prossimotasto(bool incollando, Tasto &tasto);

// Takes the byte a key gave back, if there is one.
bool resobyte(unsigned char &c);

// The text of what the kernel's line mode gave, a key the pause left half
// read first: every line end kept, and what it holds of a key's sequence
// (an arrow, of no use in that mode) or of control characters left out, as
// the editor leaves them out.
std::string testodelkernel(const std::string &letto);

#endif
