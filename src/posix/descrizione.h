// The terminal's description: how it clears the screen, how the editor
// moves over its line, and what it is told while the program reads keys,
// as terminfo gives them for TERM.
#ifndef CIFRARIO_DESCRIZIONE_H
#define CIFRARIO_DESCRIZIONE_H

#include <cstddef>

// A control string of the terminal's, copied out of its description.
struct Sequenza {
    char byte[64];
    size_t lunghezza;
};

// What a character written in the last column does to the cursor.
enum class Margine {
    resta,    // it stays there (no am)
    avvolge,  // it goes to the next row at once (am without xenl)
    sospende, // it waits there, for the next character to wrap (am and xenl)
};

// A string that moves the cursor by a number of cells: the number, in
// decimal, goes between `prima` and `dopo`. Both empty where the terminal
// has none of this form.
struct Parametrica {
    Sequenza prima;
    Sequenza dopo;
};

// What the line editor needs of the terminal to draw a line, and to change
// only what changed on it.
struct Mosse {
    Sequenza su;    // the cursor up a row
    Sequenza sotto; // the screen cleared from the cursor down
    Margine margine;
    Sequenza sinistra; // the cursor left a cell
    Sequenza destra;   // and right
    Sequenza finoriga; // the row cleared from the cursor on
    Parametrica susu;  // up, left and right by a number of cells
    Parametrica asinistra;
    Parametrica adestra;
    // A number of blank cells opened at the cursor, the rest of the row
    // moved right; the cell there closed, the rest moved left, or a number.
    Parametrica inseriscine;
    Sequenza elimina;
    Parametrica eliminane;
};

// Each string empty where the terminal lacks it.
struct Descrizione {
    Sequenza pulizia;          // clear the screen (and its scrollback)
    Sequenza incollaattiva;    // bracketed paste on
    Sequenza incollaspenta;    // and off
    Sequenza tastierinoacceso; // the keys as the description gives them
    Sequenza tastierinospento; // and as the terminal had them
    // Where that mode asks for the keypad's application codes: who the
    // terminal is asked, and the keypad's digits, for one whose codes do
    // not follow Num Lock.
    Sequenza chiedinome;
    Sequenza cifre;
    Mosse mosse;
};

// The description of TERM for the terminal `terminale`.
Descrizione cercadescrizione(int terminale);

// Whether the editor can draw its line on the terminal described.
bool disegnabile(const Descrizione &descrizione);

// `prima`, then `dopo` where the string holds it whole.
Sequenza unione(const Sequenza &prima, const Sequenza &dopo);

// `lunghezza` bytes after `a`, where they fit whole; false, and `a` as it
// was, where they do not: half a control string is none. Safe in a signal
// handler.
inline bool aggiungi(Sequenza &a, const char *byte, size_t lunghezza)
{
    if (lunghezza > sizeof a.byte - a.lunghezza)
        return false;
    for (size_t k = 0; k < lunghezza; k++)
        a.byte[a.lunghezza++] = byte[k];
    return true;
}

inline bool aggiungi(Sequenza &a, const Sequenza &dopo)
{
    return aggiungi(a, dopo.byte, dopo.lunghezza);
}

#endif
