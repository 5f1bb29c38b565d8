// What the units of the POSIX console share. Every change of the terminal's
// settings is made in terminale_posix.cpp, and only there.
#ifndef CIFRARIO_CONSOLE_POSIX_H
#define CIFRARIO_CONSOLE_POSIX_H

#include <cstddef>
#include <string>

// A control string of the terminal's, copied out of its description.
struct Sequenza {
    char byte[64];
    size_t lunghezza;
};

// descrizione_posix.cpp: what the description of TERM says, looked up once.
extern Sequenza pulizia;         // clear the screen (and its scrollback)
extern Sequenza incollaattiva;   // bracketed paste on, or empty
extern Sequenza incollaspenta;   // and off
extern Sequenza inizioincollato; // what a paste starts with
extern Sequenza fineincollato;   // and ends with
extern Sequenza suriga;          // the cursor up a row, or empty
extern Sequenza cancellasotto;   // the screen cleared from the cursor down
void cercadescrizione();
// A terminal that cannot say where a paste begins and ends gets none.
void senzaincollati();

// terminale_posix.cpp: the terminal's settings and the signals.

// Saves the settings found and installs the handlers that put them back.
// False, with nothing touched, when standard input is no terminal.
bool apriterminale();

// Keys wait, unechoed, out of the kernel's line mode, until the next change.
void tienitasti();

// The terminal goes to the mode that `prepara` sets, with the signals held;
// whatever `prepara` left is the mode to come back to after a stop. With
// `comeera`, the terminal is first put back as found, for a line library
// run there to learn the user's settings from it.
void adottaterminale(void (*prepara)(), bool comeera);

// Gives the terminal `fd` the settings the user's had when the program
// started: for a library to read them from it.
bool copiaoriginale(int fd);

// The terminal as it was found.
void ripristinaterminale();

// Waits until a key can be read from the terminal, or until the process
// was continued after a stop (whatever is on screen needs drawing again) or
// the window changed size, while the terminal was changed.
enum Risveglio { tasto, ripresa, ridimensionamento };
Risveglio attenditasto();

// tasti_posix.cpp: keys, read one at a time from the terminal.

// Consumes exactly one key press, whatever number of bytes it sends; a
// whole paste is one key. After a stop and a continue, `riga` is written
// again, as the line the key is waited on.
void leggitasto(const std::string &riga);

// The text of a paste whose start was just read, up to its end; at most
// `massimo` bytes of it are kept, and the rest is read and dropped.
void leggiincollato(std::string &testo, size_t massimo);

// console_posix.cpp: the screen.

// Writes out all the output that waits but its last line, which is handed
// over to whoever reads the next key to draw it.
bool prendiriga(std::string &riga);

// righe_posix.cpp: gives std::cin to the line editor.
void apririghe();

#endif
