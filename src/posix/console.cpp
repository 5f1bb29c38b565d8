// POSIX host: the console the screens are written to, their clear, and the
// pause. No shell is ever started.
#include "console.h"

#include <cstdlib>
#include <iostream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "descrizione.h"
#include "lettura.h"
#include "locali.h"
#include "righe.h"
#include "schermo.h"
#include "tasti.h"
#include "terminale.h"

namespace {

const char testopausa[] = "Premere un tasto per continuare . . . ";

bool interminale = false; // keys are read from a terminal

// The terminal a pause takes its key from: standard input, or, where that is
// a pipe or a file and a person watches the output, the controlling
// terminal; the input stays the program's. None without either.
int terminaletasti(bool ingressoterminale, bool uscitaterminale)
{
    if (ingressoterminale)
        return STDIN_FILENO;
    if (!uscitaterminale)
        return -1;
    const int aperto = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (aperto < 0 || aperto > STDERR_FILENO)
        return aperto;
    // A standard stream was closed: the terminal must not take its place.
    const int altrove = fcntl(aperto, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(aperto);
    return altrove;
}

// Consumes one key, whatever number of bytes it sends: a key press, a
// report the terminal sent, a byte that is no character; a whole paste is
// one key. After a stop and a continue the shell has written over the
// screen, and a new size may have moved what it shows: the screen is drawn
// again, then `riga`, the line the key is waited on; where the screen
// cannot be cleared, after a stop that line alone.
void untasto(const std::string &riga)
{
    bool incollando = false;
    for (;;) {
        Tasto t;
        const Risveglio risveglio = prossimotasto(incollando, t);
        if (risveglio == Risveglio::ripresa ||
            risveglio == Risveglio::ridimensionamento) {
            const std::string tutto = ridisegno();
            if (!tutto.empty())
                scrivitutto(tutto + riga);
            else if (risveglio == Risveglio::ripresa)
                scrivitutto(riga);
            continue;
        }
        if (risveglio != Risveglio::tasto)
            return; // the terminal's end, or a paste that lost its end mark
        if (t.nome == Nome::incollainizio)
            incollando = true;
        else if (!incollando || t.nome == Nome::incollafine)
            return;
    }
}

} // namespace

void apriconsole()
{
    // Only a terminal is cleared: a file or a pipe gets the text alone.
    const bool ingressoterminale = isatty(STDIN_FILENO);
    const bool uscitaterminale = isatty(STDOUT_FILENO);
    Descrizione descrizione = {};
    if (uscitaterminale)
        descrizione = cercadescrizione(STDOUT_FILENO);
    const bool editabile = disegnabile(descrizione);
    // The marks around a paste belong where the editor draws.
    if (!editabile)
        descrizione.incollaattiva = descrizione.incollaspenta = Sequenza{};
    const int tasti = terminaletasti(ingressoterminale, uscitaterminale);
    const Modi modi = {unione(descrizione.tastierinoacceso, descrizione.incollaattiva),
                       unione(descrizione.tastierinospento, descrizione.incollaspenta),
                       descrizione.chiedinome, descrizione.cifre};
    interminale = tasti >= 0 && apriterminale(tasti, modi);
    if (tasti > STDERR_FILENO && !interminale)
        close(tasti);
    // Whatever was typed and never read is not the shell's to run.
    if (interminale)
        std::atexit(congedaterminale);
    if (uscitaterminale)
        aprischermo(STDOUT_FILENO, descrizione.pulizia);
    // The reader's echo belongs on a screen, not in a redirected output.
    if (!ingressoterminale)
        apririghe(Lettura::tubo, descrizione.mosse);
    else if (uscitaterminale && editabile)
        apririghe(Lettura::editore, descrizione.mosse);
    else
        apririghe(Lettura::kernel, descrizione.mosse);
}

const char comando[] = "cifrario";
const char altroaiuto[] = "";
const char guida[] = "man cifrario";

// A terminal stays after the program: its shell or its window keeps the
// message.
void congedo(bool) {}

// As it is: the terminal's locale is the user's, and a file or a pipe
// gets UTF-8.
void scriviutf8(const char testo[])
{
    std::cout << testo;
}

bool testoutf8()
{
    return utenteutf8();
}

void pulisci()
{
    puliscischermo();
}

void limitariga(size_t byte)
{
    limitarighe(byte);
}

void pausa()
{
    std::cout << testopausa;
    // With no terminal to take a key from, nobody waits, and the input's
    // next character belongs to the program. On a terminal the key must not
    // meet the kernel's line mode: the terminal changes before the message
    // shows.
    if (interminale) {
        tienitasti(false);
        std::string prima, riga;
        if (prendiriga(prima, riga))
            scrivitutto(prima + riga);
        untasto(riga);
        ripristinaterminale();
    }
    std::cout << "\n";
}
