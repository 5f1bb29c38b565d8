// The terminal's settings and the signals that must put them back. Every
// change of the terminal is made here: its settings are saved before
// anything touches them and put back on every way out, and what the
// terminal is told while the program reads keys (the keypad's mode,
// bracketed paste) is switched on and off with them.
#include "terminale.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <initializer_list>

#include <fcntl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Signals whose default ends the process: the terminal is put back first.
// Those from outside, a closed pipe's and an exceeded limit's among them,
// are held while the mode changes; those from a fault inside never are: a
// fault while its signal is held ends the process there and then, with no
// handler. Of these, the first four happen again as the handler returns.
const int segnaliesterni[] = {
    SIGINT,    SIGQUIT, SIGTERM, SIGHUP,  SIGPIPE,   SIGALRM,
    SIGUSR1,   SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};
const int segnaliguasto[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

int tasti = -1;                     // the terminal the keys come from
termios originale;                  // saved before anything changes it
termios attivo;                     // the mode to come back to after a stop
volatile sig_atomic_t cambiato = 0; // the terminal is not as found
Modi modi = {};                     // what the terminal is told
volatile sig_atomic_t acceso = 0;   // `modi.accendi` was written last
// Who the terminal is: 0 still to ask, 1 asked and not yet answered, 2
// answered, or nothing to ask.
volatile sig_atomic_t domanda = 2;
volatile sig_atomic_t acifre = 0;       // `modi.cifre` goes with every `accendi`
volatile sig_atomic_t continuato = 0;   // continued while changed
volatile sig_atomic_t ridimensioni = 0; // the window changed size while changed
// A handler that sets one of the two flags above writes a byte here, which
// wakes the wait that looked at them a moment before; so nothing is held
// between waits, and a Ctrl-Z stops a program busy with a key at once.
int sveglia[2] = {-1, -1};
bool annunciate = false;           // every new size of the window sends SIGWINCH here
sigset_t tenuti;                   // held while the mode changes
struct sigaction precedenti[NSIG]; // what each fatal signal did before us

// A crash may come from a stack that has run out.
alignas(16) char pilariserva[64 * 1024];

// Only the terminal's foreground process group may set it. Once the shell
// has taken the terminal back, its settings are the shell's: a write from
// here would spoil them, and would stop us halfway (SIGTTOU is held in the
// handlers). A terminal that is not our controlling one has no foreground.
bool inprimopiano()
{
    const pid_t gruppo = tcgetpgrp(tasti);
    return gruppo == getpgrp() || (gruppo < 0 && errno == ENOTTY);
}

// From the handlers: the wait, if one is about to start, goes on at once.
void svegliati()
{
    const char byte = 0;
    if (sveglia[1] >= 0)
        (void)!write(sveglia[1], &byte, 1);
}

// From the handlers too: only async-signal-safe calls below.
void scrivi(const Sequenza &sequenza)
{
    if (sequenza.lunghezza > 0)
        (void)!write(STDOUT_FILENO, sequenza.byte, sequenza.lunghezza);
}

void lascia()
{
    tcsetattr(tasti, TCSANOW, &originale);
    if (acceso) {
        scrivi(modi.spegni);
        acceso = 0;
    }
}

// The modes in one write, the keypad's digits after its mode where the
// terminal needs them, and the question the first time: its answer then
// comes while the keys are the program's, never echoed.
void riprendi()
{
    tcsetattr(tasti, TCSANOW, &attivo);
    if (!acceso) {
        Sequenza insieme = modi.accendi;
        if (acifre)
            aggiungi(insieme, modi.cifre);
        if (domanda == 0 && aggiungi(insieme, modi.chiedi))
            domanda = 1;
        scrivi(insieme);
        acceso = 1;
    }
}

// The terminal as found, and nothing typed left for the shell to run; for
// good. From the handlers too.
void congeda()
{
    if (inprimopiano()) {
        if (cambiato)
            lascia();
        tcflush(tasti, TCIFLUSH);
    }
    cambiato = 0;
}

bool siripete(int segnale)
{
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        if (s == segnale)
            return true;
    return false;
}

// Puts the terminal back, with nothing typed left for the shell to read,
// then lets the signal do what it did before us: the default action, which
// ends the process as it would have (with its core dump), or a sanitizer's
// report. A fault happens again as we return; a signal sent by someone is
// sent again, and arrives as we return.
extern "C" void muori(int segnale, siginfo_t *origine, void *)
{
    const int errore = errno;
    // For good: a stop and a continue while a sanitizer reports must not
    // set the mode again.
    congeda();
    sigaction(segnale, &precedenti[segnale], nullptr);
    if (!siripete(segnale) || origine == nullptr || origine->si_code <= 0)
        raise(segnale);
    errno = errore;
}

void installa(int segnale, void (*gestore)(int));

// A shell's job: the parent is in another group of the same session, so a
// continue will follow a stop. Only the parent is looked at; where that
// does not tell, the kernel is left to decide.
bool dellashell()
{
    const pid_t padre = getppid();
    return getsid(padre) == getsid(0) && getpgid(padre) != getpgrp();
}

// A shell's job stops with SIGSTOP, this handler staying in place: a Ctrl-Z
// that comes the moment the job goes on, while the shell's mode is still
// on the terminal, comes here too, and the terminal is put back before that
// stop as well. Elsewhere the stop is SIGTSTP's own, which the kernel
// drops for an orphaned group; a Ctrl-Z in the moment before the handler
// is back then stops the program as it stands.
extern "C" void sospendi(int segnale)
{
    const int errore = errno;
    if (cambiato && inprimopiano())
        lascia();
    if (dellashell()) {
        raise(SIGSTOP); // until continued
    } else {
        signal(segnale, SIG_DFL);
        raise(segnale);
        sigset_t questo;
        sigemptyset(&questo);
        sigaddset(&questo, segnale);
        sigprocmask(SIG_UNBLOCK, &questo, nullptr); // stops here, if it may
        installa(segnale, sospendi);
    }
    if (cambiato && inprimopiano())
        riprendi();
    errno = errore;
}

// Also after SIGSTOP, and after a background read stopped us: whoever had
// the terminal meanwhile left it as they liked it.
extern "C" void continua(int)
{
    const int errore = errno;
    if (cambiato && inprimopiano()) {
        acceso = 0; // the keypad's mode and paste as well: fg in bash turns paste off
        riprendi();
        continuato = 1;
        svegliati();
    }
    errno = errore;
}

// Only in the foreground: someone may send it to a job in the background.
extern "C" void ridimensiona(int)
{
    const int errore = errno;
    if (cambiato && inprimopiano()) {
        ridimensioni = 1;
        svegliati();
    }
    errno = errore;
}

// A handler runs with the signals held that the mode changes hold, and
// SIGTTOU: it may set the terminal while the shell takes it back.
struct sigaction tenendo()
{
    struct sigaction azione = {};
    azione.sa_mask = tenuti;
    sigaddset(&azione.sa_mask, SIGTTOU);
    return azione;
}

void installa(int segnale, void (*gestore)(int))
{
    struct sigaction azione = tenendo();
    azione.sa_handler = gestore;
    sigaction(segnale, &azione, nullptr);
}

// A signal the caller chose to ignore stays ignored.
bool ignorato(int segnale)
{
    struct sigaction prima = {};
    sigaction(segnale, nullptr, &prima);
    return prima.sa_handler == SIG_IGN;
}

// Unless someone (a sanitizer) already keeps one.
void pilaperiguasti()
{
    stack_t pila = {};
    if (sigaltstack(nullptr, &pila) == 0 && (pila.ss_flags & SS_DISABLE) == 0)
        return;
    pila.ss_sp = pilariserva;
    pila.ss_size = sizeof pilariserva;
    pila.ss_flags = 0;
    sigaltstack(&pila, nullptr);
}

// A signal ignored stays ignored; one from outside that someone already
// handles (a profiler's SIGPROF) is left to them, while a fault's handler
// (a sanitizer's) gets it after us.
void finale(int segnale, bool dafuori)
{
    sigaction(segnale, nullptr, &precedenti[segnale]);
    const auto gestore = precedenti[segnale].sa_handler;
    if (gestore == SIG_IGN || (dafuori && gestore != SIG_DFL))
        return;
    struct sigaction azione = tenendo();
    azione.sa_sigaction = muori;
    azione.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
    sigaction(segnale, &azione, nullptr);
}

// No call is restarted after a stop, a continue or a new size: every one
// here carries on after EINTR itself, and a read that a background job's
// stop cut short goes back to the wait, which learns of the continue.
void proteggi()
{
    sigemptyset(&tenuti);
    for (int segnale : segnaliesterni)
        sigaddset(&tenuti, segnale);
    for (int segnale = SIGRTMIN; segnale <= SIGRTMAX; segnale++)
        sigaddset(&tenuti, segnale);
    for (int segnale : {SIGTSTP, SIGCONT, SIGWINCH})
        sigaddset(&tenuti, segnale);
    pilaperiguasti();
    for (int segnale : segnaliesterni)
        finale(segnale, true);
    for (int segnale = SIGRTMIN; segnale <= SIGRTMAX; segnale++)
        finale(segnale, true);
    for (int segnale : segnaliguasto)
        finale(segnale, false);
    if (!ignorato(SIGTSTP))
        installa(SIGTSTP, sospendi);
    if (!ignorato(SIGCONT))
        installa(SIGCONT, continua);
    annunciate = !ignorato(SIGWINCH);
    if (annunciate)
        installa(SIGWINCH, ridimensiona);
}

// An end of the wake's pipe: above the standard streams, where a closed one
// must not find it, and never blocking, a handler's write least of all.
int estremo(int aperto)
{
    const int sopra = fcntl(aperto, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(aperto);
    if (sopra >= 0 && fcntl(sopra, F_SETFL, O_NONBLOCK) != 0) {
        close(sopra);
        return -1;
    }
    return sopra;
}

// Without it a signal that comes just before a wait is seen only at the
// next key.
void aprisveglia()
{
    int estremi[2];
    if (pipe(estremi) != 0)
        return;
    const int lettura = estremo(estremi[0]);
    const int scrittura = estremo(estremi[1]);
    if (lettura < 0 || scrittura < 0) {
        for (int aperto : {lettura, scrittura})
            if (aperto >= 0)
                close(aperto);
        return;
    }
    sveglia[0] = lettura;
    sveglia[1] = scrittura;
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

} // namespace

bool apriterminale(int terminale, const Modi &dati)
{
    if (tcgetattr(terminale, &originale) != 0)
        return false;
    tasti = terminale;
    modi = dati;
    domanda = modi.chiedi.lunghezza > 0 ? 0 : 2;
    aprisveglia();
    proteggi();
    // SIGWINCH comes for the controlling terminal alone, where the wait
    // lets it in and can be woken for it.
    sigset_t maschera;
    sigprocmask(SIG_BLOCK, nullptr, &maschera);
    annunciate = annunciate && !sigismember(&maschera, SIGWINCH) &&
                 tcgetpgrp(STDOUT_FILENO) >= 0 && sveglia[0] >= 0;
    return true;
}

bool dimensioniannunciate()
{
    return annunciate;
}

void identificato(bool secondari, unsigned tipo, unsigned versione, unsigned cartuccia)
{
    if (domanda != 1)
        return; // not asked, or answered: a reply that no question asked for
    conisegnalitenuti([=] {
        domanda = 2;
        if (secondari && tipo == 0 && versione == 136 && cartuccia == 0) {
            acifre = 1;
            if (acceso)
                scrivi(modi.cifre);
        }
    });
}

int tastiera()
{
    return tasti;
}

// Non-canonical and without echo: a key is not shown, and nothing of it is
// left for the program's next read. The editor also reads the keys that the
// kernel's extensions would take (Ctrl-V, Ctrl-O), and CR and LF as they
// come, so that a paste's CR LF is one line end; the signal keys stay the
// kernel's.
void tienitasti(bool perriga)
{
    conisegnalitenuti([perriga] {
        // The settings as they are now, not as they were at the start: a
        // job started in the background found the shell's own there. In the
        // background the kernel stops the job at the first call that could
        // change the terminal: here a drain, which changes nothing, so that
        // they are read once the job is in the foreground.
        if (!cambiato) {
            if (!inprimopiano())
                tcdrain(tasti);
            tcgetattr(tasti, &originale);
        }
        attivo = originale;
        attivo.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        if (perriga) {
            attivo.c_lflag &= static_cast<tcflag_t>(~IEXTEN);
            attivo.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR));
        }
        attivo.c_cc[VMIN] = 1;
        attivo.c_cc[VTIME] = 0;
        cambiato = 1;
        riprendi();
    });
}

void ripristinaterminale()
{
    conisegnalitenuti([] {
        lascia();
        cambiato = 0;
        continuato = 0;
        ridimensioni = 0;
    });
}

// At exit, however the program got there: an exception that a stream
// swallowed on its way out of the editor leaves its mode set too.
void congedaterminale()
{
    // Held, SIGTTOU cannot stop us if the shell takes the terminal back
    // meanwhile, nor a signal's handler change it under us.
    sigset_t tenuto = tenuti, prima;
    sigaddset(&tenuto, SIGTTOU);
    sigprocmask(SIG_BLOCK, &tenuto, &prima);
    congeda();
    sigprocmask(SIG_SETMASK, &prima, nullptr);
}

Caratteri caratteriutente()
{
    auto carattere = [](int quale) {
        const cc_t valore = originale.c_cc[quale];
        return static_cast<unsigned char>(valore == _POSIX_VDISABLE ? 0 : valore);
    };
    return {carattere(VERASE), carattere(VKILL), carattere(VWERASE), carattere(VEOF)};
}

// No signal is held here: each handler that sets a flag also writes to the
// wake's pipe, so that one that comes after the flags were looked at ends
// the wait at once. A key costs the wait and its read.
Risveglio attenditasto(int millisecondi)
{
    for (;;) {
        // A flag set before a stop is stale once the job goes on in the
        // background: nothing is drawn there.
        if ((continuato || ridimensioni) && !inprimopiano())
            continuato = ridimensioni = 0;
        if (continuato) {
            continuato = 0;
            return Risveglio::ripresa;
        }
        if (ridimensioni) {
            ridimensioni = 0;
            return Risveglio::ridimensionamento;
        }
        fd_set ingresso;
        FD_ZERO(&ingresso);
        FD_SET(tasti, &ingresso);
        if (sveglia[0] >= 0)
            FD_SET(sveglia[0], &ingresso);
        timeval durata = {millisecondi / 1000, (millisecondi % 1000) * 1000};
        const int pronti = select(std::max(tasti, sveglia[0]) + 1, &ingresso, nullptr,
                                  nullptr, millisecondi < 0 ? nullptr : &durata);
        if (pronti < 0 && errno == EINTR)
            continue;
        if (pronti > 0 && sveglia[0] >= 0 && FD_ISSET(sveglia[0], &ingresso)) {
            char letti[64];
            (void)!read(sveglia[0], letti, sizeof letti);
            continue; // the flags say what woke it, if anything still does
        }
        // A key, or an error that the read will tell.
        return pronti == 0 ? Risveglio::scaduto : Risveglio::tasto;
    }
}
