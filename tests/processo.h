// Runs the built program as a child process with its standard streams in the
// test's hands, and reports how it ended.
#ifndef CIFRARIO_PROVE_PROCESSO_H
#define CIFRARIO_PROVE_PROCESSO_H

#include <functional>
#include <string>
#include <vector>

struct Esito {
    std::string uscita;     // all of standard output, when it was captured
    std::string errore;     // all of standard error
    bool terminato = false; // ended by itself with exit()
    int stato = -1;         // its exit status
    int segnale = 0;        // or the signal that ended it
    bool scaduto = false;   // killed at the deadline
    long piccokb = 0;       // peak resident size, in KiB
};

// Gives the next piece of standard input; false when there is no more.
using Generatore = std::function<bool(std::string &pezzo)>;

// A generator that gives `testo` once.
Generatore unavolta(std::string testo);

struct Avvio {
    Generatore ingresso;                // fed through a pipe
    bool apezzi = false;                // each piece once the one before was read
    const char *fileingresso = nullptr; // or this path opened as input
    const char *fileuscita = nullptr;   // output to this path, not captured
    bool uscitachiusa = false;          // the output pipe's reader is gone
    int secondi = 60;                   // deadline for the whole run
    const char *terminale = "xterm";    // TERM, or none when null
    const char *codifica = "C.UTF-8";   // LANG, the only locale variable, or none
    std::vector<std::string> argomenti; // its command line, after its name
};

// The program's command line for execv: its path, then `argomenti`, which
// must outlive it.
std::vector<char *> lineadicomando(const std::vector<std::string> &argomenti);

// A run the harness itself could not make or follow (a failed pipe, fork or
// wait) is reported as a test failure, and then no id is ever signalled.
Esito esegui(const Avvio &avvio);
Esito esegui(const std::string &ingresso);

// Built with AddressSanitizer: memory figures differ, and the sanitizer
// reports a crash itself.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanificato = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanificato = true;
#else
constexpr bool sanificato = false;
#endif
#else
constexpr bool sanificato = false;
#endif

// Describes how a run ended, for failure messages.
std::string racconta(const Esito &esito);

// Why the program could not clear the screen of `terminale` as its entry in
// the terminal database says (the entry, from `pacchetto`, is not there, or
// the build has no terminfo); empty when it can.
std::string senzadescrizione(const char *terminale, const char *pacchetto);

#endif
