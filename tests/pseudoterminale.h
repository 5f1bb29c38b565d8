// The program on a pseudo-terminal, under a child that plays the shell, for
// the tests that type at it as a person would.
#ifndef CIFRARIO_PROVE_PSEUDOTERMINALE_H
#define CIFRARIO_PROVE_PSEUDOTERMINALE_H

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>
#include <termios.h>

#include <gtest/gtest.h>

namespace schermo {

const char menuprompt[] = "Inserisci una scelta e premi invio : ";
// What the program itself writes before a read's prompt: a prompt may be
// drawn by the line editor in pieces, in a small window.
const char finemenu[] = "- E - Esci";
const char intestazionec[] = "Criptatura di una parola o di una frase";
const char parolaprompt[] = "Inserisci una parola : ";
const char pausa[] = "Premere un tasto per continuare . . . ";
const char nonvalida[] = "La scelta inserita non e' presente nel menu'!!!";
const char chiusura[] = "Programma terminato";
const char eco[] = "La parola inserita e' : ";

// xterm's clear of the screen and its scrollback.
const char pulizia[] = "\x1b[H\x1b[2J\x1b[3J";

// Bracketed paste on and off, and the marks around a paste, as xterm's and
// tmux's descriptions give them; the keypad's mode on and off, as xterm's.
const char accendiincolla[] = "\x1b[?2004h";
const char spegniincolla[] = "\x1b[?2004l";
const char inizioincollato[] = "\x1b[200~";
const char fineincollato[] = "\x1b[201~";
const char accenditastierino[] = "\x1b[?1h\x1b=";
const char spegnitastierino[] = "\x1b[?1l\x1b>";
// Who the terminal is, asked with the first modes where the keypad's mode
// asks for its application codes; the keypad's digits, for PuTTY.
const char chiedinome[] = "\x1b[>c";
const char cifre[] = "\x1b>";

// `testo` without the terminal's bracketed-paste and keypad switches, and
// the question.
std::string senzamodi(std::string testo);

// How many times `parte` is in `testo`.
int volte(const std::string &testo, const std::string &parte);

// Whether the last bracketed-paste switch in `testo` turned it on (or off).
bool incollaaccesa(const std::string &testo);
bool incollaspenta(const std::string &testo);

// How many times `acceso`, then `spento`, came in turn in `testo`; -1 where
// they do not alternate, starting with `acceso`, or the last is not `spento`.
int alternati(const std::string &testo, const std::string &acceso,
              const std::string &spento);

// `testo` as a paste, in its marks.
std::string incollato(const std::string &testo);

} // namespace schermo

// How the program is started on the pseudo-terminal.
struct Opzioni {
    bool uscitainuntubo = false;       // its standard output goes to a pipe,
    bool uscitaaltroterminale = false; // or to a terminal not its controlling one
    const char *ingresso = nullptr;    // its standard input: a pipe holding this
    bool sfondo = false;               // started in the background
    bool orfano = false; // leads its own session, as a terminal's command: no shell
    bool senzaingresso = false; // its standard input closed
    // It finds the terminal in a shell editor's raw mode; `iniziali` are the
    // settings the shell goes back to.
    bool grezzo = false;
    std::vector<int> ignorati;       // signals it inherits as ignored
    std::vector<int> bloccati;       // and as blocked
    const char *terminale = "xterm"; // TERM, or none when null
    unsigned short righe = 24;       // the window's size
    unsigned short colonne = 80;
    std::vector<std::pair<int, cc_t>> caratteri; // c_cc set as by stty first
    std::vector<std::string> ambiente;           // more NAME=value for it
    std::vector<std::string> argomenti;          // its command line, after its name
    std::string anticipato; // typed before it starts, as keys typed ahead of it
};

// The program running with a pseudo-terminal as its controlling terminal,
// started by a child that plays the shell: it leads the session, puts the
// program in a process group of its own in the foreground (a stop signal
// to an orphaned group is discarded), takes the terminal back when the
// program stops, gives it back on request, and ends the way the program
// ended. The test keeps the terminal's own end open so its settings can be
// read while the program is stopped and after it is gone.
class Terminale : public testing::Test {
protected:
    static constexpr std::chrono::seconds attesa{20};         // for output we expect
    static constexpr std::chrono::milliseconds silenzio{400}; // "nothing more"

    int padrone = -1;
    int schiavo = -1;
    int tubo = -1;     // the program's output, when it goes to a pipe or to
                       // another terminal: this is that terminal's own end
    int comandi = -1;  // to the shell: 'f' for fg, 'z' for fg and Ctrl-Z, 'k' and
                       // a signal number
    int eventi = -1;   // from the shell: 's' and the signal, when the program stopped
    pid_t figlio = -1; // the shell, while not yet waited for, or -1
    int statofinale = -1;
    termios iniziali = {}; // the terminal before the program started
    std::string visto;     // output not yet matched
    std::string tutto;     // all the output so far
    // A wait for the program ran out: the test has failed, and every wait
    // after it gives up at once instead of running out again.
    bool scaduta = false;

    void avvia(const Opzioni &opzioni = {});
    void TearDown() override;
    // Ends the run, as at the end of a test, so that another can start.
    void concludi();

    // Reads what arrives within `durata`, stopping early once `atteso` shows.
    void raccogli(std::chrono::milliseconds durata, const std::string &atteso = "");
    // Waits for `atteso` and returns everything up to and including it.
    std::string aspetta(const std::string &atteso);
    // What arrives over a short window once everything expected was seen.
    std::string ancora();
    void digita(const std::string &testo);
    // The window's new size, as a terminal window resized by its user: the
    // window the output shows in.
    void ridimensiona(unsigned short righe, unsigned short colonne);

    // Has the shell send `segnale` to the program, which must still be running.
    void segnala(int segnale);
    // Waits until the shell reports the program stopped, by `fermatoda`.
    bool fermato();
    // Whether the shell reports anything within the short window.
    bool riferisce() { return attendi(silenzio, "", eventi); }
    int fermatoda = 0;
    // fg: the program gets the terminal back and is continued; with
    // `eferma`, a Ctrl-Z follows at once.
    void riprendi(bool eferma = false);

    // Starts the program and brings it to a read that waits for keys:
    // `prima` typed at the menu, then `attesoprima` seen, if anything.
    void raggiungi(const char *prima, const char *attesoprima,
                   const Opzioni &opzioni = {});
    // Waits until the terminal is out of the kernel's line mode and echo: a
    // pause or the line editor is reading keys.
    bool leggetasti();
    // Waits until the program has read every key typed.
    bool tuttoletto();
    // Waits for the terminal to leave canonical mode, as the pause sets it.
    bool inpausa();
    // Waits for the line editor's own mode, which unlike the pause's has no
    // IEXTEN: the editor is ready for keys.
    bool alleditor();
    // Waits until the terminal's signal keys work (ISIG), or the program
    // has ended.
    bool consegnali();
    // Waits until the program's group is the terminal's foreground, or the
    // program has ended.
    bool alprogramma();
    termios impostazioni() const;

    // The word screen of C, with the line editor ready for its keys.
    void allaparola(const Opzioni &opzioni = {});
    // From a screen's pause on: a key, E at the menu, a key at the closing
    // pause, and the program ends with status 0.
    void esceconsuccesso();

    // The program's wait status once it has ended; -1 with a failure if it
    // does not end in time.
    int fine();
    void finisceconsuccesso();
    bool vivo() { return !raccolto(); }

private:
    std::chrono::milliseconds perquanto() const;
    [[noreturn]] void fashell(const Opzioni &opzioni, int uscita, int ingresso,
                              int daltest, int altest);
    [[noreturn]] void diventaprogramma(const Opzioni &opzioni, int uscita, int ingresso);
    bool raccolto();
    bool evento(char atteso);
    bool attendi(std::chrono::milliseconds durata, const std::string &atteso, int anche);
    // Waits until the terminal's local modes have none of `locali`.
    bool senza(tcflag_t locali);
    // Waits while `ancorano` holds and the program runs: false at the
    // deadline.
    bool finche(const std::function<bool()> &ancorano);
    int sorgente() const { return tubo >= 0 ? tubo : padrone; }
};

// The terminal's settings are those it had before.
void comeprima(const termios &prima, const termios &dopo);

#endif
