// What the units of the POSIX console share. Every change of the terminal's
// settings is made in terminale_posix.cpp, and only there.
#ifndef CIFRARIO_CONSOLE_POSIX_H
#define CIFRARIO_CONSOLE_POSIX_H

#include <climits>
#include <cstddef>
#include <cwchar>
#include <string>
#include <vector>

#include <locale.h>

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

// What the line editor needs of the terminal to draw a line again.
struct Mosse {
    Sequenza su;    // the cursor up a row
    Sequenza sotto; // the screen cleared from the cursor down
    Margine margine;
};

// descrizione_posix.cpp: what the description of TERM says, looked up once.
extern Sequenza pulizia;          // clear the screen (and its scrollback)
extern Sequenza incollaattiva;    // bracketed paste on, or empty
extern Sequenza incollaspenta;    // and off
extern Sequenza tastierinoacceso; // the keypad's keys as the description gives them
extern Sequenza tastierinospento; // and as the terminal had them
extern Mosse mosse;               // empty where the terminal lacks them
void cercadescrizione();
// A terminal that cannot say where a paste begins and ends gets none.
void senzaincollati();
// Whether the editor can draw its line on this terminal.
bool disegnabile();

// terminale_posix.cpp: the terminal's settings and the signals.

// Saves the settings of the terminal `terminale`, which the keys come from,
// and installs the handlers that put them back. False, with nothing
// touched, when it is no terminal.
bool apriterminale(int terminale);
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

// Waits until a byte can be read from the terminal, or until the process
// was continued after a stop (whatever is on screen needs drawing again) or
// the window changed size, while the terminal was changed; or until
// `millisecondi` have passed, where that is not negative.
enum Risveglio { tasto, ripresa, ridimensionamento, scaduto, chiuso };
Risveglio attenditasto(int millisecondi);

// tasti_posix.cpp: keys as the terminal sends them, decoded whole.

// The modifiers held, as xterm counts them in its parameter, less one.
const unsigned conmaiuscole = 1;
const unsigned conalt = 2;
const unsigned conctrl = 4;
const unsigned conmeta = 8;

enum Nome {
    nessuno,   // read whole, and of no use: a reply, a report, a byte not valid
    carattere, // text: one character, in `byte`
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
};

// One character of text, as typed.
struct Carattere {
    char byte[MB_LEN_MAX];
    unsigned char lunghezza;
    signed char larghezza; // the columns it takes: 0 for a combining mark
    bool alfanumerico;     // it belongs to a word
};

struct Tasto {
    Nome nome;
    unsigned modificatori;
    unsigned char codice; // a control character's byte
    Carattere carattere;  // the text typed
};

// A key being read, a byte at a time. `locale` gives the user's characters
// when a byte that is not ASCII comes; null, the thread's own locale.
struct Decodifica {
    int fase;
    bool alt; // an Esc came before the key
    unsigned parametri[4];
    int quanti;         // parameters started
    bool segreto;       // a private marker (< = > ?) or an intermediate came
    int sotto;          // sub-parameters so far in this parameter, after :
    unsigned alternato; // the first sub-parameter: a key's shifted form
    int restano;        // bytes of an old mouse report still to come
    std::mbstate_t stato;
    char byte[MB_LEN_MAX];
    unsigned char lunghezza;
    locale_t (*locale)();
};

enum Passo {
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

// lettura_posix.cpp: keys read from the terminal.

// How long a key's bytes may take to come one after another, and how long a
// paste may pause before it counts as ended without its mark.
const int attesaseguito = 100;    // milliseconds
const int attesaincollato = 1000; // milliseconds

// The next whole key, in `t`, or what woke the wait for it instead: a stop
// and a continue, a new window size, the terminal's end, or (`scaduto`) a
// paste that went quiet. A key cut short ends once nothing more came within
// the short wait; a string, which a terminal sends in one piece, once
// nothing more came within the short wait from its start, so that keys
// typed quickly after an Alt key that looks like one are not taken in. The
// byte that follows a key it needed to see is given back to the next read.
Risveglio prossimotasto(bool incollando, Tasto &tasto);
// Takes the byte a key gave back, if there is one.
bool resobyte(unsigned char &c);
// The text of what the kernel's line mode gave, a key the pause left half
// read first: every line end kept, and what it holds of a key's sequence
// (an arrow, of no use in that mode) or of control characters left out, as
// the editor leaves them out.
std::string testodelkernel(const std::string &letto);

// Consumes one key, whatever number of bytes it sends: a key press, a
// report the terminal sent, a byte that is no character; a whole paste is
// one key. After a stop and a continue `dopofermo` is written, to show
// again the line the key is waited on, and after a new window size
// `dopomisura`.
void leggitasto(const std::string &dopofermo, const std::string &dopomisura);

// The user's locale, as the environment gives it, and the one the editor
// reads keys in: the same, unless it knows only ASCII, when terminals send
// UTF-8. Looked up when first needed; the program itself folds in "C".
locale_t localeutente();
locale_t localetasti();

// editore_posix.cpp: a line being edited, and what each key does to it,
// with no terminal: the table tests drive it directly.

using Testo = std::vector<Carattere>;

// The lines typed in this run, the oldest first.
using Cronologia = std::vector<Testo>;

// A line holds at most as much as the kernel's own would.
const size_t rigamassima = 4095;

struct Riga {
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

enum Effetto {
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

// disegno_posix.cpp: the prompt and the line as bytes for the terminal.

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

// console_posix.cpp: the screen.

// Writes to the terminal, however many writes it takes; a failure is the
// output's failure, as std::cout's own buffer would have it.
bool scrivitutto(const char *da, const char *fine);
bool scrivitutto(const std::string &byte);

// Hands over all the output that waits, for whoever reads the next key to
// write in one piece with what it draws: what comes before the last line,
// and that line, the one the key is read on.
bool prendiriga(std::string &prima, std::string &riga);

// What the screen shows since its last clear, as written, whenever the
// output is a terminal.
extern std::string schermata;
void suschermo(const std::string &testo);

// righe_posix.cpp: gives std::cin the program's own reader.
enum class Lettura {
    tubo,    // a pipe or a file
    kernel,  // a terminal's lines, as the kernel's line mode gives them
    editore, // a terminal's lines, typed in the program's own editor
};
void apririghe(Lettura lettura);

#endif
