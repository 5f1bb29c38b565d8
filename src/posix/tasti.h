// Keys as the terminal sends them, decoded whole, a byte at a time. No
// terminal here: the table tests drive it directly.
#ifndef CIFRARIO_TASTI_H
#define CIFRARIO_TASTI_H

#include <climits>
#include <cwchar>
#include <vector>

#include <locale.h>

// The modifiers held, as xterm counts them in its parameter, less one.
const unsigned conmaiuscole = 1;
const unsigned conalt = 2;
const unsigned conctrl = 4;
const unsigned conmeta = 8;

enum class Nome {
    nessuno,   // read whole, and of no use: a reply, a report, a byte not valid
    carattere, // text: one character, in `carattere`
    controllo, // a control character, in `codice`
    esc,       // Escape, alone
    su,
    giu,
    sinistra,
    destra,
    inizio,
    fine,
    canc,
    incollainizio,
    incollafine,
    attributi, // the terminal's reply when asked who it is: never a key
};

// One character of text, as typed.
struct Carattere {
    char byte[MB_LEN_MAX];
    unsigned char lunghezza;
    signed char larghezza; // the columns it takes: 0 for a combining mark
    bool alfanumerico;     // it belongs to a word
};

// Text as characters, each whole.
using Testo = std::vector<Carattere>;

struct Tasto {
    Nome nome;
    unsigned modificatori;
    unsigned char codice; // a control character's byte; the attributes' marker
    Carattere carattere;  // the text typed
    // The attributes' first numbers: after `>`, the terminal's type, its
    // version and its cartridge, as xterm answers; after `?`, what a VT100
    // has, as st answers the same question.
    unsigned numeri[3];
};

// Where a key being read stands.
enum class Fase {
    riposo,     // between keys
    dopoesc,    // after ESC
    csi,        // ESC [: parameters, intermediates, a final byte
    ss3,        // ESC O: parameters and a final byte
    console,    // ESC [ [: the Linux console's function keys
    topo,       // ESC [ M: an old mouse report's three bytes
    stringa,    // OSC, DCS, APC, PM, SOS: up to BEL or ST
    stringaesc, // an ESC within the string: ST, or its end
    multibyte,  // a character not yet whole
};

// A key being read. `locale` gives the user's characters when a byte that
// is not ASCII comes; null, the thread's own locale.
struct Decodifica {
    Fase fase;
    bool alt; // an Esc came before the key
    unsigned parametri[4];
    int quanti;            // parameters started
    unsigned char privato; // the private marker (< = > ?) the sequence opened with
    bool segreto;          // a private marker elsewhere, or an intermediate, came
    int sotto;             // sub-parameters so far in this parameter, after :
    unsigned alternato;    // the first sub-parameter: a key's shifted form
    int restano;           // bytes of an old mouse report still to come
    std::mbstate_t stato;
    char byte[MB_LEN_MAX];
    unsigned char lunghezza;
    locale_t (*locale)();
};

enum class Passo {
    assorbito, // the byte belongs to a key still coming
    pronto,    // the key is whole
    ripeti,    // the key is whole without the byte, which starts another
};

// At rest, reading characters in the encoding of the locale `locale` gives.
Decodifica adecodificare(locale_t (*locale)());
Passo avanza(Decodifica &decodifica, unsigned char byte, Tasto &tasto);
// No byte came within a short wait: a key started is taken as it stands.
bool scadenza(Decodifica &decodifica, Tasto &tasto);
// A key has started and not ended.
bool aperto(const Decodifica &decodifica);
// The key started is a terminal's string (OSC, DCS, APC, PM, SOS), or what
// Alt with P, ], _, ^ or X starts, which looks the same.
bool instringa(const Decodifica &decodifica);

#endif
