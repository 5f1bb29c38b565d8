#include "pseudoterminale.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(CIFRARIO_PTY_H)
#include <pty.h>
#elif defined(CIFRARIO_UTIL_H)
#include <util.h>
#elif defined(CIFRARIO_LIBUTIL_H)
#include <libutil.h>
#endif

#include "processo.h"

using orologio = std::chrono::steady_clock;

std::string schermo::senzamodi(std::string testo)
{
    for (const std::string marca :
         {accendiincolla, spegniincolla, accenditastierino, spegnitastierino, chiedinome})
        for (size_t dove; (dove = testo.find(marca)) != std::string::npos;)
            testo.erase(dove, marca.size());
    return testo;
}

int schermo::volte(const std::string &testo, const std::string &parte)
{
    int quante = 0;
    for (size_t dove = 0; (dove = testo.find(parte, dove)) != std::string::npos;
         dove += parte.size())
        quante++;
    return quante;
}

namespace {

// Which switch comes last in `testo`: 1 on, -1 off, 0 none.
int ultimamarca(const std::string &testo)
{
    const size_t acceso = testo.rfind(schermo::accendiincolla);
    const size_t spento = testo.rfind(schermo::spegniincolla);
    if (acceso == std::string::npos && spento == std::string::npos)
        return 0;
    if (spento == std::string::npos)
        return 1;
    return acceso != std::string::npos && acceso > spento ? 1 : -1;
}

} // namespace

bool schermo::incollaaccesa(const std::string &testo)
{
    return ultimamarca(testo) == 1;
}

bool schermo::incollaspenta(const std::string &testo)
{
    return ultimamarca(testo) == -1;
}

int schermo::alternati(const std::string &testo, const std::string &acceso,
                       const std::string &spento)
{
    int volte = 0;
    bool attivo = false;
    for (size_t dove = 0; dove < testo.size(); dove++) {
        const bool su = testo.compare(dove, acceso.size(), acceso) == 0;
        const bool giu = testo.compare(dove, spento.size(), spento) == 0;
        if (!su && !giu)
            continue;
        if (su == attivo)
            return -1;
        attivo = su;
        volte += su;
    }
    return attivo ? -1 : volte;
}

std::string schermo::incollato(const std::string &testo)
{
    return inizioincollato + testo + fineincollato;
}

void Terminale::avvia(const Opzioni &opzioni)
{
    winsize dimensioni = {opzioni.righe, opzioni.colonne, 0, 0};
    ASSERT_EQ(openpty(&padrone, &schiavo, nullptr, nullptr, &dimensioni), 0)
        << std::strerror(errno);
    // Keys go in as the program takes them, while its output is read.
    fcntl(padrone, F_SETFL, O_NONBLOCK);
    // Settings no library would choose, so that a restore of anyone's idea
    // of a sane terminal shows.
    ASSERT_EQ(tcgetattr(schiavo, &iniziali), 0);
    iniziali.c_lflag &= static_cast<tcflag_t>(~ECHOCTL);
    iniziali.c_cc[VREPRINT] = _POSIX_VDISABLE;
    iniziali.c_cc[VDISCARD] = _POSIX_VDISABLE;
    for (const auto &[quale, valore] : opzioni.caratteri)
        iniziali.c_cc[quale] = valore;
    ASSERT_EQ(tcsetattr(schiavo, TCSANOW, &iniziali), 0);
    ASSERT_EQ(tcgetattr(schiavo, &iniziali), 0);
    if (opzioni.grezzo) {
        termios grezzi = iniziali;
        grezzi.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
        grezzi.c_iflag &= static_cast<tcflag_t>(~ICRNL);
        ASSERT_EQ(tcsetattr(schiavo, TCSANOW, &grezzi), 0);
    }
    ASSERT_EQ(write(padrone, opzioni.anticipato.data(), opzioni.anticipato.size()),
              static_cast<ssize_t>(opzioni.anticipato.size()));
    int estremi[2] = {-1, -1};
    if (opzioni.uscitainuntubo) {
        ASSERT_EQ(pipe(estremi), 0) << std::strerror(errno);
        tubo = estremi[0];
    } else if (opzioni.uscitaaltroterminale) {
        ASSERT_EQ(openpty(&estremi[0], &estremi[1], nullptr, nullptr, &dimensioni), 0)
            << std::strerror(errno);
        tubo = estremi[0];
        fcntl(tubo, F_SETFL, O_NONBLOCK);
    }
    int ingresso[2] = {-1, -1};
    if (opzioni.ingresso) {
        ASSERT_EQ(pipe(ingresso), 0) << std::strerror(errno);
        const size_t lunghezza = std::strlen(opzioni.ingresso);
        ASSERT_LT(lunghezza, 4096u) << "more than a pipe holds at once";
        ASSERT_EQ(write(ingresso[1], opzioni.ingresso, lunghezza),
                  static_cast<ssize_t>(lunghezza));
        close(ingresso[1]);
    }
    int versoshell[2], dashell[2];
    ASSERT_EQ(pipe(versoshell), 0) << std::strerror(errno);
    ASSERT_EQ(pipe(dashell), 0) << std::strerror(errno);
    comandi = versoshell[1];
    eventi = dashell[0];
    const pid_t nuovo = fork();
    if (nuovo == 0) {
        close(comandi);
        close(eventi);
        fashell(opzioni, estremi[1], ingresso[0], versoshell[0], dashell[1]);
    }
    close(versoshell[0]);
    close(dashell[1]);
    if (estremi[1] >= 0)
        close(estremi[1]);
    if (opzioni.ingresso)
        close(ingresso[0]);
    ASSERT_GT(nuovo, 0) << "fork: " << std::strerror(errno);
    figlio = nuovo;
}

// In the shell child. Nothing here returns.
void Terminale::fashell(const Opzioni &opzioni, int uscita, int ingresso, int daltest,
                        int altest)
{
    close(padrone);
    if (tubo >= 0)
        close(tubo);
    rlimit niente = {0, 0};
    setrlimit(RLIMIT_CORE, &niente);
    // Whatever the test runner ignores or blocks is not passed on.
    sigset_t nessuno;
    sigemptyset(&nessuno);
    sigprocmask(SIG_SETMASK, &nessuno, nullptr);
    for (int segnale : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH,
                        SIGTTIN, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2})
        signal(segnale, SIG_DFL);
    if (setsid() < 0 || ioctl(schiavo, TIOCSCTTY, 0) != 0)
        _exit(127);
    // A group with no parent in another group of the session is orphaned: a
    // stop would wait for a continue nobody sends.
    if (opzioni.orfano) {
        close(daltest);
        close(altest);
        diventaprogramma(opzioni, uscita, ingresso);
    }
    signal(SIGTTOU, SIG_IGN); // to take the terminal back
    const pid_t programma = fork();
    if (programma == 0) {
        close(daltest);
        close(altest);
        diventaprogramma(opzioni, uscita, ingresso);
    }
    if (programma < 0)
        _exit(127);
    if (ingresso >= 0)
        close(ingresso);
    setpgid(programma, programma);
    if (!opzioni.sfondo)
        tcsetpgrp(schiavo, programma);
    fcntl(daltest, F_SETFL, O_NONBLOCK);
    for (;;) {
        int stato = 0;
        const pid_t fatto = waitpid(programma, &stato, WUNTRACED | WNOHANG);
        if (fatto == programma && WIFSTOPPED(stato)) {
            tcsetpgrp(schiavo, getpgrp());
            const char rapporto[] = {'s', static_cast<char>(WSTOPSIG(stato))};
            (void)!write(altest, rapporto, sizeof rapporto);
        } else if (fatto == programma) {
            if (WIFEXITED(stato))
                _exit(WEXITSTATUS(stato));
            signal(WTERMSIG(stato), SIG_DFL);
            raise(WTERMSIG(stato));
            _exit(127);
        } else if (fatto < 0) {
            _exit(127);
        }
        pollfd comando = {daltest, POLLIN, 0};
        if (poll(&comando, 1, 10) <= 0)
            continue;
        char lettera = 0;
        const ssize_t letti = read(daltest, &lettera, 1);
        if (letti == 0) { // the test is done: the program goes too
            kill(programma, SIGKILL);
            waitpid(programma, nullptr, 0);
            _exit(127);
        }
        if (lettera == 'f' || lettera == 'z') {
            tcsetpgrp(schiavo, programma);
            kill(-programma, SIGCONT);
            // A Ctrl-Z the moment it goes on.
            if (lettera == 'z')
                kill(-programma, SIGTSTP);
        } else if (lettera == 'k') {
            int segnale = 0;
            while (read(daltest, &segnale, sizeof segnale) < 0 && errno == EAGAIN)
                poll(&comando, 1, 10);
            kill(programma, segnale);
            (void)!write(altest, "k", 1);
        }
    }
}

// In the program's child: its own group, the terminal's foreground unless
// in the background, the pseudo-terminal on 0, 1 and 2 (0 comes from
// `ingresso` and 1 goes to `uscita` when they are open).
void Terminale::diventaprogramma(const Opzioni &opzioni, int uscita, int ingresso)
{
    setpgid(0, 0);
    if (!opzioni.sfondo)
        tcsetpgrp(schiavo, getpid());
    signal(SIGTTOU, SIG_DFL);
    const int estremi[] = {ingresso, uscita, -1};
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        if (dup2(estremi[fd] >= 0 ? estremi[fd] : schiavo, fd) < 0)
            _exit(127);
    for (int fd : {schiavo, uscita, ingresso})
        if (fd > STDERR_FILENO)
            close(fd);
    if (opzioni.senzaingresso)
        close(STDIN_FILENO);
    for (int segnale : opzioni.ignorati)
        signal(segnale, SIG_IGN);
    sigset_t bloccati;
    sigemptyset(&bloccati);
    for (int segnale : opzioni.bloccati)
        sigaddset(&bloccati, segnale);
    sigprocmask(SIG_BLOCK, &bloccati, nullptr);
    // The clear follows the terminal type, and the transcripts hold xterm's.
    if (opzioni.terminale)
        setenv("TERM", opzioni.terminale, 1);
    else
        unsetenv("TERM");
    // Characters in UTF-8, whatever the tests' own locale, unless a row says.
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", "C.UTF-8", 1);
    for (const std::string &variabile : opzioni.ambiente)
        putenv(const_cast<char *>(variabile.c_str()));
    std::vector<char *> linea = lineadicomando(opzioni.argomenti);
    execv(linea[0], linea.data());
    _exit(127);
}

void Terminale::TearDown()
{
    concludi();
}

void Terminale::concludi()
{
    // The shell ends the program once the commands stop; only the shell, a
    // child known to be unwaited for, is ever signalled.
    if (comandi >= 0)
        close(comandi);
    comandi = -1;
    const auto scadenza = orologio::now() + attesa;
    while (!raccolto() && orologio::now() < scadenza)
        raccogli(std::chrono::milliseconds(50));
    if (!raccolto()) {
        kill(figlio, SIGKILL);
        waitpid(figlio, nullptr, 0);
        figlio = -1;
    }
    for (int *fd : {&padrone, &schiavo, &tubo, &eventi}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
    visto.clear();
    tutto.clear();
    statofinale = -1;
    scaduta = false;
}

// Waits for the child without blocking: true once it has ended (or there is
// none), with its status in `statofinale`.
bool Terminale::raccolto()
{
    if (figlio < 0)
        return true;
    const pid_t fatto = waitpid(figlio, &statofinale, WNOHANG);
    if (fatto == 0 || (fatto < 0 && errno == EINTR))
        return false;
    if (fatto < 0)
        ADD_FAILURE() << "waitpid: " << std::strerror(errno);
    figlio = -1;
    return true;
}

void Terminale::raccogli(std::chrono::milliseconds durata, const std::string &atteso)
{
    attendi(durata, atteso, -1);
}

// Reads the program's output for up to `durata`, until `atteso` shows, or
// until `anche`, if given, has something to read: true in that case. Its
// output is always taken, or a program blocked writing it stops reading
// keys, and even Ctrl-Z would wait behind them.
bool Terminale::attendi(std::chrono::milliseconds durata, const std::string &atteso,
                        int anche)
{
    const auto limite = orologio::now() + durata;
    char buffer[4096];
    while (atteso.empty() || visto.find(atteso) == std::string::npos) {
        auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(
            limite - orologio::now());
        if (resta.count() <= 0)
            return false;
        pollfd p[2] = {{sorgente(), POLLIN, 0}, {anche, POLLIN, 0}};
        if (poll(p, anche >= 0 ? 2 : 1, static_cast<int>(resta.count())) <= 0)
            continue;
        if (anche >= 0 && p[1].revents)
            return true;
        ssize_t n = read(sorgente(), buffer, sizeof buffer);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            return false;
        visto.append(buffer, static_cast<size_t>(n));
        tutto.append(buffer, static_cast<size_t>(n));
    }
    return false;
}

// The generous deadline for what must come, or none once one ran out.
std::chrono::milliseconds Terminale::perquanto() const
{
    return scaduta ? std::chrono::milliseconds(0) : attesa;
}

std::string Terminale::aspetta(const std::string &atteso)
{
    raccogli(perquanto(), atteso);
    size_t dove = visto.find(atteso);
    if (dove == std::string::npos) {
        if (!scaduta)
            ADD_FAILURE() << "never saw \"" << atteso << "\"; saw \"" << visto << "\"";
        scaduta = true;
        return "";
    }
    std::string prima = visto.substr(0, dove + atteso.size());
    visto.erase(0, dove + atteso.size());
    return prima;
}

std::string Terminale::ancora()
{
    raccogli(silenzio);
    std::string resto = visto;
    visto.clear();
    return resto;
}

void Terminale::digita(const std::string &testo)
{
    const auto scadenza = orologio::now() + attesa;
    for (size_t fatto = 0; fatto < testo.size();) {
        const ssize_t n = write(padrone, testo.data() + fatto, testo.size() - fatto);
        if (n > 0) {
            fatto += static_cast<size_t>(n);
            continue;
        }
        ASSERT_TRUE(n < 0 && (errno == EAGAIN || errno == EINTR)) << std::strerror(errno);
        ASSERT_LT(orologio::now(), scadenza) << "the terminal takes no more keys";
        // A full queue of keys: the program may be busy writing.
        raccogli(std::chrono::milliseconds(5));
    }
}

void Terminale::ridimensiona(unsigned short righe, unsigned short colonne)
{
    // The kernel tells the foreground group with SIGWINCH.
    winsize dimensioni = {righe, colonne, 0, 0};
    const int finestra = tubo >= 0 && isatty(tubo) ? tubo : padrone;
    ASSERT_EQ(ioctl(finestra, TIOCSWINSZ, &dimensioni), 0) << std::strerror(errno);
}

void Terminale::segnala(int segnale)
{
    ASSERT_TRUE(vivo()) << "the program ended before the signal";
    const char comando = 'k';
    ASSERT_EQ(write(comandi, &comando, 1), 1);
    ASSERT_EQ(write(comandi, &segnale, sizeof segnale),
              static_cast<ssize_t>(sizeof segnale));
    ASSERT_TRUE(evento('k')) << "the shell did not send the signal";
}

bool Terminale::fermato()
{
    return evento('s');
}

// Waits for the shell's next report, which must be `atteso`.
bool Terminale::evento(char atteso)
{
    char evento = 0;
    if (!attendi(perquanto(), "", eventi) || read(eventi, &evento, 1) != 1 ||
        evento != atteso) {
        scaduta = true;
        return false;
    }
    // A stop comes with the signal that stopped it.
    char segnale = 0;
    if (evento == 's') {
        if (!attendi(perquanto(), "", eventi) || read(eventi, &segnale, 1) != 1) {
            scaduta = true;
            return false;
        }
        fermatoda = segnale;
    }
    return true;
}

void Terminale::riprendi(bool eferma)
{
    const char comando = eferma ? 'z' : 'f';
    ASSERT_EQ(write(comandi, &comando, 1), 1);
    if (eferma)
        return;
    // Until the shell has given the terminal back, a Ctrl-Z would go to the
    // shell's own group, where it is dropped.
    const auto scadenza = orologio::now() + attesa;
    while (tcgetpgrp(padrone) == figlio && vivo()) {
        ASSERT_LT(orologio::now(), scadenza) << "the shell kept the terminal";
        raccogli(std::chrono::milliseconds(5));
    }
}

void Terminale::raggiungi(const char *prima, const char *attesoprima,
                          const Opzioni &opzioni)
{
    ASSERT_NO_FATAL_FAILURE(avvia(opzioni));
    aspetta(schermo::menuprompt);
    digita(prima);
    if (*attesoprima)
        aspetta(attesoprima);
    ASSERT_TRUE(leggetasti()) << "nothing is waiting for a key";
}

bool Terminale::leggetasti()
{
    return senza(ICANON | ECHO);
}

bool Terminale::tuttoletto()
{
    // Bytes just written reach the terminal's queue a moment later: it must
    // still be empty a while after it first was.
    auto restano = [this] {
        int quanti = 0;
        return ioctl(schiavo, FIONREAD, &quanti) == 0 && quanti > 0;
    };
    for (;;) {
        if (!finche(restano))
            return false;
        raccogli(std::chrono::milliseconds(20));
        if (!restano() || !vivo())
            return true;
    }
}

bool Terminale::inpausa()
{
    return senza(ICANON);
}

bool Terminale::alleditor()
{
    return senza(ICANON | ECHO | IEXTEN);
}

bool Terminale::consegnali()
{
    return finche([this] { return (impostazioni().c_lflag & ISIG) == 0; });
}

bool Terminale::alprogramma()
{
    return finche([this] {
        const pid_t gruppo = tcgetpgrp(padrone);
        return gruppo <= 0 || gruppo == figlio;
    });
}

bool Terminale::finche(const std::function<bool()> &ancorano)
{
    const auto scadenza = orologio::now() + perquanto();
    while (ancorano() && vivo()) {
        if (orologio::now() >= scadenza) {
            scaduta = true;
            return false;
        }
        raccogli(std::chrono::milliseconds(10));
    }
    return true;
}

bool Terminale::senza(tcflag_t locali)
{
    return finche([this, locali] { return (impostazioni().c_lflag & locali) != 0; });
}

termios Terminale::impostazioni() const
{
    termios t = {};
    tcgetattr(schiavo, &t);
    return t;
}

int Terminale::fine()
{
    const auto scadenza = orologio::now() + perquanto();
    while (!raccolto()) {
        if (orologio::now() >= scadenza) {
            if (!scaduta)
                ADD_FAILURE() << "the program did not end";
            scaduta = true;
            return -1;
        }
        raccogli(std::chrono::milliseconds(50));
    }
    // What it wrote last may still be on its way from the terminal.
    raccogli(std::chrono::milliseconds(100));
    return statofinale;
}

void Terminale::finisceconsuccesso()
{
    const int stato = fine();
    ASSERT_TRUE(WIFEXITED(stato)) << "wait status " << stato;
    EXPECT_EQ(WEXITSTATUS(stato), 0);
}

void Terminale::allaparola(const Opzioni &opzioni)
{
    ASSERT_NO_FATAL_FAILURE(avvia(opzioni));
    aspetta(schermo::finemenu);
    ASSERT_TRUE(alleditor()) << "no line editor at the menu";
    digita("c\r");
    aspetta(schermo::intestazionec);
    ASSERT_TRUE(alleditor()) << "no line editor at the word prompt";
}

void Terminale::esceconsuccesso()
{
    aspetta(schermo::pausa);
    digita("ke\r");
    aspetta(schermo::pausa);
    digita("k");
    finisceconsuccesso();
}

void comeprima(const termios &prima, const termios &dopo)
{
    EXPECT_EQ(dopo.c_lflag, prima.c_lflag);
    EXPECT_EQ(dopo.c_iflag, prima.c_iflag);
    EXPECT_EQ(dopo.c_oflag, prima.c_oflag);
    EXPECT_EQ(dopo.c_cflag, prima.c_cflag);
    for (size_t k = 0; k < NCCS; k++)
        EXPECT_EQ(dopo.c_cc[k], prima.c_cc[k]) << "c_cc[" << k << "]";
}
