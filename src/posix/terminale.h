// The terminal the keys come from: its settings, saved before anything
// changes them and put back on every way out, and the signals that must put
// them back. Every change of the terminal's settings is made here.
#ifndef CIFRARIO_TERMINALE_H
#define CIFRARIO_TERMINALE_H

#include "descrizione.h"

// Saves the settings of `terminale` and installs the handlers that put them
// back; `accendi` is written whenever the terminal becomes the program's,
// `spegni` whenever it is given back. False, with nothing touched, when it
// is no terminal.
bool apriterminale(int terminale, const Sequenza &accendi, const Sequenza &spegni);

// The terminal the keys come from.
int tastiera();

// Keys wait, unechoed, out of the kernel's line mode, until the next
// change: for the pause, or, with `perriga`, for the line editor, which
// also takes the keys that the kernel's extensions would.
void tienitasti(bool perriga);

// The terminal as it was found.
void ripristinaterminale();

// At exit: the terminal as it was found, and keys typed and not read
// dropped, so that none reaches whoever reads the terminal next; only while
// the terminal is the program's.
void congedaterminale();

// The editing characters the user set (stty erase, kill, werase, eof); 0
// where one is disabled.
struct Caratteri {
    unsigned char cancella;
    unsigned char uccidi;
    unsigned char parola;
    unsigned char fine;
};
Caratteri caratteriutente();

// What ends a wait for a key.
enum class Risveglio {
    tasto,             // a byte can be read
    ripresa,           // continued after a stop: what is on screen needs drawing
    ridimensionamento, // the window changed size
    scaduto,           // the time given ran out
    chiuso,            // the terminal's end
};

// Waits until a byte can be read from the terminal, or until the process
// was continued after a stop or the window changed size, while the terminal
// was changed; or until `millisecondi` have passed, where that is not
// negative.
Risveglio attenditasto(int millisecondi);

#endif
