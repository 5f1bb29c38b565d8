// The program on a pseudo-terminal, typed at as a person would.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#if defined(CIFRARIO_PTY_H)
#include <pty.h>
#elif defined(CIFRARIO_UTIL_H)
#include <util.h>
#elif defined(CIFRARIO_LIBUTIL_H)
#include <libutil.h>
#endif

#include <gtest/gtest.h>

#include "copione.h"
#include "nomi.h"
#include "processo.h"

namespace {

using namespace std::chrono_literals;
using orologio = std::chrono::steady_clock;

const char menuprompt[] = "Inserisci una scelta e premi invio : ";
const char pausa[] = "Premere un tasto per continuare . . . ";
const char nonvalida[] = "La scelta inserita non e' presente nel menu'!!!";
const char chiusura[] = "Programma terminato";

const auto attesa = 20s;     // for output we expect: the machine may be slow
const auto silenzio = 400ms; // for "nothing more happened"

// How the program is started on the pseudo-terminal.
struct Opzioni {
    bool uscitainuntubo = false;     // its standard output goes to a pipe
    std::vector<int> ignorati;       // signals it inherits as ignored
    const char *terminale = "xterm"; // TERM
    unsigned short colonne = 80;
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
    int padrone = -1;
    int schiavo = -1;
    int tubo = -1;     // the program's output, when it goes to a pipe
    int comandi = -1;  // to the shell: 'f' for fg, 'k' and a signal number
    int eventi = -1;   // from the shell: 's' when the program has stopped
    pid_t figlio = -1; // the shell, while not yet waited for, or -1
    int statofinale = -1;
    termios iniziali = {}; // the terminal before the program started
    std::string visto;     // output not yet matched

    void avvia(const Opzioni &opzioni = {})
    {
        winsize dimensioni = {24, opzioni.colonne, 0, 0};
        ASSERT_EQ(openpty(&padrone, &schiavo, nullptr, nullptr, &dimensioni), 0)
            << std::strerror(errno);
        // Settings no library would choose, so that a restore of anyone's
        // idea of a sane terminal shows.
        ASSERT_EQ(tcgetattr(schiavo, &iniziali), 0);
        iniziali.c_lflag &= static_cast<tcflag_t>(~ECHOCTL);
        iniziali.c_cc[VREPRINT] = _POSIX_VDISABLE;
        iniziali.c_cc[VDISCARD] = _POSIX_VDISABLE;
        ASSERT_EQ(tcsetattr(schiavo, TCSANOW, &iniziali), 0);
        ASSERT_EQ(tcgetattr(schiavo, &iniziali), 0);
        int estremi[2] = {-1, -1};
        if (opzioni.uscitainuntubo) {
            ASSERT_EQ(pipe(estremi), 0) << std::strerror(errno);
            tubo = estremi[0];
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
            fashell(opzioni, estremi[1], versoshell[0], dashell[1]);
        }
        close(versoshell[0]);
        close(dashell[1]);
        if (opzioni.uscitainuntubo)
            close(estremi[1]);
        ASSERT_GT(nuovo, 0) << "fork: " << std::strerror(errno);
        figlio = nuovo;
    }

    // In the shell child. Nothing here returns.
    [[noreturn]] void fashell(const Opzioni &opzioni, int uscita, int daltest, int altest)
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
                            SIGTTIN, SIGPIPE})
            signal(segnale, SIG_DFL);
        if (setsid() < 0 || ioctl(schiavo, TIOCSCTTY, 0) != 0)
            _exit(127);
        signal(SIGTTOU, SIG_IGN); // to take the terminal back
        const pid_t programma = fork();
        if (programma == 0) {
            close(daltest);
            close(altest);
            diventaprogramma(opzioni, uscita);
        }
        if (programma < 0)
            _exit(127);
        setpgid(programma, programma);
        tcsetpgrp(schiavo, programma);
        fcntl(daltest, F_SETFL, O_NONBLOCK);
        for (;;) {
            int stato = 0;
            const pid_t fatto = waitpid(programma, &stato, WUNTRACED | WNOHANG);
            if (fatto == programma && WIFSTOPPED(stato)) {
                tcsetpgrp(schiavo, getpgrp());
                (void)!write(altest, "s", 1);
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
            if (lettera == 'f') {
                tcsetpgrp(schiavo, programma);
                kill(-programma, SIGCONT);
            } else if (lettera == 'k') {
                int segnale = 0;
                while (read(daltest, &segnale, sizeof segnale) < 0 && errno == EAGAIN)
                    poll(&comando, 1, 10);
                kill(programma, segnale);
                (void)!write(altest, "k", 1);
            }
        }
    }

    // In the program's child: its own group, the terminal's foreground, the
    // pseudo-terminal on 0, 1 and 2 (1 goes to `uscita` when it is open).
    [[noreturn]] void diventaprogramma(const Opzioni &opzioni, int uscita)
    {
        setpgid(0, 0);
        tcsetpgrp(schiavo, getpid());
        signal(SIGTTOU, SIG_DFL);
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            if (dup2(fd == STDOUT_FILENO && uscita >= 0 ? uscita : schiavo, fd) < 0)
                _exit(127);
        for (int fd : {schiavo, uscita})
            if (fd > STDERR_FILENO)
                close(fd);
        for (int segnale : opzioni.ignorati)
            signal(segnale, SIG_IGN);
        // The clear follows the terminal type, and the transcripts hold xterm's.
        setenv("TERM", opzioni.terminale, 1);
        unsetenv("EDITRC");
        setenv("HOME", "/nonexistent", 1); // no ~/.editrc of whoever runs the tests
        execl(CIFRARIO_BINARIO, CIFRARIO_BINARIO, static_cast<char *>(nullptr));
        _exit(127);
    }

    void TearDown() override
    {
        // The shell ends the program once the commands stop; only the
        // shell, a child known to be unwaited for, is ever signalled.
        if (comandi >= 0)
            close(comandi);
        const auto scadenza = orologio::now() + attesa;
        while (!raccolto() && orologio::now() < scadenza)
            raccogli(50ms);
        if (!raccolto()) {
            kill(figlio, SIGKILL);
            waitpid(figlio, nullptr, 0);
        }
        for (int fd : {padrone, schiavo, tubo, eventi})
            if (fd >= 0)
                close(fd);
    }

    // Waits for the child without blocking: true once it has ended (or there
    // is none), with its status in `statofinale`.
    bool raccolto()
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

    int sorgente() const { return tubo >= 0 ? tubo : padrone; }

    // Reads what arrives within `durata`, stopping early once `atteso` shows.
    void raccogli(std::chrono::milliseconds durata, const std::string &atteso = "")
    {
        const auto limite = orologio::now() + durata;
        char buffer[4096];
        while (atteso.empty() || visto.find(atteso) == std::string::npos) {
            auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(
                limite - orologio::now());
            if (resta.count() <= 0)
                return;
            pollfd p = {sorgente(), POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(resta.count())) <= 0)
                continue;
            ssize_t n = read(sorgente(), buffer, sizeof buffer);
            if (n <= 0)
                return;
            visto.append(buffer, static_cast<size_t>(n));
        }
    }

    // Waits for `atteso` and returns everything up to and including it.
    std::string aspetta(const std::string &atteso)
    {
        raccogli(attesa, atteso);
        size_t dove = visto.find(atteso);
        if (dove == std::string::npos) {
            ADD_FAILURE() << "never saw \"" << atteso << "\"; saw \"" << visto << "\"";
            return "";
        }
        std::string prima = visto.substr(0, dove + atteso.size());
        visto.erase(0, dove + atteso.size());
        return prima;
    }

    // What arrives over a short window once everything expected was seen.
    std::string ancora()
    {
        raccogli(silenzio);
        std::string resto = visto;
        visto.clear();
        return resto;
    }

    void digita(const std::string &testo)
    {
        ASSERT_EQ(write(padrone, testo.data(), testo.size()),
                  static_cast<ssize_t>(testo.size()));
    }

    // Has the shell send `segnale` to the program, which must still be running.
    void segnala(int segnale)
    {
        ASSERT_TRUE(vivo()) << "the program ended before the signal";
        const char comando = 'k';
        ASSERT_EQ(write(comandi, &comando, 1), 1);
        ASSERT_EQ(write(comandi, &segnale, sizeof segnale),
                  static_cast<ssize_t>(sizeof segnale));
        ASSERT_TRUE(evento('k')) << "the shell did not send the signal";
    }

    // Waits until the shell reports the program stopped.
    bool fermato() { return evento('s'); }

    // Waits for the shell's next report, which must be `atteso`.
    bool evento(char atteso)
    {
        const int millisecondi =
            static_cast<int>(std::chrono::milliseconds(attesa).count());
        pollfd pronto = {eventi, POLLIN, 0};
        char evento = 0;
        return poll(&pronto, 1, millisecondi) == 1 && read(eventi, &evento, 1) == 1 &&
               evento == atteso;
    }

    // fg: the program gets the terminal back and is continued.
    void riprendi()
    {
        const char comando = 'f';
        ASSERT_EQ(write(comandi, &comando, 1), 1);
    }

    // Starts the program and brings it to a read that waits for keys:
    // `prima` typed at the menu, then `attesoprima` seen, if anything.
    void raggiungi(const char *prima, const char *attesoprima,
                   const Opzioni &opzioni = {})
    {
        ASSERT_NO_FATAL_FAILURE(avvia(opzioni));
        aspetta(menuprompt);
        digita(prima);
        if (*attesoprima)
            aspetta(attesoprima);
        ASSERT_TRUE(leggetasti()) << "nothing is waiting for a key";
    }

    // Waits until the terminal is out of the kernel's line mode and echo: a
    // pause or the line editor is reading keys.
    bool leggetasti()
    {
        const auto scadenza = orologio::now() + attesa;
        while ((impostazioni().c_lflag & (ICANON | ECHO)) != 0) {
            if (orologio::now() > scadenza)
                return false;
            raccogli(20ms);
        }
        return true;
    }

    termios impostazioni() const
    {
        termios t = {};
        tcgetattr(schiavo, &t);
        return t;
    }

    // Waits for the terminal to leave canonical mode, as the pause sets it.
    bool inpausa()
    {
        const auto scadenza = orologio::now() + attesa;
        while (impostazioni().c_lflag & ICANON) {
            if (orologio::now() > scadenza)
                return false;
            raccogli(10ms);
        }
        return true;
    }

    // The program's wait status once it has ended; -1 with a failure if it
    // does not end in time.
    int fine()
    {
        const auto scadenza = orologio::now() + attesa;
        while (!raccolto()) {
            if (orologio::now() > scadenza) {
                ADD_FAILURE() << "the program did not end";
                return -1;
            }
            raccogli(50ms);
        }
        return statofinale;
    }

    void finisceconsuccesso()
    {
        const int stato = fine();
        ASSERT_TRUE(WIFEXITED(stato)) << "wait status " << stato;
        EXPECT_EQ(WEXITSTATUS(stato), 0);
    }

    bool vivo() { return !raccolto(); }
};

void comeprima(const termios &prima, const termios &dopo)
{
    EXPECT_EQ(dopo.c_lflag, prima.c_lflag);
    EXPECT_EQ(dopo.c_iflag, prima.c_iflag);
    EXPECT_EQ(dopo.c_oflag, prima.c_oflag);
    EXPECT_EQ(dopo.c_cflag, prima.c_cflag);
    for (size_t k = 0; k < NCCS; k++)
        EXPECT_EQ(dopo.c_cc[k], prima.c_cc[k]) << "c_cc[" << k << "]";
}

// Built with the line editor: rows that read at an edited line need it.
#ifdef CIFRARIO_RIGHE
const bool righe = true;
#else
const bool righe = false;
#endif

TEST_F(Terminale, UnaParolaCriptataPoiLaPausaAttendeUnTastoNonMostrato)
{
    ASSERT_NO_FATAL_FAILURE(avvia());
    aspetta(menuprompt);
    const termios prima = iniziali;
    EXPECT_EQ(ancora(), "") << "the menu must wait, not redraw";

    digita("c\r");
    aspetta("Inserisci una parola : ");
    // Capitals and a space, with the expected text derived from the shift.
    digita(copione::maiuscole.substr(0, 13) + " " + copione::lettere.substr(13) + "\r");
    const std::string immagini = copione::immagini(CIFRARIO_SPOSTAMENTO);
    aspetta("Criptata diventa : " + immagini.substr(0, 13) + " " + immagini.substr(13));
    aspetta(pausa);
    EXPECT_EQ(ancora(), "") << "the pause must wait for a key";
    EXPECT_EQ(impostazioni().c_lflag & (ICANON | ECHO), 0u);

    digita("k");
    EXPECT_EQ(aspetta(menuprompt).rfind("\r\n" + copione::pulizia, 0), 0u)
        << "the key must not be echoed";
    EXPECT_EQ(ancora(), "");

    digita("e\r");
    aspetta(chiusura);
    aspetta(pausa);
    EXPECT_TRUE(vivo());
    digita(" ");
    finisceconsuccesso();
    comeprima(prima, impostazioni());
}

struct Tasto {
    const char *nome;
    const char *byte;
};

class UnTasto : public Terminale, public testing::WithParamInterface<Tasto> {};

TEST_P(UnTasto, RiportaUnSoloMenuESenzaResti)
{
    ASSERT_NO_FATAL_FAILURE(avvia());
    aspetta(menuprompt);
    digita("x\r");
    aspetta(nonvalida);
    aspetta(pausa);
    digita(GetParam().byte);
    aspetta(menuprompt);
    EXPECT_EQ(ancora(), "");
    // A byte left behind would become the next choice.
    digita("e\r");
    std::string dopo = aspetta(chiusura);
    EXPECT_EQ(dopo.find(nonvalida), std::string::npos) << dopo;
}

const Tasto tasti[] = {
    {"freccia_su", "\x1b[A"},
    {"freccia_applicazione", "\x1bOB"},
    {"f5", "\x1b[15~"},
    {"maiuscola_freccia", "\x1b[1;2C"},
    {"e_accentata", "\xc3\xa8"},
    {"euro", "\xe2\x82\xac"},
    {"invio", "\r"},
    {"spazio", " "},
    {"esc", "\x1b"},
    {"alt_x", "\x1bx"},
};

INSTANTIATE_TEST_SUITE_P(Tasti, UnTasto, testing::ValuesIn(tasti),
                         testing::PrintToStringParamName());

// Keys typed ahead: the pause takes one key and leaves what follows it queued,
// even when it all arrives in a single write.
struct Anticipo {
    const char *nome;
    std::string almenu;     // written in one piece at the first menu
    std::string allapausa;  // then in one piece once its pause waits
    std::string almenudopo; // then once the next menu shows
};

class Anticipato : public Terminale, public testing::WithParamInterface<Anticipo> {};

TEST_P(Anticipato, LaPausaPrendeUnTastoELaSceltaInCodaChiude)
{
    const Anticipo &caso = GetParam();
    ASSERT_NO_FATAL_FAILURE(avvia());
    aspetta(menuprompt);
    digita(caso.almenu);
    aspetta(nonvalida);
    aspetta(pausa);
    if (!caso.allapausa.empty()) {
        // Into the pause's own settings first, so the row is about what the
        // pause leaves behind when it puts the terminal back.
        ASSERT_TRUE(inpausa()) << "the pause never switched the terminal";
        digita(caso.allapausa);
    }
    std::string dopo = aspetta(menuprompt);
    ASSERT_FALSE(dopo.empty()) << "the pause did not take the key typed ahead";
    if (!caso.almenudopo.empty()) {
        EXPECT_EQ(ancora(), "") << "the menu must wait";
        digita(caso.almenudopo);
    }
    dopo += aspetta(chiusura);
    EXPECT_EQ(dopo.find(nonvalida), std::string::npos) << "a byte of the key was left";
    aspetta(pausa);
    digita(" ");
    finisceconsuccesso();
}

const std::string faccina = "\xf0\x9f\x98\x80"; // U+1F600, four bytes

const Anticipo anticipi[] = {
    {"tasto_scritto_con_la_scelta", "x\rk", "", "e\r"},
    {"tasto_e_scelta_scritti_con_la_scelta", "x\rke\r", "", ""},
    {"tasto_e_scelta_alla_pausa", "x\r", "ke\r", ""},
    {"faccina_e_scelta_alla_pausa", "x\r", faccina + "e\r", ""},
    {"faccina_e_scelta_scritte_con_la_scelta", "x\r" + faccina + "e\r", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Anticipi, Anticipato, testing::ValuesIn(anticipi),
                         testing::PrintToStringParamName());

TEST_F(Terminale, LaSceltaInSospesoAspettaLaPausaPoiVaSubito)
{
    ASSERT_NO_FATAL_FAILURE(avvia());
    aspetta(menuprompt);
    digita("x e\r");
    aspetta(nonvalida);
    aspetta(pausa);
    EXPECT_EQ(ancora(), "") << "the pause must wait even with input pending";
    digita("k");
    std::string dopo = aspetta(chiusura);
    EXPECT_NE(dopo.find(menuprompt), std::string::npos);
    aspetta(pausa);
    digita("k");
    finisceconsuccesso();
}

TEST_F(Terminale, CtrlDSuUnaRigaVuotaDelMenuFinisceConSuccesso)
{
    ASSERT_NO_FATAL_FAILURE(avvia());
    aspetta(menuprompt);
    const termios prima = iniziali;
    digita("\x04");
    finisceconsuccesso();
    comeprima(prima, impostazioni());
}

// On a terminal the clear is the same bytes as in a pipe: no padding for
// the line's speed.
TEST_F(Terminale, LaPuliziaSenzaRitardiComeNelTubo)
{
    const std::string manca = senzadescrizione("vt100", "ncurses-base");
    if (!manca.empty())
        GTEST_SKIP() << manca;
    Opzioni opzioni;
    opzioni.terminale = "vt100";
    ASSERT_NO_FATAL_FAILURE(avvia(opzioni));
    const std::string menu = aspetta(menuprompt);
    EXPECT_EQ(menu.rfind("\x1b[H\x1b[J\r\n\t\tProgramma", 0), 0u) << menu;
    digita("\x04");
    finisceconsuccesso();
}

TEST_F(Terminale, LaPausaAttendeAncheConLUscitaRediretta)
{
    Opzioni opzioni;
    opzioni.uscitainuntubo = true;
    ASSERT_NO_FATAL_FAILURE(avvia(opzioni));
    aspetta(menuprompt);
    digita("x\r");
    aspetta(pausa);
    EXPECT_EQ(ancora(), "");
    EXPECT_TRUE(vivo());
    digita("k");
    aspetta(menuprompt);
}

struct Interruzione {
    const char *nome;
    const char *digitato;    // typed at the terminal, or
    int inviato;             // sent with kill()
    int segnale;             // what must end the program
    const char *prima;       // typed at the menu to reach the read
    const char *attesoprima; // seen then, if anything
    bool allariga;           // the read is at an edited line
};

class Interrotto : public Terminale, public testing::WithParamInterface<Interruzione> {};

TEST_P(Interrotto, RipristinaIlTerminaleEMuorePerLoStessoSegnale)
{
    const Interruzione &caso = GetParam();
    if (caso.allariga && !righe)
        GTEST_SKIP() << "built without the line editor (Debian: libedit-dev)";
    ASSERT_NO_FATAL_FAILURE(raggiungi(caso.prima, caso.attesoprima));
    if (caso.digitato)
        digita(caso.digitato);
    else
        segnala(caso.inviato);
    int stato = fine();
    ASSERT_TRUE(WIFSIGNALED(stato)) << "status " << stato;
    EXPECT_EQ(WTERMSIG(stato), caso.segnale);
    comeprima(iniziali, impostazioni());
}

const Interruzione interruzioni[] = {
    {"ctrl_c", "\x03", 0, SIGINT, "x\r", pausa, false},
    {"ctrl_barra", "\x1c", 0, SIGQUIT, "x\r", pausa, false},
    {"sigterm", nullptr, SIGTERM, SIGTERM, "x\r", pausa, false},
    {"sighup", nullptr, SIGHUP, SIGHUP, "x\r", pausa, false},
    {"ctrl_c_alla_parola", "\x03", 0, SIGINT, "c\rmez", "mez", true},
    {"ctrl_barra_al_menu", "\x1c", 0, SIGQUIT, "", "", true},
    {"sighup_alla_parola", nullptr, SIGHUP, SIGHUP, "c\r",
     "Inserisci una parola : ", true},
};

INSTANTIATE_TEST_SUITE_P(Segnali, Interrotto, testing::ValuesIn(interruzioni),
                         testing::PrintToStringParamName());

// Keys typed at the word prompt, from the menu on, and the word they make.
struct Modifica {
    const char *nome;
    std::string digitato; // after "c" and Enter at the menu, up to the word's Enter
    std::string parola;   // what the screen echoes
};

class Modificata : public Terminale, public testing::WithParamInterface<Modifica> {};

TEST_P(Modificata, LaParolaEQuellaCheSiVedeScritta)
{
    if (!righe)
        GTEST_SKIP() << "built without the line editor (Debian: libedit-dev)";
    ASSERT_NO_FATAL_FAILURE(avvia());
    aspetta(menuprompt);
    digita("c\r");
    aspetta("Inserisci una parola : ");
    digita(GetParam().digitato);
    aspetta("La parola inserita e' : " + GetParam().parola + "\r\n");
    aspetta(pausa);
    digita("ke\r");
    aspetta(pausa);
    digita("k");
    finisceconsuccesso();
    comeprima(iniziali, impostazioni());
}

const std::string sinistra = "\x1b[D";
const std::string su = "\x1b[A";
const std::string giu = "\x1b[B";
const std::string lettere49 = "abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuv";

const Modifica modifiche[] = {
    {"freccia_sinistra_inserisce", "ciao" + sinistra + sinistra + "X\r", "ciXao"},
    {"freccia_destra", "ab" + sinistra + sinistra + "\x1b[C" + "X\r", "aXb"},
    {"inizio_e_fine", "bc\x1b[Ha\x1b[Fd\r", "abcd"},
    {"inizio_e_fine_alla_vt220", "bc\x1b[1~a\x1b[4~d\r", "abcd"},
    {"ctrl_a_e_ctrl_e",
     "bc\x01"
     "a\x05"
     "d\r",
     "abcd"},
    {"backspace_e_canc", "abcd" + sinistra + sinistra + "\x7f\x1b[3~\r", "ad"},
    {"ctrl_u_cancella_fino_all_inizio", "abc\x15xy\r", "xy"},
    {"ctrl_k_cancella_fino_alla_fine", "abcd" + sinistra + sinistra + "\x0b\r", "ab"},
    {"ctrl_w_cancella_la_parola", "uno due\x17tre\r", "uno tre"},
    {"ctrl_d_a_meta_cancella", "abc" + sinistra + "\x04\r", "ab"},
    {"utf8_intero", "perch\xc3\xa9" + sinistra + "X\r", "perchX\xc3\xa9"},
    // 32 columns of prompt and 49 characters wrap at 80 columns.
    {"al_margine_di_80_colonne", lettere49 + sinistra + sinistra + sinistra + "X\r",
     lettere49.substr(0, 46) + "X" + lettere49.substr(46, 2)},
    {"una_riga_lunga_da_la_parola_di_49", std::string(70, 'q') + "\r",
     std::string(49, 'q')},
    // The pause takes the k; the earlier word is two lines back, past the
    // "c", and the X shows that the echo is this screen's, not the first's.
    {"su_richiama_la_parola_di_prima", "zebra\rkc\r" + su + su + "X\r", "zebraX"},
    {"su_e_giu", "uno\rkc\rdue\rkc\r" + su + su + su + su + giu + giu + "X\r", "dueX"},
};

INSTANTIATE_TEST_SUITE_P(Tasti, Modificata, testing::ValuesIn(modifiche),
                         testing::PrintToStringParamName());

// Ctrl-Z puts the terminal back as found before the program stops; fg gives
// it the keys again, and what was typed so far is still there.
struct Sospensione {
    const char *nome;
    const char *prima;       // typed at the menu
    const char *attesoprima; // seen before Ctrl-Z
    const char *ridisegnato; // seen again after fg, if anything
    const char *dopo;        // typed after fg
    const char *attesodopo;  // then seen
    const char *finale;      // typed to reach the end
    bool allariga;           // stopped at an edited line
};

class Sospeso : public Terminale, public testing::WithParamInterface<Sospensione> {};

TEST_P(Sospeso, RidaIlTerminaleEPoiRiprendeDaDoveEra)
{
    const Sospensione &caso = GetParam();
    if (caso.allariga && !righe)
        GTEST_SKIP() << "built without the line editor (Debian: libedit-dev)";
    ASSERT_NO_FATAL_FAILURE(raggiungi(caso.prima, caso.attesoprima));

    digita("\x1a");
    ASSERT_TRUE(fermato()) << "the program did not stop";
    comeprima(iniziali, impostazioni());

    ASSERT_NO_FATAL_FAILURE(riprendi());
    ASSERT_TRUE(leggetasti()) << "after fg the terminal is still in line mode";
    if (caso.ridisegnato)
        aspetta(caso.ridisegnato);
    digita(caso.dopo);
    const std::string visto = aspetta(caso.attesodopo);
    EXPECT_EQ(visto.find("k"), std::string::npos) << "the key was echoed: " << visto;
    digita(caso.finale);
    finisceconsuccesso();
    comeprima(iniziali, impostazioni());
}

const Sospensione sospensioni[] = {
    {"alla_pausa", "x\r", pausa, pausa, "k", menuprompt, "e\rk", false},
    {"alla_parola", "c\rmez", "mez", "mez", "za\r", "La parola inserita e' : mezza",
     "ke\rk", true},
    {"al_menu", "  ", "  ", "  ", "x\r", nonvalida, "ke\rk", true},
};

INSTANTIATE_TEST_SUITE_P(CtrlZ, Sospeso, testing::ValuesIn(sospensioni),
                         testing::PrintToStringParamName());

// A signal the parent ignored stays ignored at every read.
struct Ignorato {
    const char *nome;
    int segnale;
    const char *digitato; // typed at the terminal, or the signal is sent
    const char *prima;    // typed at the menu to reach the read
    const char *attesoprima;
    const char *seguito; // typed to go on to the menu
    bool allariga;       // the read is at an edited line
};

class Ignorando : public Terminale, public testing::WithParamInterface<Ignorato> {};

TEST_P(Ignorando, IlProgrammaVaAvanti)
{
    const Ignorato &caso = GetParam();
    if (caso.allariga && !righe)
        GTEST_SKIP() << "built without the line editor (Debian: libedit-dev)";
    Opzioni opzioni;
    opzioni.ignorati = {caso.segnale};
    ASSERT_NO_FATAL_FAILURE(raggiungi(caso.prima, caso.attesoprima, opzioni));
    if (caso.digitato)
        digita(caso.digitato);
    else
        ASSERT_NO_FATAL_FAILURE(segnala(caso.segnale));
    ancora();
    ASSERT_TRUE(vivo()) << "the signal ended it";
    // The read that was waiting still works.
    digita(caso.seguito);
    aspetta(menuprompt);
    digita("e\rk");
    finisceconsuccesso();
    comeprima(iniziali, impostazioni());
}

const Ignorato ignorati[] = {
    {"ctrl_c_alla_pausa", SIGINT, "\x03", "x\r", pausa, "k", false},
    {"sighup_alla_pausa", SIGHUP, nullptr, "x\r", pausa, "k", false},
    {"ctrl_c_alla_parola", SIGINT, "\x03", "c\r", "Inserisci una parola : ", "a\rk",
     true},
    {"sighup_alla_parola", SIGHUP, nullptr, "c\r", "Inserisci una parola : ", "a\rk",
     true},
    {"sigterm_al_menu", SIGTERM, nullptr, "", "", "x\rk", true},
};

INSTANTIATE_TEST_SUITE_P(Segnali, Ignorando, testing::ValuesIn(ignorati),
                         testing::PrintToStringParamName());

} // namespace
