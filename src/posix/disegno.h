// The prompt and the line as bytes for the terminal: a function from the
// line's state and the window to what draws it, with no terminal.
#ifndef CIFRARIO_DISEGNO_H
#define CIFRARIO_DISEGNO_H

#include <climits>
#include <cstddef>
#include <string>
#include <vector>

#include "descrizione.h"
#include "editore.h"

struct Finestra {
    int righe;
    int colonne;
};

// A character of the prompt or of the line where the screen shows it: its
// row below the prompt's first, and its column.
struct Posato {
    char byte[MB_LEN_MAX];
    unsigned char lunghezza;
    signed char larghezza;
    int riga;
    int colonna;
};

// What the last drawing left on screen: the cursor's row below the
// prompt's first, and where a row scrolled sideways starts. Where the
// screen can be trusted to show what was drawn, `fidata`, the rest says
// what it shows, so that the next drawing writes only what changed.
struct Disegnata {
    int rigacursore = 0;
    size_t inizio = 0;
    bool fidata = false;
    Finestra finestra = {0, 0};
    int colonnacursore = 0;
    std::vector<Posato> posati;
    std::vector<bool> continua; // each row the terminal wrapped into the next
};

// From wherever the last drawing left the cursor, what turns the screen it
// left into the prompt (tabs expanded) and the line, the cursor where it
// belongs: where it can be trusted, only what changed; else the prompt and
// the line whole. With `finale`, the line ended and the cursor after it.
// One string, for one write.
std::string disegna(const std::string &richiesta, const Riga &riga, Finestra finestra,
                    const Mosse &mosse, Disegnata &disegnata, bool finale);

#endif
