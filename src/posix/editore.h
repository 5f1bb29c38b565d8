// A line being edited and what each key does to it, with no terminal: the
// keys come decoded, and the drawing is another unit's. The table tests
// drive it directly.
#ifndef CIFRARIO_EDITORE_H
#define CIFRARIO_EDITORE_H

#include <cstddef>
#include <string>
#include <vector>

#include "tasti.h"
#include "terminale.h"

// The lines typed in this run, the oldest first.
using Cronologia = std::vector<Testo>;

// A line holds at most as much as the kernel's own would.
const size_t rigamassima = 4095;

struct Riga {
    size_t massimo = rigamassima; // bytes the line may hold
    Testo testo;
    size_t cursore = 0; // where in `testo`, always at a character's start
    size_t byte = 0;    // bytes in `testo`
    Testo tagliato;     // the text the last cut took, for Ctrl-Y
    // The line shown from the history: -1 the line being typed, kept in
    // `incorso` meanwhile; 0 the newest.
    int ricordo = -1;
    Testo incorso;
    std::string cercato; // what a search looks for, while it goes on
    bool cercando = false;
    bool incollando = false;
    Testo incollato; // the paste so far, put in at its end
    size_t byteincollati = 0;
    unsigned char finoriga = 0; // the paste's last key was this line end
    bool campanello = false;    // a key was refused
};

// What a key does at the line.
enum class Comando {
    nulla,
    invio,
    indietro,
    cancella,
    asinistra,
    adestra,
    paroladietro,
    parolaavanti,
    ainizio,
    allafine,
    tagliainizio,
    tagliafine,
    tagliaspazi,  // back to a blank
    tagliadietro, // back to a word's start
    tagliaavanti,
    rimetti,
    precedente,
    successiva,
    cercaindietro,
    cercaavanti,
    svuota,
    ridisegna,
    finisci,
};

// A key and what it does. Its names are those the README's table of keys
// and the Italian guide's list give it. A control character is its byte, a
// character its letter in either case. Of the modifiers in `almeno` one must
// be held (none where it is 0); those in `anche` may be held besides. The
// first that fits acts.
struct Legame {
    const char *nome;
    const char *italiano;
    Nome tasto;
    unsigned char codice;
    unsigned almeno;
    unsigned anche;
    Comando comando;
};
extern const std::vector<Legame> legami;

enum class Effetto {
    niente,    // nothing changed: nothing to draw
    cambiata,  // the line is drawn again
    ridisegno, // the whole screen is drawn again, then the line
    accettata, // Enter: the line is done
    finita,    // the end of input, on an empty line
};

Effetto premi(Riga &riga, Cronologia &cronologia, const Tasto &tasto,
              const Caratteri &caratteri);
// A paste whose end mark never came ends here.
Effetto chiudiincollato(Riga &riga);
// The line done, into the history as far as a search through it stays
// quick; the state is ready for the next.
void ricorda(Riga &riga, Cronologia &cronologia);
std::string inbyte(const Testo &testo);

#endif
