// One line edited on a terminal: the loop that joins the keys, the editor
// and the drawing. It reads, writes and measures through a seam, so that a
// table test can stand in for the terminal.
#ifndef CIFRARIO_MODIFICA_H
#define CIFRARIO_MODIFICA_H

#include <string>

#include "descrizione.h"
#include "disegno.h"
#include "editore.h"
#include "tasti.h"
#include "terminale.h"

struct Canali {
    // The next key, or what woke the wait for it.
    Risveglio (*leggi)(bool incollando, Tasto &tasto);
    // False when the terminal took not all of it.
    bool (*scrivi)(const std::string &byte);
    Finestra (*misura)();
    // A new size always wakes the wait (`ridimensionamento`): the size is
    // looked at then, at the start and after a stop or Ctrl-L, not at every
    // key.
    bool annunciate;
    // The whole screen again: the clear, then what it showed since.
    std::string (*schermata)();
    Mosse mosse;
    Caratteri caratteri;
};

// The line typed after the prompt `richiesta`, as it looks (its tabs
// expanded), once `fuori`, the output that waits, has gone before it. Each
// key draws what it changes, in one write; after a stop, a new window size
// (announced, or seen at a key where sizes are not announced) and Ctrl-L,
// the whole screen and the line. On Enter the line ends on screen and goes
// into the history, and its text into `letta`: true then; false at the end
// of input, or when a write failed.
bool modifica(const Canali &canali, std::string fuori, const std::string &richiesta,
              Riga &riga, Cronologia &cronologia, std::string &letta);

#endif
