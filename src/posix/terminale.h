// The terminal the keys come from: its settings, saved before anything
// changes them and put back on every way out, and the signals that must put
// them back. Every change of the terminal's settings is made here.
#ifndef CIFRARIO_TERMINALE_H
#define CIFRARIO_TERMINALE_H

#include "descrizione.h"

// What the terminal is told: `accendi` whenever it becomes the program's,
// `spegni` whenever it is given back; `chiedi`, with the first `accendi`,
// asks it who it is, and `cifre`, after every `accendi` once its answer
// says the keypad needs it, gives the keypad its digits back.
struct Modi {
    Sequenza accendi;
    Sequenza spegni;
    Sequenza chiedi;
    Sequenza cifre;
};

// Saves the settings of `terminale` and installs the handlers that put them
// back, the terminal told `modi` as they say. False, with nothing touched,
// when it is no terminal.
bool apriterminale(int terminale, const Modi &modi);

// The terminal's answer to who it is, the first that comes: device
// attributes, `secondari` (after `>`) as xterm answers, with its type, its
// version and its cartridge. PuTTY's (0, 136, 0) gets `cifre` at once and
// from then on: its application keypad sends the same codes whatever Num
// Lock says, where the others' send digits with Num Lock on.
void identificato(bool secondari, unsigned tipo, unsigned versione, unsigned cartuccia);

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

// Every new size of the window the program writes to ends the wait as
// `ridimensionamento`: SIGWINCH is caught, never held, and sent for that
// window, the controlling terminal. Where not (ignored by whoever started
// the program, say), only a look at the size tells it changed.
bool dimensioniannunciate();

#endif
