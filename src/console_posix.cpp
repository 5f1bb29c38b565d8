// POSIX host: the terminal's modes and signals, the clear looked up in the
// terminal's description, and the pause that reads one key. No shell is
// ever started.
#include "console_posix.h"
#include "console.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <iterator>

#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

#ifdef CIFRARIO_TERMINFO
#include <term.h> // last: it defines macros with common names
#endif

namespace {

// How long the rest of a key's bytes may take to follow its first one.
const int attesaseguito = 100; // milliseconds

// Signals that end the process: the terminal is put back first.
const int segnalifatali[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

termios originale;                      // saved before anything changes it
termios attivo;                         // the mode to come back to after a stop
volatile sig_atomic_t cambiato = 0;     // the terminal is not as found
volatile sig_atomic_t continuato = 0;   // continued while changed
volatile sig_atomic_t ridimensioni = 0; // the window changed size while changed
sigset_t tenuti;                        // held while the mode changes

// Only the terminal's foreground process group may set it. Once the shell
// has taken the terminal back, its settings are the shell's: a write from
// here would spoil them, and would stop us halfway (SIGTTOU is held in the
// handlers). A terminal that is not our controlling one has no foreground.
bool inprimopiano()
{
    const pid_t gruppo = tcgetpgrp(STDIN_FILENO);
    return gruppo == getpgrp() || (gruppo < 0 && errno == ENOTTY);
}

void imposta(const termios &modo)
{
    tcsetattr(STDIN_FILENO, TCSANOW, &modo);
}

extern "C" void muori(int segnale)
{
    if (cambiato && inprimopiano())
        imposta(originale);
    // The handler was reset on entry; the signal stays blocked until we
    // return, and then ends the process as it would have.
    raise(segnale);
}

void installa(int segnale, void (*gestore)(int), int opzioni);

extern "C" void sospendi(int segnale)
{
    const int errore = errno;
    if (cambiato && inprimopiano())
        imposta(originale);
    signal(segnale, SIG_DFL);
    raise(segnale);
    sigset_t questo;
    sigemptyset(&questo);
    sigaddset(&questo, segnale);
    sigprocmask(SIG_UNBLOCK, &questo, nullptr); // stops here until continued
    installa(segnale, sospendi, SA_RESTART);
    // An orphaned group's stop is discarded, and no continue follows.
    if (cambiato && inprimopiano())
        imposta(attivo);
    errno = errore;
}

// Also after SIGSTOP, and after a background read stopped us: whoever had
// the terminal meanwhile left it as they liked it.
extern "C" void continua(int)
{
    const int errore = errno;
    if (cambiato && inprimopiano()) {
        imposta(attivo);
        continuato = 1;
    }
    errno = errore;
}

extern "C" void ridimensiona(int)
{
    if (cambiato)
        ridimensioni = 1;
}

void installa(int segnale, void (*gestore)(int), int opzioni)
{
    struct sigaction azione = {};
    azione.sa_handler = gestore;
    azione.sa_flags = opzioni;
    azione.sa_mask = tenuti;
    sigaddset(&azione.sa_mask, SIGTTOU);
    sigaction(segnale, &azione, nullptr);
}

// A signal the caller chose to ignore stays ignored.
bool ignorato(int segnale)
{
    struct sigaction prima = {};
    sigaction(segnale, nullptr, &prima);
    return prima.sa_handler == SIG_IGN;
}

// The waits for a key learn of a continue or a new size from pselect, which
// no signal restarts; every other call carries on.
void proteggi()
{
    sigemptyset(&tenuti);
    for (int segnale : segnalifatali)
        sigaddset(&tenuti, segnale);
    for (int segnale : {SIGTSTP, SIGCONT, SIGWINCH})
        sigaddset(&tenuti, segnale);
    for (int segnale : segnalifatali)
        if (!ignorato(segnale))
            installa(segnale, muori, SA_RESETHAND);
    if (!ignorato(SIGTSTP))
        installa(SIGTSTP, sospendi, SA_RESTART);
    if (!ignorato(SIGCONT))
        installa(SIGCONT, continua, SA_RESTART);
    if (!ignorato(SIGWINCH))
        installa(SIGWINCH, ridimensiona, SA_RESTART);
}

// Every change of the terminal's mode goes through here, with the signals
// held so that no handler sees it half done.
template <typename Cambio> void conisegnalitenuti(Cambio cambio)
{
    sigset_t prima;
    sigprocmask(SIG_BLOCK, &tenuti, &prima);
    cambio();
    sigprocmask(SIG_SETMASK, &prima, nullptr);
}

// One more byte of a key; waits at most `millisecondi`.
bool leggibyte(unsigned char &c, int millisecondi)
{
    for (;;) {
        pollfd attesa = {STDIN_FILENO, POLLIN, 0};
        int pronti = poll(&attesa, 1, millisecondi);
        if (pronti < 0 && errno == EINTR)
            continue;
        if (pronti <= 0)
            return false;
        ssize_t letti = read(STDIN_FILENO, &c, 1);
        if (letti < 0 && errno == EINTR)
            continue;
        return letti == 1;
    }
}

const char testopausa[] = "Premere un tasto per continuare . . . ";

// The key's first byte, waited for as long as it takes. After a stop and
// a continue the shell has written over the screen: the message shows
// again, where the program's own output goes to the screen.
bool leggiprimobyte(unsigned char &c)
{
    for (;;) {
        const Risveglio risveglio = attenditasto();
        if (risveglio == ripresa && isatty(STDOUT_FILENO))
            (void)!write(STDOUT_FILENO, testopausa, std::size(testopausa) - 1);
        if (risveglio != tasto)
            continue;
        ssize_t letti = read(STDIN_FILENO, &c, 1);
        if (letti < 0 && errno == EINTR)
            continue;
        return letti == 1;
    }
}

// Escape sequences: ESC [ parameters final, ESC O final, or ESC and one
// byte (Alt with a key). A lone ESC is the Escape key.
void leggisequenza()
{
    unsigned char c;
    if (!leggibyte(c, attesaseguito))
        return;
    if (c == 'O') {
        leggibyte(c, attesaseguito);
        return;
    }
    if (c != '[')
        return;
    for (int k = 0; k < 32 && leggibyte(c, attesaseguito); k++)
        if (c >= 0x40 && c <= 0x7e)
            return;
}

// Consumes exactly one key press, whatever number of bytes it sends, and
// leaves whatever was typed after it in the terminal's queue.
void leggitasto()
{
    unsigned char c;
    if (!leggiprimobyte(c))
        return;
    int seguito = 0;
    if (c == 0x1b)
        leggisequenza();
    else if (c >= 0xf0)
        seguito = 3;
    else if (c >= 0xe0)
        seguito = 2;
    else if (c >= 0xc0)
        seguito = 1;
    while (seguito-- > 0 && leggibyte(c, attesaseguito))
        ;
}

// Non-canonical and without echo for this one read only: the key is not
// shown, and nothing of it is left for the program's next read.
termios modopausa()
{
    termios modo = originale;
    modo.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    modo.c_cc[VMIN] = 1;
    modo.c_cc[VTIME] = 0;
    return modo;
}

bool interminale = false; // standard input is a terminal

// The clear as today's terminals take it, for a terminal nobody describes.
const char pulizianota[] = "\x1b[H\x1b[2J\x1b[3J";
char pulizia[64];
size_t lunghezzapulizia = 0;

#ifdef CIFRARIO_TERMINFO
// The string is copied: the line library reads the description again later
// and replaces the current one. Its padding marks ($<5>, $<1/>) are left
// out, so that a terminal and a pipe get the same bytes: no terminal of
// today needs the delay.
void aggiungicapacita(const char *nome)
{
    const char *valore = tigetstr(const_cast<char *>(nome));
    if (valore == nullptr || valore == reinterpret_cast<char *>(-1))
        return;
    for (const char *c = valore; *c != '\0'; c++) {
        if (c[0] == '$' && c[1] == '<' && std::strchr(c, '>') != nullptr)
            c = std::strchr(c, '>');
        else if (lunghezzapulizia < sizeof pulizia)
            pulizia[lunghezzapulizia++] = *c;
    }
}

// The clear of TERM's entry, then its E3 (clear the scrollback) when it has
// one. An entry without a clear leaves the screen as it is.
bool cercapulizia()
{
    int esito = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &esito) != 0)
        return false;
    aggiungicapacita("clear");
    if (lunghezzapulizia > 0)
        aggiungicapacita("E3");
    del_curterm(cur_term);
    return true;
}
#else
bool cercapulizia()
{
    return false;
}
#endif

} // namespace

void cambiaterminale(const termios &modo)
{
    conisegnalitenuti([&] {
        attivo = modo;
        cambiato = 1;
        imposta(modo);
    });
}

void adottaterminale(void (*prepara)())
{
    conisegnalitenuti([&] {
        prepara();
        tcgetattr(STDIN_FILENO, &attivo);
        cambiato = 1;
    });
}

void tienitasti()
{
    cambiaterminale(modopausa());
}

void ripristinaterminale()
{
    conisegnalitenuti([] {
        imposta(originale);
        cambiato = 0;
        continuato = 0;
        ridimensioni = 0;
    });
}

Risveglio attenditasto()
{
    sigset_t lavoro, prima;
    sigemptyset(&lavoro);
    for (int segnale : {SIGTSTP, SIGCONT, SIGWINCH})
        sigaddset(&lavoro, segnale);
    sigprocmask(SIG_BLOCK, &lavoro, &prima);
    // Held until the wait itself lets them in: a continue that came just
    // before the wait still cuts it short, and no flag is lost.
    Risveglio risveglio = tasto;
    for (;;) {
        if (continuato) {
            continuato = 0;
            risveglio = ripresa;
        } else if (ridimensioni) {
            ridimensioni = 0;
            risveglio = ridimensionamento;
        } else {
            fd_set ingresso;
            FD_ZERO(&ingresso);
            FD_SET(STDIN_FILENO, &ingresso);
            const int pronti =
                pselect(STDIN_FILENO + 1, &ingresso, nullptr, nullptr, nullptr, &prima);
            if (pronti < 0 && errno == EINTR)
                continue;
        }
        break; // a key, or an error that the read will tell
    }
    sigprocmask(SIG_SETMASK, &prima, nullptr);
    return risveglio;
}

void apriconsole()
{
    if (!cercapulizia()) {
        std::memcpy(pulizia, pulizianota, std::size(pulizianota) - 1);
        lunghezzapulizia = std::size(pulizianota) - 1;
    }
    // Piped or redirected input: nothing of the terminal is touched.
    interminale = tcgetattr(STDIN_FILENO, &originale) == 0;
    if (!interminale)
        return;
    proteggi();
#ifdef CIFRARIO_LIBEDIT
    // The editor's echo belongs on a screen, not in a redirected output.
    if (isatty(STDOUT_FILENO))
        apririghe();
#endif
}

void pulisci()
{
    std::cout.write(pulizia, static_cast<std::streamsize>(lunghezzapulizia));
}

void pausa()
{
    std::cout << testopausa;
    // Piped or redirected input has no key to wait for, and its next
    // character belongs to the program. On a terminal the key must not meet
    // the kernel's line mode: the terminal changes before the message shows.
    if (interminale) {
        cambiaterminale(modopausa());
        std::cout.flush();
        leggitasto();
        ripristinaterminale();
    }
    std::cout << "\n";
}
