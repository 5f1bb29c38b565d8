// The program on a pseudo-terminal, typed at as a person would.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>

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

namespace {

using namespace std::chrono_literals;
using orologio = std::chrono::steady_clock;

const char menuprompt[] = "Inserisci una scelta e premi invio : ";
const char pausa[] = "Premere un tasto per continuare . . . ";
const char nonvalida[] = "La scelta inserita non e' presente nel menu'!!!";
const char chiusura[] = "Programma terminato";

const auto attesa = 20s;     // for output we expect: the machine may be slow
const auto silenzio = 400ms; // for "nothing more happened"

// The program running with a pseudo-terminal as its controlling terminal.
// The test keeps the terminal's own end open so its settings can be read
// back after the program is gone.
class Terminale : public testing::Test {
protected:
    int padrone = -1;
    int schiavo = -1;
    int tubo = -1;     // the program's output, when it goes to a pipe
    pid_t figlio = -1; // a child not yet waited for, or -1
    int statofinale = -1;
    std::string visto; // output not yet matched

    void avvia(bool uscitainuntubo = false)
    {
        winsize dimensioni = {24, 80, 0, 0};
        ASSERT_EQ(openpty(&padrone, &schiavo, nullptr, nullptr, &dimensioni), 0)
            << std::strerror(errno);
        int estremi[2] = {-1, -1};
        if (uscitainuntubo) {
            ASSERT_EQ(pipe(estremi), 0) << std::strerror(errno);
            tubo = estremi[0];
        }
        const pid_t nuovo = fork();
        if (nuovo == 0)
            diventaprogramma(estremi[1]);
        if (uscitainuntubo)
            close(estremi[1]);
        ASSERT_GT(nuovo, 0) << "fork: " << std::strerror(errno);
        figlio = nuovo;
    }

    // In the child: a new session whose controlling terminal is the
    // pseudo-terminal, on 0, 1 and 2 (1 goes to `uscita` when it is open).
    [[noreturn]] void diventaprogramma(int uscita)
    {
        close(padrone);
        if (tubo >= 0)
            close(tubo);
        rlimit niente = {0, 0};
        setrlimit(RLIMIT_CORE, &niente);
        if (setsid() < 0 || ioctl(schiavo, TIOCSCTTY, 0) != 0)
            _exit(127);
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            if (dup2(fd == STDOUT_FILENO && uscita >= 0 ? uscita : schiavo, fd) < 0)
                _exit(127);
        for (int fd : {schiavo, uscita})
            if (fd > STDERR_FILENO)
                close(fd);
        // The clear follows the terminal type, and the transcripts hold xterm's.
        setenv("TERM", "xterm", 1);
        execl(CIFRARIO_BINARIO, CIFRARIO_BINARIO, static_cast<char *>(nullptr));
        _exit(127);
    }

    void TearDown() override
    {
        // Only a child known to be unwaited for is signalled.
        if (!raccolto()) {
            kill(figlio, SIGKILL);
            waitpid(figlio, nullptr, 0);
        }
        for (int fd : {padrone, schiavo, tubo})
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

    // Sends `segnale` to the program, which must still be running.
    void segnala(int segnale)
    {
        ASSERT_TRUE(vivo()) << "the program ended before the signal";
        kill(figlio, segnale);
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
    EXPECT_EQ(dopo.c_cc[VMIN], prima.c_cc[VMIN]);
    EXPECT_EQ(dopo.c_cc[VTIME], prima.c_cc[VTIME]);
}

TEST_F(Terminale, UnaParolaCriptataPoiLaPausaAttendeUnTastoNonMostrato)
{
    ASSERT_NO_FATAL_FAILURE(avvia());
    aspetta(menuprompt);
    const termios prima = impostazioni();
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
    comeprima(prima, impostazioni());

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
    const termios prima = impostazioni();
    digita("\x04");
    finisceconsuccesso();
    comeprima(prima, impostazioni());
}

TEST_F(Terminale, LaPausaAttendeAncheConLUscitaRediretta)
{
    ASSERT_NO_FATAL_FAILURE(avvia(true));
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
    const char *digitato; // typed at the terminal, or
    int inviato;          // sent with kill()
    int segnale;          // what must end the program
};

class Interrotto : public Terminale, public testing::WithParamInterface<Interruzione> {};

TEST_P(Interrotto, DuranteLaPausaRipristinaIlTerminaleEMuorePerLoStessoSegnale)
{
    const Interruzione &caso = GetParam();
    ASSERT_NO_FATAL_FAILURE(avvia());
    aspetta(menuprompt);
    const termios prima = impostazioni();
    digita("x\r");
    aspetta(pausa);
    ancora();
    ASSERT_EQ(impostazioni().c_lflag & (ICANON | ECHO), 0u) << "the pause is not waiting";
    if (caso.digitato)
        digita(caso.digitato);
    else
        segnala(caso.inviato);
    int stato = fine();
    ASSERT_TRUE(WIFSIGNALED(stato)) << "status " << stato;
    EXPECT_EQ(WTERMSIG(stato), caso.segnale);
    comeprima(prima, impostazioni());
}

const Interruzione interruzioni[] = {
    {"ctrl_c", "\x03", 0, SIGINT},
    {"ctrl_barra", "\x1c", 0, SIGQUIT},
    {"sigterm", nullptr, SIGTERM, SIGTERM},
    {"sighup", nullptr, SIGHUP, SIGHUP},
};

INSTANTIATE_TEST_SUITE_P(Segnali, Interrotto, testing::ValuesIn(interruzioni),
                         testing::PrintToStringParamName());

} // namespace
