// The prompt and the line as bytes for the terminal: a function from the
// line's state and the window to what draws it, with no terminal.
#ifndef CIFRARIO_DISEGNO_H
#define CIFRARIO_DISEGNO_H

#include <cstddef>
#include <string>

#include "descrizione.h"
#include "editore.h"

struct Finestra {
    int righe;
    int colonne;
};

// What the last drawing left on screen: the cursor's row below the
// prompt's first, and where a row scrolled sideways starts.
struct Disegnata {
    int rigacursore = 0;
    size_t inizio = 0;
};

// From wherever the last drawing left the cursor: the prompt (tabs
// expanded) and the line, the cursor where it belongs; with `finale`, the
// cursor at the end and the line ended. One string, for one write.
std::string disegna(const std::string &richiesta, const Riga &riga, Finestra finestra,
                    const Mosse &mosse, Disegnata &disegnata, bool finale);

#endif
