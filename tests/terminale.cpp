// The program on a pseudo-terminal, typed at as a person would.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "copione.h"
#include "nomi.h"
#include "processo.h"
#include "pseudoterminale.h"

namespace {

using namespace schermo;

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
    EXPECT_EQ(senzamodi(aspetta(menuprompt)).rfind(std::string("\r\n") + pulizia, 0), 0u)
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
    const char *terminale = "xterm";
};

class Anticipato : public Terminale, public testing::WithParamInterface<Anticipo> {};

TEST_P(Anticipato, LaPausaPrendeUnTastoELaSceltaInCodaChiude)
{
    const Anticipo &caso = GetParam();
    Opzioni opzioni;
    opzioni.terminale = caso.terminale;
    ASSERT_NO_FATAL_FAILURE(avvia(opzioni));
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
    // Alt-] opens a string, which the ESC of Right closes: Right is the menu's.
    {"stringa_chiusa_dal_tasto_dopo", "x\r", "\x1b]\x1b[Ce\r", ""},
    {"stringa_chiusa_dal_tasto_dopo_sulla_riga_del_kernel", "x\r", "\x1b]\x1b[Ce\r", "",
     "dumb"},
};

INSTANTIATE_TEST_SUITE_P(Anticipi, Anticipato, testing::ValuesIn(anticipi),
                         testing::PrintToStringParamName());

// On the kernel's line, the keys typed at a pause come in one read once the
// line mode is back: its lines stay lines.
TEST_F(Terminale, SullaRigaDelKernelLeRigheBattuteAllaPausaRestanoRighe)
{
    Opzioni opzioni;
    opzioni.terminale = "dumb";
    ASSERT_NO_FATAL_FAILURE(avvia(opzioni));
    aspetta(menuprompt);
    digita("x\r");
    aspetta(nonvalida);
    aspetta(pausa);
    ASSERT_TRUE(inpausa()) << "the pause never switched the terminal";
    digita("kc\rciao\r");
    aspetta(std::string(eco) + "ciao\r\n");
    ASSERT_NO_FATAL_FAILURE(esceconsuccesso());
}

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

// Whatever was typed and not read when the program ends is dropped: none of
// it is left for the shell to run, lines typed ahead neither.
struct Avanzo {
    const char *nome;
    std::string almenu; // typed at the first menu
    bool ucciso;        // stopped, more typed, then SIGTERM and fg
};

class Avanzato : public Terminale, public testing::WithParamInterface<Avanzo> {};

TEST_P(Avanzato, NullaRestaDaLeggereAlTerminale)
{
    const Avanzo &caso = GetParam();
    Opzioni opzioni;
    opzioni.terminale = "linux";
    const std::string manca = senzadescrizione("linux", "ncurses-base");
    if (!manca.empty())
        GTEST_SKIP() << manca;
    ASSERT_NO_FATAL_FAILURE(avvia(opzioni));
    aspetta(menuprompt);
    ASSERT_TRUE(alleditor());
    digita(caso.almenu);
    if (caso.ucciso) {
        aspetta(pausa);
        ASSERT_NO_FATAL_FAILURE(segnala(SIGSTOP));
        ASSERT_TRUE(fermato());
        digita("sul tetto\rche scotta\r");
        ASSERT_NO_FATAL_FAILURE(segnala(SIGTERM));
        ASSERT_NO_FATAL_FAILURE(riprendi());
        const int stato = fine();
        ASSERT_TRUE(WIFSIGNALED(stato) && WTERMSIG(stato) == SIGTERM) << stato;
    } else {
        finisceconsuccesso();
    }
    int restano = -1;
    ASSERT_EQ(ioctl(schiavo, FIONREAD, &restano), 0) << std::strerror(errno);
    EXPECT_EQ(restano, 0) << "bytes left for the shell";
    comeprima(iniziali, impostazioni());
}

const Avanzo avanzi[] = {
    // A word, the pause's key, E, the closing pause's key, and a line more.
    {"incollato_che_esce_con_e", "c\ril gatto\rke\rkscotta\r", false},
    {"fine_dell_ingresso", "\x04scotta\r", false},
    {"segnale_che_lo_termina", "x\r", true},
};

INSTANTIATE_TEST_SUITE_P(Uscite, Avanzato, testing::ValuesIn(avanzi),
                         testing::PrintToStringParamName());

// A command line the program answers without its screens leaves the
// terminal alone: no clear, no mode, and keys typed ahead stay for the shell.
struct Soloriga {
    const char *nome;
    std::vector<std::string> argomenti;
    int stato;
    const char *mostra; // what it writes, on standard output or error
};

class Argomentato : public Terminale, public testing::WithParamInterface<Soloriga> {};

TEST_P(Argomentato, IlTerminaleNonSiTocca)
{
    const Soloriga &caso = GetParam();
    Opzioni opzioni;
    opzioni.argomenti = caso.argomenti;
    opzioni.anticipato = "ls\r";
    ASSERT_NO_FATAL_FAILURE(avvia(opzioni));
    aspetta(caso.mostra);
    const int stato = fine();
    ASSERT_TRUE(WIFEXITED(stato)) << "status " << stato;
    EXPECT_EQ(WEXITSTATUS(stato), caso.stato);
    EXPECT_EQ(tutto.find("\x1b"), std::string::npos) << "a clear or a mode: " << tutto;
    int restano = -1;
    ASSERT_EQ(ioctl(schiavo, FIONREAD, &restano), 0) << std::strerror(errno);
    EXPECT_EQ(restano, 3) << "the line typed ahead is the shell's";
    comeprima(iniziali, impostazioni());
}

const Soloriga soloriga[] = {
    {"aiuto", {"--help"}, 0, "La guida: man cifrario"},
    {"sconosciuto", {"parole.txt"}, 2, "argomento non previsto"},
};

INSTANTIATE_TEST_SUITE_P(Argomenti, Argomentato, testing::ValuesIn(soloriga),
                         testing::PrintToStringParamName());

// On a terminal every screen starts with the clear of the terminal named by
// TERM, as its description gives it: its clear, its padding dropped, then
// its E3 if it has one. A terminal nobody describes gets xterm's bytes; one
// that cannot clear gets none.
struct Pulizia {
    const char *nome;
    const char *terminale; // TERM, or unset when null
    std::string byte;
    const char *pacchetto; // the package of its description, if it needs one
};

class Pulito : public Terminale, public testing::WithParamInterface<Pulizia> {};

TEST_P(Pulito, OgniSchermataIniziaConLaPuliziaDelTerminale)
{
    const Pulizia &p = GetParam();
    if (p.pacchetto) {
        const std::string manca = senzadescrizione(p.terminale, p.pacchetto);
        if (!manca.empty())
            GTEST_SKIP() << manca;
    }
    Opzioni opzioni;
    opzioni.terminale = p.terminale;
    ASSERT_NO_FATAL_FAILURE(avvia(opzioni));
    const std::string menu = p.byte + "\r\n\t\tProgramma";
    EXPECT_EQ(senzamodi(aspetta(menuprompt)).rfind(menu, 0), 0u) << "the first menu";
    digita("x\r");
    const std::string schermata = p.byte + "\r\n\r\n\t" + nonvalida;
    EXPECT_NE(senzamodi(aspetta(nonvalida)).find(schermata), std::string::npos);
    aspetta(pausa);
    ASSERT_TRUE(inpausa());
    digita("k");
    EXPECT_NE(senzamodi(aspetta(menuprompt)).find(menu), std::string::npos);
    digita("\x04");
    finisceconsuccesso();
}

const Pulizia pulizie[] = {
    {"xterm", "xterm", "\x1b[H\x1b[2J\x1b[3J", nullptr},
    {"linux_con_e3", "linux", "\x1b[H\x1b[J\x1b[3J", "ncurses-base"},
    {"vt100_senza_e3_e_senza_ritardo", "vt100", "\x1b[H\x1b[J", "ncurses-base"},
    {"adm3a_senza_ritardo", "adm3a", "\x1a", "ncurses-term"},
    {"dumb_non_pulisce", "dumb", "", "ncurses-base"},
    {"term_assente", nullptr, "\x1b[H\x1b[2J\x1b[3J", nullptr},
    {"term_sconosciuto", "terminale-che-non-esiste", "\x1b[H\x1b[2J\x1b[3J", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Terminali, Pulito, testing::ValuesIn(pulizie),
                         testing::PrintToStringParamName());

// Input from a pipe and the output on the screen: each pause waits for a key
// from the controlling terminal, which never reaches the program's input,
// and the terminal is left as it was found.
class DaUnTubo : public Terminale {
protected:
    // From a pause on, when the pipe's next choice is E: a key for it, one
    // for the closing screen's, and the program has ended well.
    void chiudeitasti()
    {
        digita("k");
        aspetta(chiusura);
        aspetta(pausa);
        digita("k");
        finisceconsuccesso();
        comeprima(iniziali, impostazioni());
    }
};

TEST_F(DaUnTubo, LaPausaAttendeUnTastoDelTerminale)
{
    Opzioni opzioni;
    opzioni.ingresso = "x\ne\n";
    ASSERT_NO_FATAL_FAILURE(avvia(opzioni));
    aspetta(nonvalida);
    aspetta(pausa);
    ASSERT_TRUE(inpausa()) << "the pause never took the terminal";
    EXPECT_EQ(ancora(), "") << "the pause must wait for a key";
    digita("k");
    // The next choice is the pipe's e, and the key no choice at all.
    const std::string dopo = aspetta(chiusura);
    EXPECT_NE(dopo.find(menuprompt), std::string::npos) << dopo;
    EXPECT_EQ(dopo.find(nonvalida), std::string::npos) << dopo;
    aspetta(pausa);
    ASSERT_TRUE(inpausa());
    EXPECT_EQ(ancora(), "") << "the closing pause must wait for a key";
    EXPECT_TRUE(vivo());
    digita("k");
    finisceconsuccesso();
    comeprima(iniziali, impostazioni());
    int restano = -1;
    ASSERT_EQ(ioctl(schiavo, FIONREAD, &restano), 0) << std::strerror(errno);
    EXPECT_EQ(restano, 0) << "keys left for the shell";
}

// At such a pause Ctrl-Z gives the terminal back as found, and fg draws the
// screen again and waits for the key.
TEST_F(DaUnTubo, CtrlZEFgAllaPausa)
{
    Opzioni opzioni;
    opzioni.ingresso = "c\nzebra\ne\n";
    ASSERT_NO_FATAL_FAILURE(avvia(opzioni));
    aspetta(pausa);
    ASSERT_TRUE(inpausa());
    digita("\x1a");
    ASSERT_TRUE(fermato()) << "Ctrl-Z did not stop it";
    comeprima(iniziali, impostazioni());
    ancora();
    ASSERT_NO_FATAL_FAILURE(riprendi());
    ASSERT_TRUE(inpausa()) << "after fg the pause has not the terminal";
    aspetta(std::string(eco) + "zebra\r\n");
    aspetta(pausa);
    EXPECT_EQ(ancora(), "") << "the pause must wait after fg too";
    ASSERT_NO_FATAL_FAILURE(chiudeitasti());
}

// Started in the background, the program is stopped by the kernel as it
// reaches the pause, before it changes the terminal; fg lets it take the
// key.
TEST_F(DaUnTubo, InSecondoPianoLaPausaLoFerma)
{
    Opzioni opzioni;
    opzioni.ingresso = "x\ne\n";
    opzioni.sfondo = true;
    ASSERT_NO_FATAL_FAILURE(avvia(opzioni));
    ASSERT_TRUE(fermato()) << "the pause in the background did not stop it";
    EXPECT_EQ(fermatoda, SIGTTOU);
    comeprima(iniziali, impostazioni());
    ASSERT_NO_FATAL_FAILURE(riprendi());
    aspetta(pausa);
    ASSERT_TRUE(inpausa());
    // The screen may come twice, once more for the continue.
    EXPECT_EQ(ancora().find(menuprompt), std::string::npos) << "the pause did not wait";
    ASSERT_NO_FATAL_FAILURE(chiudeitasti());
}

// With standard input a terminal and the output redirected, the pause
// waits all the same, and the output holds the screens' text alone: no
// editor drawing the line into it, no switches of the terminal's modes, no
// clear. The kernel echoes the keys on the terminal.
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
    digita("c\r");
    aspetta(parolaprompt);
    digita("abc\r");
    ASSERT_NO_FATAL_FAILURE(esceconsuccesso());
    const std::string abc = copione::immagini(CIFRARIO_SPOSTAMENTO).substr(0, 3);
    EXPECT_EQ(tutto, copione::menu + copione::nonvalida + copione::menu +
                         copione::criptatura("abc", abc) + copione::menu +
                         copione::chiusura);
    comeprima(iniziali, impostazioni());
}

// Ctrl-Z, a new window size and a continue that the parent chose to ignore
// stay ignored: nothing stops the program, and nothing is drawn for them.
TEST_F(Terminale, IlControlloDeiJobIgnoratoRestaIgnorato)
{
    Opzioni opzioni;
    opzioni.ignorati = {SIGTSTP, SIGCONT, SIGWINCH};
    ASSERT_NO_FATAL_FAILURE(allaparola(opzioni));
    digita("ab");
    ASSERT_TRUE(tuttoletto());
    ancora();
    digita("\x1a");
    EXPECT_FALSE(riferisce()) << "Ctrl-Z stopped it";
    ridimensiona(24, 40);
    EXPECT_EQ(ancora(), "") << "drawn for a new size";
    ASSERT_NO_FATAL_FAILURE(segnala(SIGSTOP));
    ASSERT_TRUE(fermato());
    ASSERT_NO_FATAL_FAILURE(riprendi());
    EXPECT_EQ(ancora(), "") << "drawn for a continue";
    digita("cd\r");
    aspetta(eco + std::string("abcd\r\n"));
    ASSERT_NO_FATAL_FAILURE(esceconsuccesso());
    comeprima(iniziali, impostazioni());
}

// The terminal of most rows, xterm, switches bracketed paste, where the
// build reads its description.
bool marcato()
{
    return senzadescrizione("xterm", "ncurses-base").empty();
}

// The user's own control characters, set as by stty before the start.
using Caratteri = std::vector<std::pair<int, cc_t>>;

// The program ends by `segnale`, the terminal as found and bracketed paste
// off. A sanitizer reports a fault itself, once the terminal is back.
class Morente : public Terminale {
protected:
    void mortoper(int segnale)
    {
        const int stato = fine();
        comeprima(iniziali, impostazioni());
        if (marcato()) {
            EXPECT_TRUE(incollaspenta(tutto)) << "bracketed paste left on";
        }
        if (sanificato && (segnale == SIGSEGV || segnale == SIGBUS) && WIFEXITED(stato))
            return;
        ASSERT_TRUE(WIFSIGNALED(stato)) << "status " << stato;
        EXPECT_EQ(WTERMSIG(stato), segnale);
    }
};

struct Interruzione {
    const char *nome;
    const char *digitato;    // typed at the terminal, or
    int inviato;             // sent with kill()
    int segnale;             // what must end the program
    const char *prima;       // typed at the menu to reach the read
    const char *attesoprima; // seen then, if anything
    Caratteri caratteri = {};
};

class Interrotto : public Morente, public testing::WithParamInterface<Interruzione> {};

TEST_P(Interrotto, RipristinaIlTerminaleEMuorePerLoStessoSegnale)
{
    const Interruzione &caso = GetParam();
    Opzioni opzioni;
    opzioni.caratteri = caso.caratteri;
    ASSERT_NO_FATAL_FAILURE(raggiungi(caso.prima, caso.attesoprima, opzioni));
    if (caso.digitato)
        digita(caso.digitato);
    else
        segnala(caso.inviato);
    ASSERT_NO_FATAL_FAILURE(mortoper(caso.segnale));
}

const Caratteri intrx = {{VINTR, 0x18}};

const Interruzione interruzioni[] = {
    {"ctrl_c", "\x03", 0, SIGINT, "x\r", pausa},
    {"ctrl_barra", "\x1c", 0, SIGQUIT, "x\r", pausa},
    {"sigterm", nullptr, SIGTERM, SIGTERM, "x\r", pausa},
    {"sighup", nullptr, SIGHUP, SIGHUP, "x\r", pausa},
    {"ctrl_c_alla_parola", "\x03", 0, SIGINT, "c\rmez", "mez"},
    {"ctrl_barra_al_menu", "\x1c", 0, SIGQUIT, "", ""},
    {"sighup_alla_parola", nullptr, SIGHUP, SIGHUP, "c\r", parolaprompt},
    // A crash inside, or an abort.
    {"sigsegv_alla_parola", nullptr, SIGSEGV, SIGSEGV, "c\rmez", "mez"},
    {"sigbus_al_menu", nullptr, SIGBUS, SIGBUS, "  ", "  "},
    {"sigabrt_alla_parola", nullptr, SIGABRT, SIGABRT, "c\r", parolaprompt},
    {"sigsegv_alla_pausa", nullptr, SIGSEGV, SIGSEGV, "x\r", pausa},
    // Any other signal whose default ends the process.
    {"sigusr1_alla_parola", nullptr, SIGUSR1, SIGUSR1, "c\rmez", "mez"},
    {"sigpipe_alla_pausa", nullptr, SIGPIPE, SIGPIPE, "x\r", pausa},
    {"sigalrm_al_menu", nullptr, SIGALRM, SIGALRM, "", ""},
    {"tempo_reale_al_menu", nullptr, SIGRTMIN + 1, SIGRTMIN + 1, "", ""},
    // The user's interrupt key, from the very first line on.
    {"intr_ctrl_x_alla_prima_riga", "\x18", 0, SIGINT, "", "", intrx},
    {"intr_ctrl_x_alla_parola", "\x18", 0, SIGINT, "c\r", parolaprompt, intrx},
};

INSTANTIATE_TEST_SUITE_P(Segnali, Interrotto, testing::ValuesIn(interruzioni),
                         testing::PrintToStringParamName());

// The environment that preloads the tests' probe into the program, with
// `scelta` for it; a sanitizer would rather be first among the libraries.
std::vector<std::string> consonda(const std::string &scelta)
{
    const char *sanitizer = std::getenv("ASAN_OPTIONS");
    return {std::string("LD_PRELOAD=") + CIFRARIO_SONDA, scelta,
            std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") +
                ":verify_asan_link_order=0"};
}

// A real fault, as a bug in the program would make, and not a signal sent: the terminal
// is put back, and the fault ends the program as it would have. The fault comes from a
// library preloaded for it.
struct Guastatura {
    const char *nome;
    const char *dove;        // CIFRARIO_GUASTO for the preloaded library
    std::string prima;       // typed at the menu to reach a read
    std::string attesoprima; // written then
    std::string digitato;    // then typed
};

class Guastato : public Morente, public testing::WithParamInterface<Guastatura> {};

TEST_P(Guastato, RimetteIlTerminaleEMuorePerIlGuasto)
{
    const Guastatura &caso = GetParam();
    Opzioni opzioni;
    opzioni.ambiente = consonda(std::string("CIFRARIO_GUASTO=") + caso.dove);
    ASSERT_NO_FATAL_FAILURE(avvia(opzioni));
    if (!caso.prima.empty()) {
        aspetta(finemenu);
        ASSERT_TRUE(alleditor());
        digita(caso.prima);
        aspetta(caso.attesoprima);
        ASSERT_TRUE(leggetasti());
    }
    digita(caso.digitato);
    ASSERT_NO_FATAL_FAILURE(mortoper(SIGSEGV));
}

const Guastatura guastature[] = {
    {"leggendo_un_tasto_alla_parola", "tasto", "c\r", intestazionec, "ab\x1d"},
    {"leggendo_un_tasto_alla_pausa", "tasto", "x\r", nonvalida, "\x1d"},
};

INSTANTIATE_TEST_SUITE_P(Guasti, Guastato, testing::ValuesIn(guastature),
                         testing::PrintToStringParamName());

// Where the terminal cannot draw the editor's line, the word is typed on the
// kernel's: what that line holds of a key's sequence and of control
// characters stays out of the word all the same, for the word goes back to
// the screen, encrypted too.
struct Semplice {
    const char *nome;
    const char *terminale;
    std::string digitato; // at the word prompt, Enter included
    std::string parola;
};

class RigaDelKernel : public Terminale, public testing::WithParamInterface<Semplice> {};

TEST_P(RigaDelKernel, NellaParolaSoloIlTesto)
{
    const Semplice &caso = GetParam();
    Opzioni opzioni;
    opzioni.terminale = caso.terminale;
    ASSERT_NO_FATAL_FAILURE(avvia(opzioni));
    aspetta(menuprompt);
    digita("c\r");
    aspetta(parolaprompt);
    digita(caso.digitato);
    aspetta(std::string(eco) + caso.parola + "\r\n");
    ASSERT_NO_FATAL_FAILURE(esceconsuccesso());
}

const Semplice semplici[] = {
    {"freccia", "xterm-sconosciuto", "ab\x1b[Acd\r", "abcd"},
    {"tasti_funzione_e_alt", "dumb", "ab\x1b[15~\x1bOP\x1bxcd\r", "abcd"},
    {"controlli_anche_citati", "dumb",
     "ab\x01\x07\x16\x02"
     "cd\r",
     "abcd"},
    {"esc_in_fondo", "dumb", "ab\x1b\r", "ab"},
    {"lettere_accentate", "dumb", "caf\xc3\xa8 \xe2\x82\xac\r",
     "caf\xc3\xa8 \xe2\x82\xac"},
};

INSTANTIATE_TEST_SUITE_P(Terminali, RigaDelKernel, testing::ValuesIn(semplici),
                         testing::PrintToStringParamName());

// Memory that runs out in the editor: the stream takes the exception in and
// fails, so no signal comes; the program ends with an error all the same,
// and the terminal as it was found.
TEST_F(Morente, SenzaMemoriaNellEditorEsceConErroreEIlTerminaleTorna)
{
    Opzioni opzioni;
    opzioni.ambiente = consonda("CIFRARIO_GUASTO=memoria");
    ASSERT_NO_FATAL_FAILURE(avvia(opzioni));
    aspetta(finemenu);
    ASSERT_TRUE(alleditor());
    digita("ab\x1d");
    const int stato = fine();
    comeprima(iniziali, impostazioni());
    if (marcato()) {
        EXPECT_TRUE(incollaspenta(tutto)) << "bracketed paste left on";
    }
    ASSERT_TRUE(WIFEXITED(stato)) << "status " << stato;
    EXPECT_NE(WEXITSTATUS(stato), 0);
}

// Keys typed at the word prompt, from the menu on, and the word they make.
struct Modifica {
    const char *nome;
    std::string digitato; // after the menu line, up to the word's Enter
    std::string parola;   // what the screen echoes
    unsigned short altezza = 24;
    unsigned short larghezza = 80;
    std::string almenu = "c\r"; // the first line: the choice
    Caratteri caratteri = {};
};

class Modificata : public Terminale, public testing::WithParamInterface<Modifica> {};

TEST_P(Modificata, LaParolaEQuellaCheSiVedeScritta)
{
    const Modifica &caso = GetParam();
    Opzioni opzioni;
    opzioni.righe = caso.altezza;
    opzioni.colonne = caso.larghezza;
    opzioni.caratteri = caso.caratteri;
    ASSERT_NO_FATAL_FAILURE(avvia(opzioni));
    aspetta(finemenu);
    ASSERT_TRUE(alleditor()) << "no line editor at the menu";
    digita(caso.almenu);
    aspetta(intestazionec);
    ASSERT_TRUE(alleditor()) << "no line editor at the word prompt";
    digita(caso.digitato);
    aspetta(eco + caso.parola + "\r\n");
    ASSERT_NO_FATAL_FAILURE(esceconsuccesso());
    comeprima(iniziali, impostazioni());
}

const std::string sinistra = "\x1b[D";
const std::string su = "\x1b[A";
const std::string giu = "\x1b[B";
const std::string lettere49 = "abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuv";
// A line taller than a small window, edited at both ends.
const std::string alta =
    std::string(20, 'b') + "\x01" + "a" + "\x05" + std::string(20, 'c');
const std::string altaparola = "a" + std::string(20, 'b') + std::string(20, 'c');
const Caratteri killx = {{VKILL, 0x18}};

const Modifica modifiche[] = {
    {"freccia_sinistra_inserisce", "ciao" + sinistra + sinistra + "X\r", "ciXao"},
    {"freccia_destra", "ab" + sinistra + sinistra + "\x1b[C" + "X\r", "aXb"},
    {"inizio_e_fine", "bc\x1b[Ha\x1b[Fd\r", "abcd"},
    {"inizio_e_fine_alla_vt220", "bc\x1b[1~a\x1b[4~d\r", "abcd"},
    // The keypad in its application mode, Num Lock off: Home, End, Left,
    // Delete, 5 and Insert.
    {"tastierino_senza_bloc_num", "bc\x1bOwa\x1bOqd\x1bOt\x1bOt\x1bOn\x1bOu\x1bOpX\r",
     "abXd"},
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
    // 31 columns of prompt and 49 characters end at the margin of 80.
    {"al_margine_di_80_colonne",
     lettere49.substr(0, 48) + sinistra + sinistra + sinistra + "X\r",
     lettere49.substr(0, 45) + "X" + lettere49.substr(45, 3)},
    // The word holds 49 bytes: a key more is refused, wherever it goes.
    {"la_parola_non_passa_i_49_byte", lettere49 + sinistra + sinistra + "X\x01Y\r",
     lettere49},
    {"una_riga_lunga_da_la_parola_di_49", std::string(70, 'q') + "\r",
     std::string(49, 'q')},
    // The pause takes the k; the earlier word is two lines back, past the
    // "c", and the X shows that the echo is this screen's, not the first's.
    {"su_richiama_la_parola_di_prima", "zebra\rkc\r" + su + su + "X\r", "zebraX"},
    {"su_e_giu", "uno\rkc\rdue\rkc\r" + su + su + su + giu + "X\r", "dueX"},
    // Each prompt has its own history: at the word prompt no choice comes
    // back, and at the menu no word, which Enter would run at once.
    {"alla_parola_nessuna_scelta", su + "X\r", "X"},
    {"al_menu_nessuna_parola", "Domani\rk" + su + "\rY\r", "Y"},
    // A choice typed on the row after an empty Enter at the menu is the
    // menu's, in its history.
    {"dopo_una_riga_vuota_la_scelta_resta_del_menu", "Domani\rk" + su + "\rY\r", "Y", 24,
     80, "\rp\r"},
    // Keys with no use here, and keys held with Shift, Ctrl or Alt, leave
    // nothing of their sequences in the line: PageUp, PageDown, Insert, F5,
    // Shift-F12, the Linux console's F1.
    {"tasti_senza_uso_non_scrivono",
     "a\x1b[5~b\x1b[6~c\x1b[2~d\x1b[15~e\x1b[24;2~f\x1b[[Ag\r", "abcdefg"},
    {"ctrl_e_alt_con_le_frecce_per_parole", "uno due\x1b[1;5DX\x01\x1b[1;3CY\r",
     "unoY Xdue"},
    // Shift-Home, Ctrl-End, Ctrl-Shift-Left, Ctrl-End as the vt220 sends
    // it, Shift-Left, Ctrl-Delete; words apart, so that a move by words
    // where the key moves to an end would show.
    {"con_i_modificatori_come_senza",
     "uno due\x1b[1;2Ha\x1b[1;5Fb\x1b[1;6Dc\x1b[4;5~\x1b[1;2D\x1b[3;5~\r", "auno cdue"},
    // Ctrl-R: the last earlier line holding the text before the cursor, as
    // plain text (as a pattern, "a." would find "abc" first).
    {"ctrl_r_trova_la_riga", "uno zebra\rkc\rzeb\x12X\r", "uno zebraX"},
    {"ctrl_r_due_volte", "uno zebra\rkc\rdue zebra\rkc\rzeb\x12\x12X\r", "uno zebraX"},
    {"ctrl_r_testo_non_espressione", "a.c\rkc\rabc\rkc\ra.\x12X\r", "a.cX"},
    // Windows too small for the prompt and the line: the line still comes
    // whole, and nothing crashes.
    {"finestra_4x11_il_caso_minimo",
     std::string(17, 'x') + "\x01\x05" + std::string(7, 'x') + "\r", std::string(24, 'x'),
     4, 11},
    {"finestra_1x30", alta + "\r", altaparola, 1, 30},
    {"finestra_2x20", alta + "\r", altaparola, 2, 20},
    {"finestra_3x8", alta + "\r", altaparola, 3, 8},
    {"finestra_5x5", alta + "\r", altaparola, 5, 5},
    {"finestra_1x1", alta + "\r", altaparola, 1, 1},
    {"riga_di_2500_a_80x24",
     std::string(2500, 'q') + "\x01" + "z\x05" + std::string(60, 'q') + "\r",
     std::string(49, 'q')},
    // The user's kill and interrupt keys, from the very first line on.
    {"kill_ctrl_x_alla_prima_riga", "parola\r", "parola", 24, 80,
     "xyz\x18"
     "c\r",
     killx},
    {"kill_ctrl_x_alla_parola", "abc\x18xyz\r", "xyz", 24, 80, "c\r", killx},
    // Alt with a letter of no use does nothing, and takes nothing after it.
    {"alt_x_non_apre_la_riga_dei_comandi", "ab\x1bx\"cd\r", "ab\"cd"},
    {"ctrl_c_non_interrompe_con_intr_ctrl_x",
     "ab\x03"
     "c\r",
     "abc", 24, 80,
     "\x03"
     "c\r",
     intrx},
};

INSTANTIATE_TEST_SUITE_P(Tasti, Modificata, testing::ValuesIn(modifiche),
                         testing::PrintToStringParamName());

// Sequences that terminals send, typed in the middle of a word: keys of no
// use here, keys that do nothing at the line's end, reports and replies the
// terminal sends unasked. Each is read whole, and nothing of it is left in
// the word; a piece is written once the program has read the one before.
struct Intercalato {
    const char *nome;
    std::vector<std::string> pezzi;
};

class Intercalata : public Terminale, public testing::WithParamInterface<Intercalato> {};

TEST_P(Intercalata, NullaDellaSequenzaNellaParola)
{
    ASSERT_NO_FATAL_FAILURE(allaparola());
    digita("ab");
    for (const std::string &pezzo : GetParam().pezzi) {
        ASSERT_TRUE(tuttoletto());
        digita(pezzo);
    }
    ASSERT_TRUE(tuttoletto());
    digita("cd\r");
    aspetta(eco + std::string("abcd\r\n"));
    ASSERT_NO_FATAL_FAILURE(esceconsuccesso());
}

const Intercalato intercalati[] = {
    // At the line's end: Right, End, Delete and the moves by words, in
    // xterm's, rxvt's, SS3's and the vt220's forms, with modifiers.
    {"destra", {"\x1b[C", "\x1bOC", "\x1b[1;2C", "\x1b[1;5C", "\x1b[1;3C", "\x1b[1;9C"}},
    {"destra_di_rxvt", {"\x1bOc", "\x1b\x1b[C", "\x1b[c"}},
    {"fine", {"\x1b[F", "\x1bOF", "\x1b[4~", "\x1b[8~", "\x1b[1;5F", "\x1b[4;2~"}},
    {"fine_di_rxvt", {"\x1b[8^", "\x1b[8@", "\x1b[8$"}},
    {"canc", {"\x1b[3~", "\x1b[3;5~", "\x1b[3;2~", "\x1b[3^", "\x1b[3$", "\x1b[3@"}},
    {"alt_f_e_alt_d",
     {"\x1b"
      "f",
      "\x1b"
      "d"}},
    // Keys with no use at a line.
    {"inserisci_e_pagine", {"\x1b[2~", "\x1b[5~", "\x1b[6~", "\x1b[5;5~", "\x1b[2;3~"}},
    {"pagine_di_rxvt", {"\x1b[5^", "\x1b[6$", "\x1b[2@"}},
    {"f1_f4",
     {"\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS", "\x1b[1;2P", "\x1bO2Q", "\x1bO5S"}},
    {"f5_f12",
     {"\x1b[15~", "\x1b[17~", "\x1b[21~", "\x1b[24~", "\x1b[15;5~", "\x1b[24;2~"}},
    {"f_di_rxvt_e_vt220", {"\x1b[11~", "\x1b[14~", "\x1b[23$", "\x1b[25~", "\x1b[34~"}},
    {"console_linux", {"\x1b[[A", "\x1b[[B", "\x1b[[C", "\x1b[[D", "\x1b[[E"}},
    {"tastierino_centrale", {"\x1b[E", "\x1bOE", "\x1b[1;5E", "\x1b[G"}},
    {"maiuscole_tab", {"\x1b[Z", "\t"}},
    {"controlli_senza_uso",
     {std::string(1, '\0'), "\x07", "\x0f", "\x14", "\x16", "\x18", "\x1d", "\x1e",
      "\x1f"}},
    {"alt_con_tasti_senza_uso",
     {"\x1bx", "\x1bX", "\x1b.",
      "\x1b"
      "1",
      "\x1b\xc3\xa8", "\x1b\t"}},
    {"modifyotherkeys",
     {"\x1b[27;5;9~", "\x1b[27;3;46~", "\x1b[27;6;49~", "\x1b[27;5;32~"}},
    {"csi_u", {"\x1b[57399u", "\x1b[57441;2u", "\x1b[9;5u", "\x1b[97;7u", "\x1b[99;9u"}},
    // Reports and replies.
    {"topo_sgr", {"\x1b[<0;10;5M", "\x1b[<0;10;5m", "\x1b[<64;3;3M", "\x1b[<35;80;24M"}},
    {"topo_x10_e_urxvt", {"\x1b[M !!", "\x1b[M#\xa0\xa1", "\x1b[32;10;5M"}},
    {"fuoco", {"\x1b[I", "\x1b[O"}},
    {"attributi_del_terminale", {"\x1b[?64;1;2;6;22c", "\x1b[>41;380;0c", "\x1b[?1;2c"}},
    {"posizione_e_modi",
     {"\x1b[5;40R", "\x1b[?2004;1$y", "\x1b[2;2$y", "\x1b[8;24;80t", "\x1b[?1u"}},
    {"colori_osc",
     {"\x1b]11;rgb:0000/0000/0000\x07", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\",
      "\x1b]4;1;rgb:cdcd/0000/0000\x07"}},
    {"stringhe_dcs_apc_pm",
     {"\x1bP1$r0m\x1b\\", "\x1bP>|XTerm(380)\x1b\\", "\x1b_Gi=31;OK\x1b\\",
      "\x1b^nota\x1b\\"}},
    {"fine_incollato_da_sola", {"\x1b[201~"}},
    {"byte_non_validi", {"\xff", "\x9b", "\xc0\xaf", "\xed\xa0\x80", "\xc3"}},
    // Split across two writes: the second half comes once the first is read.
    {"divisa_dopo_esc", {"\x1b", "[1;5C"}},
    {"divisa_tra_i_parametri", {"\x1b[1;", "5F"}},
    {"risposta_divisa", {"\x1b]11;rgb:00", "00/0000/0000\x07"}},
    {"divisa_in_tre", {"\x1b[", "1;", "5C"}},
};

INSTANTIATE_TEST_SUITE_P(Sequenze, Intercalata, testing::ValuesIn(intercalati),
                         testing::PrintToStringParamName());

// Alt with P, ], _, ^ or X starts what could be a terminal's string: it ends
// when nothing more came within the short wait from its start, so that keys
// typed after it, however quick one after the other, are not all taken in.
TEST_F(Terminale, UnaStringaApertaNonPrendeITastiCheSeguono)
{
    ASSERT_NO_FATAL_FAILURE(allaparola());
    digita("ab");
    ASSERT_TRUE(tuttoletto());
    digita("\x1bX");
    for (const char *tasto : {"c", "d", "e", "f"}) {
        raccogli(std::chrono::milliseconds(60));
        digita(tasto);
    }
    raccogli(std::chrono::milliseconds(300));
    digita("\r");
    // The first keys may come within the wait, and be taken; the last,
    // 240 ms after the string's start, never.
    aspetta(eco);
    std::string parola = aspetta("\r\n");
    parola.resize(parola.size() - 2);
    EXPECT_TRUE(parola.rfind("ab", 0) == 0 && parola.back() == 'f') << parola;
    ASSERT_NO_FATAL_FAILURE(esceconsuccesso());
}

// Characters as the user's locale encodes them: in a single-byte one each
// byte is a character, and the cursor moves over one; a locale that knows
// only ASCII is read as UTF-8, which terminals send. The word gets the bytes
// as typed. A locale the system lacks is made for the test.
struct Codifica {
    const char *nome;
    const char *lang;
    const char *fatta; // made with localedef -i and -f, or null
    std::string digitato;
    std::string parola;
};

class Codificata : public Terminale, public testing::WithParamInterface<Codifica> {};

TEST_P(Codificata, IlCursoreVaDiUnCarattere)
{
    const Codifica &caso = GetParam();
    char cartella[] = "/tmp/cifrario-locale-XXXXXX";
    ASSERT_NE(mkdtemp(cartella), nullptr) << std::strerror(errno);
    Opzioni opzioni;
    opzioni.ambiente = {std::string("LANG=") + caso.lang};
    if (caso.fatta) {
        const std::string comando = std::string("localedef ") + caso.fatta + " '" +
                                    cartella + "/" + caso.lang + "' >/dev/null 2>&1";
        if (std::system(comando.c_str()) != 0) {
            std::filesystem::remove_all(cartella);
            GTEST_SKIP() << "no " << caso.lang << " can be made (Debian: locales)";
        }
        opzioni.ambiente.push_back(std::string("LOCPATH=") + cartella);
        opzioni.ambiente.push_back(std::string("LSAN_OPTIONS=suppressions=") +
                                   CIFRARIO_PERDITE);
    }
    ASSERT_NO_FATAL_FAILURE(allaparola(opzioni));
    digita(caso.digitato + sinistra + sinistra + sinistra + "X\r");
    aspetta(eco + caso.parola + "\r\n");
    ASSERT_NO_FATAL_FAILURE(esceconsuccesso());
    std::filesystem::remove_all(cartella);
}

const Codifica codifiche[] = {
    // e grave and the euro sign, one byte each in ISO-8859-15.
    {"iso_8859_15", "it_IT.ISO-8859-15", "-i it_IT -f ISO-8859-15", "perch\xe8 \xa4",
     "perchX\xe8 \xa4"},
    {"c_letto_come_utf8", "C", nullptr, "perch\xc3\xa8 \xe2\x82\xac",
     "perchX\xc3\xa8 \xe2\x82\xac"},
};

INSTANTIATE_TEST_SUITE_P(Locali, Codificata, testing::ValuesIn(codifiche),
                         testing::PrintToStringParamName());

// Esc alone clears the line, once no key follows it at once; what is typed
// after it is not taken for the rest of a sequence.
TEST_F(Terminale, EscDaSoloSvuotaLaRigaENonMangiaIlTastoDopo)
{
    ASSERT_NO_FATAL_FAILURE(allaparola());
    digita("ciao mondo\x1b");
    ASSERT_TRUE(tuttoletto());
    // A person's pause, well past the wait for a sequence's rest.
    raccogli(std::chrono::milliseconds(500));
    digita("bello\r");
    aspetta(eco + std::string("bello\r\n"));
    ASSERT_NO_FATAL_FAILURE(esceconsuccesso());
}

// Ctrl-Z puts the terminal back as found before the program stops; fg gives
// it the keys again, and what was typed so far is still there.
struct Sospensione {
    const char *nome;
    std::string prima;             // typed at the menu
    std::string attesoprima;       // seen before Ctrl-Z
    std::string ridisegnato;       // seen again after fg, if anything
    std::string dopo;              // typed after fg
    std::string attesodopo;        // then seen, if anything
    std::string finale;            // typed to reach the end
    unsigned short larghezza = 80; // the window's width while stopped
    std::string maipiu = "";       // never drawn again after fg
    const char *terminale = "xterm";
    bool incolla = true; // the terminal gets the editor, and bracketed paste
};

class Sospeso : public Terminale, public testing::WithParamInterface<Sospensione> {};

TEST_P(Sospeso, RidaIlTerminaleEPoiRiprendeDaDoveEra)
{
    const Sospensione &caso = GetParam();
    const std::string manca = senzadescrizione(caso.terminale, "ncurses-term");
    if (!manca.empty())
        GTEST_SKIP() << manca;
    Opzioni opzioni;
    opzioni.terminale = caso.terminale;
    ASSERT_NO_FATAL_FAILURE(
        raggiungi(caso.prima.c_str(), caso.attesoprima.c_str(), opzioni));
    const bool marca = caso.incolla;
    EXPECT_EQ(incollaaccesa(tutto), marca) << "bracketed paste while reading";

    digita("\x1a");
    ASSERT_TRUE(fermato()) << "the program did not stop";
    comeprima(iniziali, impostazioni());
    ancora();
    EXPECT_FALSE(incollaaccesa(tutto)) << "bracketed paste left on while stopped";
    if (caso.larghezza != 80)
        ridimensiona(24, caso.larghezza);
    tutto.clear();

    ASSERT_NO_FATAL_FAILURE(riprendi());
    ASSERT_TRUE(leggetasti()) << "after fg the terminal is still in line mode";
    if (!caso.ridisegnato.empty())
        aspetta(caso.ridisegnato);
    ancora();
    EXPECT_EQ(incollaaccesa(tutto), marca) << "bracketed paste after fg";
    if (!caso.maipiu.empty()) {
        EXPECT_EQ(tutto.find(caso.maipiu), std::string::npos)
            << "drawn as before: " << tutto;
    }
    digita(caso.dopo);
    if (!caso.attesodopo.empty()) {
        const std::string mostrato = aspetta(caso.attesodopo);
        EXPECT_EQ(mostrato.find("k"), std::string::npos)
            << "the key was echoed: " << mostrato;
    }
    digita(caso.finale);
    finisceconsuccesso();
    comeprima(iniziali, impostazioni());
}

const std::string a45(45, 'a');

const Sospensione sospensioni[] = {
    {"alla_pausa", "x\r", pausa, std::string("\t") + pausa, "k", menuprompt, "e\rk"},
    // The whole screen again, the word's result too; the line read as the
    // kernel gives it, where the editor cannot draw, as the kernel echoed it.
    {"alla_pausa_di_una_parola", "c\rzebra\r", pausa, std::string(eco) + "zebra\r\n", "k",
     menuprompt, "e\rk"},
    {"alla_pausa_dopo_la_riga_del_kernel", "c\rzebra\r", pausa,
     std::string(parolaprompt) + "zebra\r\n", "k", menuprompt, "e\rk", 80, "", "adm3a",
     false},
    {"alla_pausa_di_chiusura", "e\r", pausa, std::string("\t\t") + pausa, "k", "", ""},
    {"alla_parola", "c\rmez", "mez", "mez", "za\r", std::string(eco) + "mezza", "ke\rk"},
    {"al_menu", "  ", "  ", "  ", "x\r", nonvalida, "ke\rk"},
    // 31 columns of prompt and 45 letters: one row at 80 columns, two at 40,
    // where the line must be drawn again after fg: rows ended by the
    // program on a terminal that would part a letter from its accent at the
    // margin, one run that the terminal wraps on xterm.
    {"ridimensionato_mentre_fermo", "c\r" + a45, a45, a45.substr(0, 9), "\r",
     std::string(eco) + a45, "ke\rk", 40, a45, "ansi"},
    {"ridimensionato_mentre_fermo_a_capo_dal_terminale", "c\r" + a45, a45,
     "\x1b[J        " + std::string(parolaprompt) + a45, "\r", std::string(eco) + a45,
     "ke\rk", 40},
};

INSTANTIATE_TEST_SUITE_P(CtrlZ, Sospeso, testing::ValuesIn(sospensioni),
                         testing::PrintToStringParamName());

// A Ctrl-Z the moment fg continues the program, while the terminal is
// still in the mode the shell left it in: the program stops with the
// terminal as it found it, again and again.
TEST_F(Terminale, UnoStopSubitoDopoFgLasciaIlTerminaleComEra)
{
    ASSERT_NO_FATAL_FAILURE(allaparola());
    digita("ab");
    ASSERT_TRUE(tuttoletto());
    // A shell's own line editor, and timings no program would choose.
    termios dellashell = iniziali;
    dellashell.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
    dellashell.c_iflag &= static_cast<tcflag_t>(~ICRNL);
    dellashell.c_cc[VMIN] = 0;
    dellashell.c_cc[VTIME] = 2;
    for (int volta = 0; volta < 20; volta++) {
        digita("\x1a");
        ASSERT_TRUE(fermato()) << "Ctrl-Z did not stop it, time " << volta;
        comeprima(iniziali, impostazioni());
        ASSERT_EQ(tcsetattr(schiavo, TCSANOW, &dellashell), 0);
        ASSERT_NO_FATAL_FAILURE(riprendi(true));
        ASSERT_TRUE(fermato()) << "no stop after fg, time " << volta;
        const termios dopo = impostazioni();
        EXPECT_EQ(dopo.c_lflag, iniziali.c_lflag)
            << "time " << volta << ": the shell's mode left: "
            << (dopo.c_lflag == dellashell.c_lflag ? "yes" : "no");
        comeprima(iniziali, dopo);
        if (HasFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(riprendi());
        ASSERT_TRUE(alleditor()) << "after fg the editor has not the keys";
    }
    digita("cd\r");
    aspetta(eco + std::string("abcd\r\n"));
    ASSERT_NO_FATAL_FAILURE(esceconsuccesso());
    comeprima(iniziali, impostazioni());
}

// Where no shell could continue it, as the command a terminal window runs,
// Ctrl-Z stops nothing: the program goes on reading keys.
TEST_F(Terminale, SenzaUnaShellCtrlZNonLoFerma)
{
    Opzioni opzioni;
    opzioni.orfano = true;
    ASSERT_NO_FATAL_FAILURE(allaparola(opzioni));
    digita("ab");
    ASSERT_TRUE(tuttoletto());
    digita("\x1a");
    raccogli(silenzio);
    digita("cd\r");
    aspetta(eco + std::string("abcd\r\n"));
    ASSERT_NO_FATAL_FAILURE(esceconsuccesso());
    comeprima(iniziali, impostazioni());
}

// A stop from outside, which the program cannot see coming, and fg: the
// keypad's mode and bracketed paste are switched on again, whatever the
// shell did with them meanwhile (bash's fg turns paste off).
TEST_F(Terminale, DopoUnoStopDaFuoriIModiTornano)
{
    ASSERT_NO_FATAL_FAILURE(allaparola());
    digita("ab");
    ASSERT_TRUE(tuttoletto());
    ASSERT_NO_FATAL_FAILURE(segnala(SIGSTOP));
    ASSERT_TRUE(fermato());
    ancora();
    tutto.clear();
    ASSERT_NO_FATAL_FAILURE(riprendi());
    ASSERT_TRUE(alleditor());
    ancora();
    if (marcato()) {
        EXPECT_TRUE(incollaaccesa(tutto)) << "bracketed paste not on again: " << tutto;
    }
    EXPECT_NE(tutto.find(accenditastierino), std::string::npos)
        << "the keypad's mode not on again: " << tutto;
    digita("cd\r");
    aspetta(eco + std::string("abcd\r\n"));
    ASSERT_NO_FATAL_FAILURE(esceconsuccesso());
}

// Started in the background while the shell's own editor had the terminal
// raw, the program takes the settings as they are once it is in the
// foreground, and leaves them so: not the shell's raw ones.
TEST_F(Terminale, InSecondoPianoPrendeIModiQuandoHaIlTerminale)
{
    Opzioni opzioni;
    opzioni.sfondo = true;
    opzioni.grezzo = true;
    ASSERT_NO_FATAL_FAILURE(avvia(opzioni));
    ASSERT_TRUE(fermato()) << "a read in the background did not stop it";
    EXPECT_EQ(fermatoda, SIGTTOU);
    // The shell's editor is done: its cooked settings are back, then fg.
    ASSERT_EQ(tcsetattr(schiavo, TCSANOW, &iniziali), 0);
    ASSERT_NO_FATAL_FAILURE(riprendi());
    aspetta(finemenu);
    ASSERT_TRUE(alleditor());
    digita("e\r");
    aspetta(pausa);
    digita("k");
    finisceconsuccesso();
    comeprima(iniziali, impostazioni());
}

// With standard input closed, the controlling terminal the pause opens
// does not take its place: reading fails, and the program says so.
TEST_F(Terminale, SenzaIngressoIlTerminaleNonNePrendeIlPosto)
{
    Opzioni opzioni;
    opzioni.senzaingresso = true;
    ASSERT_NO_FATAL_FAILURE(avvia(opzioni));
    aspetta("cifrario: impossibile leggere l'ingresso");
    const int stato = fine();
    ASSERT_TRUE(WIFEXITED(stato)) << "wait status " << stato;
    EXPECT_EQ(WEXITSTATUS(stato), 1);
    comeprima(iniziali, impostazioni());
}

// Continued in the background (bg), the program touches nothing of the
// terminal, a new window size included; stopped again by reading there and
// brought back (fg) after the shell took what was typed, it draws its
// screen at once, before any key.
TEST_F(Terminale, DopoBgEFgLaSchermataTornaSenzaAspettareUnTasto)
{
    ASSERT_NO_FATAL_FAILURE(allaparola());
    digita("ab");
    ASSERT_TRUE(tuttoletto());
    digita("\x1a");
    ASSERT_TRUE(fermato());
    ancora();
    ASSERT_NO_FATAL_FAILURE(segnala(SIGCONT));
    ASSERT_NO_FATAL_FAILURE(segnala(SIGWINCH));
    EXPECT_EQ(ancora(), "") << "written from the background";
    // A line for the shell: reading it, the program stops.
    digita("x\r");
    ASSERT_TRUE(fermato());
    int restano = 0;
    ASSERT_EQ(ioctl(schiavo, FIONREAD, &restano), 0);
    std::string presi(static_cast<size_t>(restano), '\0');
    ASSERT_EQ(read(schiavo, presi.data(), presi.size()), restano);
    EXPECT_EQ(presi, "x\n");
    ASSERT_NO_FATAL_FAILURE(riprendi());
    aspetta(intestazionec);
    digita("cd\r");
    aspetta(eco + std::string("abcd\r\n"));
    ASSERT_NO_FATAL_FAILURE(esceconsuccesso());
    comeprima(iniziali, impostazioni());
}

// A signal the parent ignored stays ignored at every read.
struct Ignorato {
    const char *nome;
    int segnale;
    const char *digitato; // typed at the terminal, or the signal is sent
    const char *prima;    // typed at the menu to reach the read
    const char *attesoprima;
    const char *seguito; // typed to go on to the menu
};

class Ignorando : public Terminale, public testing::WithParamInterface<Ignorato> {};

TEST_P(Ignorando, IlProgrammaVaAvanti)
{
    const Ignorato &caso = GetParam();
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
    {"ctrl_c_alla_pausa", SIGINT, "\x03", "x\r", pausa, "k"},
    {"sighup_alla_pausa", SIGHUP, nullptr, "x\r", pausa, "k"},
    {"ctrl_c_alla_parola", SIGINT, "\x03", "c\r", "Inserisci una parola : ", "a\rk"},
    {"sighup_alla_parola", SIGHUP, nullptr, "c\r", "Inserisci una parola : ", "a\rk"},
    {"sigterm_al_menu", SIGTERM, nullptr, "", "", "x\rk"},
};

INSTANTIATE_TEST_SUITE_P(Segnali, Ignorando, testing::ValuesIn(ignorati),
                         testing::PrintToStringParamName());

// A paste, framed as the terminal frames it, goes into the line as text: it
// never acts as Enter, a choice or a pause key.
struct Incollatura {
    const char *nome;
    const char *terminale;
    std::string prima;       // typed at the menu to reach the line
    std::string attesoprima; // written by the program as that line is read
    std::string testo;       // pasted
    std::string dopo;        // typed after the paste
    std::string parola;      // the word echoed then
    unsigned short altezza = 24;
    unsigned short larghezza = 80;
};

class Incollata : public Terminale, public testing::WithParamInterface<Incollatura> {};

TEST_P(Incollata, EntraNellaRigaComeTestoEInvioLaConsegna)
{
    const Incollatura &caso = GetParam();
    const std::string manca = senzadescrizione(caso.terminale, "ncurses-base");
    if (!manca.empty())
        GTEST_SKIP() << manca;
    Opzioni opzioni;
    opzioni.terminale = caso.terminale;
    opzioni.righe = caso.altezza;
    opzioni.colonne = caso.larghezza;
    ASSERT_NO_FATAL_FAILURE(avvia(opzioni));
    aspetta(finemenu);
    ASSERT_TRUE(alleditor());
    digita(caso.prima);
    if (!caso.attesoprima.empty()) {
        aspetta(caso.attesoprima);
        ASSERT_TRUE(alleditor());
    }
    digita(incollato(caso.testo));
    const std::string intanto = ancora();
    EXPECT_EQ(intanto.find(eco), std::string::npos) << "the paste acted: " << intanto;
    EXPECT_EQ(intanto.find(pulizia), std::string::npos) << "the screen changed";
    digita(caso.dopo);
    aspetta(eco + caso.parola + "\r\n");
    ASSERT_NO_FATAL_FAILURE(esceconsuccesso());
    comeprima(iniziali, impostazioni());
}

const std::string quattrorighe = "prima riga\nseconda riga\nd\nterza riga";

const Incollatura incollature[] = {
    {"quattro_righe_alla_parola", "xterm", "c\r", intestazionec, quattrorighe, "\r",
     "prima riga seconda riga d terza riga"},
    {"quattro_righe_in_tmux", "tmux-256color", "c\r", intestazionec, quattrorighe, "\r",
     "prima riga seconda riga d terza riga"},
    {"ogni_fine_riga_uno_spazio", "xterm", "c\r", intestazionec, "uno\r\ndue\rtre\n",
     "\r", "uno due tre "},
    {"ogni_tab_uno_spazio", "xterm", "c\r", intestazionec, "due\tcon\t\tte", "\r",
     "due con  te"},
    // Control characters dropped, and a key's sequence whole: Left, and
    // Alt-x, which is ESC x.
    {"controlli_e_sequenze_tolti", "xterm", "c\r", intestazionec,
     "a\x1b[Db\x01"
     "c\x7f\x1bx"
     "d\x04",
     "\r", "abcd"},
    {"si_modifica_prima_di_invio", "xterm", "c\r", intestazionec, "ciao", "\x01X\r",
     "Xciao"},
    {"piu_lunga_della_parola", "xterm", "c\r", intestazionec, std::string(100, 'z'), "\r",
     std::string(49, 'z')},
    // At the menu, as the same text typed on one line: the choice, the
    // character after it dropped, and the word.
    {"al_menu_scelta_e_parola", "xterm", "", "", "c ciao\nmondo", "\r", "ciao mondo"},
    {"in_una_finestra_4x11", "xterm", "c\r", intestazionec, std::string(60, 'w') + "\n",
     "\r", std::string(49, 'w'), 4, 11},
};

INSTANTIATE_TEST_SUITE_P(Incollature, Incollata, testing::ValuesIn(incollature),
                         testing::PrintToStringParamName());

TEST_F(Terminale, UnIncollatoAllaPausaEUnSoloTasto)
{
    const std::string manca = senzadescrizione("xterm", "ncurses-base");
    if (!manca.empty())
        GTEST_SKIP() << manca;
    ASSERT_NO_FATAL_FAILURE(avvia());
    aspetta(menuprompt);
    digita("x\r");
    aspetta(pausa);
    ASSERT_TRUE(inpausa());
    digita(incollato("e\rcarta\r"));
    aspetta(menuprompt);
    EXPECT_EQ(ancora().find(chiusura), std::string::npos) << "the paste's e was a choice";
    // The next choice is the one typed now.
    digita("x\r");
    aspetta(nonvalida);
    aspetta(pausa);
    digita("k");
    aspetta(menuprompt);
    digita("e\r");
    aspetta(pausa);
    digita("k");
    finisceconsuccesso();
}

// Bracketed paste and the keypad's mode are on while the program waits for
// keys, and off whenever the terminal is given back: paste with the
// description's strings, or the usual ones where it has none, wherever the
// editor draws; the keypad where the description has its mode. A terminal
// that gets neither gets no switch.
struct Marche {
    const char *nome;
    const char *terminale;
    const char *pacchetto; // the package of its description
    bool incolla;
    std::string tastierino, normale; // its smkx and rmkx, if it has them
};

class Marcato : public Terminale, public testing::WithParamInterface<Marche> {};

// The last of the two switches in `testo` is `acceso`.
bool acceso(const std::string &testo, const std::string &acceso,
            const std::string &spento)
{
    const size_t ultimoacceso = testo.rfind(acceso);
    const size_t ultimospento = testo.rfind(spento);
    return ultimoacceso != std::string::npos &&
           (ultimospento == std::string::npos || ultimoacceso > ultimospento);
}

TEST_P(Marcato, SAccendonoAOgniLetturaESiSpengonoDopo)
{
    const Marche &caso = GetParam();
    const std::string manca = senzadescrizione(caso.terminale, caso.pacchetto);
    if (!manca.empty())
        GTEST_SKIP() << manca;
    Opzioni opzioni;
    opzioni.terminale = caso.terminale;
    ASSERT_NO_FATAL_FAILURE(avvia(opzioni));
    // Each read shows what the program wrote last before it. Lines read as
    // the kernel gives them, where the editor cannot draw, are not waited
    // for in a mode of the program's.
    const std::string letture[] = {finemenu, intestazionec, pausa, finemenu, pausa};
    const bool allariga[] = {true, true, false, true, false};
    const std::string battuti[] = {"c\r", "ab\r", "k", "e\r", "k"};
    const bool tastierino = !caso.tastierino.empty();
    int inmodo = 0;
    for (size_t k = 0; k < std::size(letture); k++) {
        aspetta(letture[k]);
        const bool modo = caso.incolla || !allariga[k];
        if (modo) {
            ASSERT_TRUE(leggetasti()) << "read " << k;
        }
        raccogli(silenzio);
        EXPECT_EQ(incollaaccesa(tutto), caso.incolla) << "while waiting at read " << k;
        if (tastierino) {
            EXPECT_EQ(acceso(tutto, caso.tastierino, caso.normale), modo)
                << "keypad while waiting at read " << k;
        }
        inmodo += modo;
        digita(battuti[k]);
    }
    finisceconsuccesso();
    if (caso.incolla) {
        EXPECT_EQ(alternati(tutto, accendiincolla, spegniincolla), inmodo) << tutto;
    } else {
        EXPECT_EQ(tutto.find("\x1b[?2004"), std::string::npos) << tutto;
    }
    if (tastierino) {
        EXPECT_EQ(alternati(tutto, caso.tastierino, caso.normale), inmodo) << tutto;
    } else {
        EXPECT_EQ(tutto.find("\x1b[?1h"), std::string::npos) << tutto;
        EXPECT_EQ(tutto.find("\x1b="), std::string::npos) << tutto;
    }
    // Who the terminal is, once, where the keypad gets its application codes.
    const bool applicazione = caso.tastierino.find("\x1b=") != std::string::npos;
    EXPECT_EQ(volte(tutto, chiedinome), applicazione ? 1 : 0) << tutto;
}

const std::string xtermkx = "\x1b[?1h\x1b=", xtermrmkx = "\x1b[?1l\x1b>";

const Marche marche[] = {
    {"xterm", "xterm", "ncurses-base", true, xtermkx, xtermrmkx},
    {"tmux", "tmux-256color", "ncurses-base", true, xtermkx, xtermrmkx},
    {"st", "st-256color", "ncurses-term", true, xtermkx, xtermrmkx},
    // No bracketed paste in their descriptions, and the editor's all the same.
    {"vt100", "vt100", "ncurses-base", true, xtermkx, xtermrmkx},
    {"rxvt_unicode", "rxvt-unicode", "ncurses-base", true, "\x1b=", "\x1b>"},
    {"linux_senza_tastierino", "linux", "ncurses-base", true, "", ""},
    // The kernel's line: the pause alone takes keys, and has no paste.
    {"dumb", "dumb", "ncurses-base", false, "", ""},
};

INSTANTIATE_TEST_SUITE_P(Terminali, Marcato, testing::ValuesIn(marche),
                         testing::PrintToStringParamName());

// The terminal is asked who it is with the first modes, and its answer is
// never a key: a terminal that says it is PuTTY gets the keypad's digits
// (ESC >) at once, and after the keypad's mode each time it is set again,
// at every line, pause and fg; any other, and one that never answers, the
// keypad's mode alone. The answer may come in pieces.
struct Identita {
    const char *nome;
    std::vector<std::string> risposta; // each piece once the one before is read
    bool putty;
};

class Identificato : public DaUnTubo, public testing::WithParamInterface<Identita> {
protected:
    const std::string accensione = std::string(accenditastierino) + accendiincolla;

    // The question comes with the first modes, once the keys are the
    // program's: the answer, written then, is never echoed.
    void rispondi()
    {
        const std::string prima = aspetta(chiedinome);
        const std::string insieme = accensione + chiedinome;
        EXPECT_TRUE(
            prima.size() >= insieme.size() &&
            prima.compare(prima.size() - insieme.size(), insieme.size(), insieme) == 0)
            << "not with the modes: " << prima;
        for (const std::string &pezzo : GetParam().risposta) {
            ASSERT_TRUE(tuttoletto());
            digita(pezzo);
        }
        ASSERT_TRUE(tuttoletto());
        raccogli(silenzio);
    }

    // ESC > alone, not the end of the keypad's mode.
    int cifrechieste() { return volte(tutto, cifre) - volte(tutto, spegnitastierino); }

    // Asked once; for PuTTY the digits once at its answer and with every
    // mode set again after it, for the others never.
    void ognivolta()
    {
        EXPECT_EQ(volte(tutto, chiedinome), 1) << tutto;
        const int accensioni = volte(tutto, accensione);
        if (GetParam().putty) {
            EXPECT_EQ(volte(tutto, accensione + cifre), accensioni - 1) << tutto;
            EXPECT_EQ(cifrechieste(), accensioni) << tutto;
        } else {
            EXPECT_EQ(cifrechieste(), 0) << tutto;
        }
    }
};

TEST_P(Identificato, AllaRigaEDopoCtrlZEFg)
{
    ASSERT_NO_FATAL_FAILURE(avvia());
    ASSERT_NO_FATAL_FAILURE(rispondi());
    EXPECT_EQ(tutto.rfind(accensione + chiedinome, 0), 0u) << "not first of all";
    EXPECT_EQ(cifrechieste(), GetParam().putty ? 1 : 0) << "at the answer: " << tutto;
    aspetta(menuprompt);
    digita("c\r");
    aspetta(intestazionec);
    ASSERT_TRUE(alleditor());
    digita("ab");
    ASSERT_TRUE(tuttoletto());
    digita("\x1a");
    ASSERT_TRUE(fermato());
    ASSERT_NO_FATAL_FAILURE(riprendi());
    ASSERT_TRUE(alleditor());
    digita("cd\r");
    aspetta(eco + std::string("abcd\r\n"));
    ASSERT_NO_FATAL_FAILURE(esceconsuccesso());
    comeprima(iniziali, impostazioni());
    ognivolta();
}

// With the input from a pipe the first keys are a pause's: the answer comes
// while it waits, and the pause waits on for a key.
TEST_P(Identificato, AllaPausaNonEUnTasto)
{
    Opzioni opzioni;
    opzioni.ingresso = "x\ne\n";
    ASSERT_NO_FATAL_FAILURE(avvia(opzioni));
    ASSERT_NO_FATAL_FAILURE(rispondi());
    aspetta(pausa);
    EXPECT_EQ(ancora().find(menuprompt), std::string::npos)
        << "the answer ended the pause";
    EXPECT_TRUE(vivo());
    EXPECT_EQ(cifrechieste(), GetParam().putty ? 1 : 0) << "at the answer: " << tutto;
    ASSERT_NO_FATAL_FAILURE(chiudeitasti());
    ognivolta();
}

const Identita identita[] = {
    {"putty", {"\x1b[>0;136;0c"}, true},
    {"putty_in_tre_pezzi", {"\x1b[", ">0;13", "6;0c"}, true},
    {"xterm", {"\x1b[>41;379;0c"}, false},
    {"urxvt", {"\x1b[>85;95;0c"}, false},
    // The same version for another type is not PuTTY.
    {"un_vt220", {"\x1b[>1;136;0c"}, false},
    // st answers the primary attributes instead.
    {"st", {"\x1b[?6c"}, false},
    // Only the first answer is the terminal's: a later one is a paste, or a
    // program's that answered for it.
    {"xterm_poi_putty", {"\x1b[>41;379;0c", "\x1b[>0;136;0c"}, false},
    {"st_poi_putty", {"\x1b[?6c", "\x1b[>0;136;0c"}, false},
    {"muto", {}, false},
};

INSTANTIATE_TEST_SUITE_P(Terminali, Identificato, testing::ValuesIn(identita),
                         testing::PrintToStringParamName());

// An answer that comes while a paste is open is none of the paste: its line
// end and the one after it stay one space.
TEST_F(Terminale, UnaRispostaDentroUnIncollatoNonNeFaParte)
{
    ASSERT_NO_FATAL_FAILURE(avvia());
    aspetta(chiedinome);
    aspetta(finemenu);
    ASSERT_TRUE(alleditor());
    digita("c\r");
    aspetta(intestazionec);
    ASSERT_TRUE(alleditor());
    digita(std::string(inizioincollato) + "uno\r");
    ASSERT_TRUE(tuttoletto());
    digita("\x1b[>0;136;0c");
    ASSERT_TRUE(tuttoletto());
    raccogli(silenzio);
    EXPECT_EQ(volte(tutto, cifre) - volte(tutto, spegnitastierino), 1)
        << "no keypad's digits at the answer: " << tutto;
    digita(std::string("\ndue") + fineincollato + "\r");
    aspetta(eco + std::string("uno due\r\n"));
    ASSERT_NO_FATAL_FAILURE(esceconsuccesso());
}

// From the program's start on, the first line's keys never meet the
// kernel's line mode: the terminal goes to the editor's own mode before the
// prompt shows, with no cooked mode before it.
TEST_F(Terminale, LaPrimaRigaNonPassaDalModoDelKernel)
{
    char cartella[] = "/tmp/cifrario-modi-XXXXXX";
    ASSERT_NE(mkdtemp(cartella), nullptr) << std::strerror(errno);
    const std::string registro = std::string(cartella) + "/modi";
    Opzioni opzioni;
    opzioni.ambiente = consonda("CIFRARIO_MODI=" + registro);
    ASSERT_NO_FATAL_FAILURE(avvia(opzioni));
    aspetta(menuprompt);
    std::ifstream letto(registro);
    std::vector<std::string> modi;
    for (std::string modo; std::getline(letto, modo);)
        modi.push_back(modo);
    EXPECT_GE(modi.size(), 1u) << "the probe saw no change of mode";
    for (size_t k = 0; k < modi.size(); k++)
        EXPECT_EQ(modi[k], "noncanonico") << "change " << k << " of the first line";
    digita("e\r");
    aspetta(pausa);
    digita("k");
    finisceconsuccesso();
    std::remove(registro.c_str());
    rmdir(cartella);
}

// A search through the history answers at once, whatever was typed before:
// a history line kept whole, or a long line being typed, would make each key
// of a search take seconds.
TEST_F(Terminale, LaRicercaNellaCronologiaNonLasciaSordi)
{
    Opzioni opzioni;
    opzioni.righe = 100;
    opzioni.colonne = 200;
    ASSERT_NO_FATAL_FAILURE(allaparola(opzioni));
    std::string lunga;
    for (int k = 0; k < 40; k++)
        lunga += copione::lettere;
    digita(lunga + "\r");
    aspetta(pausa);
    digita("kc\r");
    aspetta(intestazionec);
    ASSERT_TRUE(alleditor());
    digita(std::string(60, 'a') + "\r");
    aspetta(pausa);
    digita("k");
    aspetta(finemenu);
    ASSERT_TRUE(alleditor());
    digita("c\r");
    aspetta(intestazionec);
    ASSERT_TRUE(alleditor());
    // Ctrl-R finds the line that holds what was typed; a thousand z follow.
    digita("abc\x12" + std::string(1000, 'z') + "\r");
    aspetta(eco + std::string("abc"));
    aspetta(pausa);
    digita("kc\r");
    aspetta(intestazionec);
    ASSERT_TRUE(alleditor());
    // And after a long line, which no history line holds.
    digita(std::string(3000, 'q') + "\x12" + std::string(1000, 'z') + "\r");
    aspetta(eco + std::string(49, 'q') + "\r\n");
    aspetta(pausa);
    digita("kc\r");
    aspetta(intestazionec);
    ASSERT_TRUE(alleditor());
    // And for a text that, taken as a pattern, would take minutes to try.
    const std::string riferimenti = "\\(a*\\)*\\1\\1\\1\\1\\1\\1\\1\\1\\1\\1b";
    digita(riferimenti + "\x12\r");
    aspetta(eco + riferimenti + "\r\n");
    ASSERT_NO_FATAL_FAILURE(esceconsuccesso());
}

// A window made small while a tall line is typed: the line comes whole,
// whether the next key edits its start or adds at its end.
struct Ridimensionamento {
    const char *nome;
    std::string dopo; // typed after the window shrinks, up to Enter
    std::string parola;
};

class Ridimensionata : public Terminale,
                       public testing::WithParamInterface<Ridimensionamento> {};

TEST_P(Ridimensionata, LaRigaArrivaIntera)
{
    ASSERT_NO_FATAL_FAILURE(allaparola());
    digita(std::string(40, 'x'));
    raccogli(silenzio);
    ridimensiona(4, 11);
    raccogli(silenzio);
    digita(GetParam().dopo);
    aspetta(eco + GetParam().parola + "\r\n");
    ASSERT_NO_FATAL_FAILURE(esceconsuccesso());
    comeprima(iniziali, impostazioni());
}

const Ridimensionamento ridimensionamenti[] = {
    {"poi_all_inizio", "\x01y\x05" + std::string(20, 'x') + "\r",
     "y" + std::string(48, 'x')},
    // The cursor was 71 columns in, past the new rows' end.
    {"poi_alla_fine", std::string(20, 'z') + "\r",
     std::string(40, 'x') + std::string(9, 'z')},
};

INSTANTIATE_TEST_SUITE_P(Finestre, Ridimensionata, testing::ValuesIn(ridimensionamenti),
                         testing::PrintToStringParamName());

// A window made narrower is drawn at its new width, where the program learns
// of it from SIGWINCH and where it must look for itself: SIGWINCH left
// ignored or blocked by the parent, or the output on a terminal other than
// the controlling one, for which no SIGWINCH comes. The width shows in Home,
// which goes up a row from the end of 46 letters after the 31-column prompt
// at 40 columns, and not at 80.
enum class Quando {
    allaparola, // while the line waits for a key
    allapausa,  // at the pause before the line, which must start at that size
    dafermo,    // while stopped, before fg
};

struct Stringimento {
    const char *nome;
    Quando quando;
    std::vector<int> ignorati;
    std::vector<int> bloccati;
    bool altroterminale; // the output on another terminal
    bool annunciata;     // SIGWINCH comes and draws the screen again at once
};

class Ristretta : public Terminale, public testing::WithParamInterface<Stringimento> {};

TEST_P(Ristretta, LaRigaSiDisegnaAllaNuovaLarghezza)
{
    const Stringimento &caso = GetParam();
    Opzioni opzioni;
    opzioni.ignorati = caso.ignorati;
    opzioni.bloccati = caso.bloccati;
    opzioni.uscitaaltroterminale = caso.altroterminale;
    ASSERT_NO_FATAL_FAILURE(allaparola(opzioni));
    // Where the new size comes unannounced, nothing shows until a key.
    auto ridisegnata = [this, &caso](const std::string &quando) {
        if (caso.annunciata)
            aspetta(pulizia);
        else
            EXPECT_EQ(ancora(), "") << "drawn " << quando << " for a size not announced";
    };
    if (caso.quando == Quando::allapausa) {
        digita("zebra\r");
        aspetta(pausa);
        ASSERT_TRUE(inpausa());
        ridimensiona(24, 40);
        ridisegnata("at the pause");
        digita("k");
        aspetta(finemenu);
        ASSERT_TRUE(alleditor());
        digita("c\r");
        aspetta(intestazionec);
        ASSERT_TRUE(alleditor());
        digita(a45);
    } else if (caso.quando == Quando::dafermo) {
        digita(a45);
        ASSERT_TRUE(tuttoletto());
        digita("\x1a");
        ASSERT_TRUE(fermato());
        ridimensiona(24, 40);
        ancora();
        ASSERT_NO_FATAL_FAILURE(riprendi());
        ASSERT_TRUE(alleditor());
        aspetta(pulizia);
    } else {
        digita(a45);
        ASSERT_TRUE(tuttoletto());
        ancora();
        ridimensiona(24, 40);
        ridisegnata("at the line");
    }
    ASSERT_TRUE(tuttoletto());
    ancora();
    digita("z");
    if (caso.quando == Quando::allaparola && !caso.annunciata)
        aspetta(pulizia);
    ASSERT_TRUE(tuttoletto());
    ancora();
    digita("\x01Y");
    const std::string casa = aspetta("Y");
    EXPECT_NE(casa.find("\x1b[A"), std::string::npos)
        << "Home stayed on its row: " << casa;
    digita("\r");
    aspetta(eco + ("Y" + a45) + "z\r\n");
    ASSERT_NO_FATAL_FAILURE(esceconsuccesso());
    comeprima(iniziali, impostazioni());
}

const Stringimento stringimenti[] = {
    {"alla_parola", Quando::allaparola, {}, {}, false, true},
    {"alla_parola_sigwinch_ignorato", Quando::allaparola, {SIGWINCH}, {}, false, false},
    {"alla_parola_sigwinch_bloccato", Quando::allaparola, {}, {SIGWINCH}, false, false},
    {"alla_parola_uscita_su_un_altro_terminale", Quando::allaparola, {}, {}, true, false},
    {"alla_pausa", Quando::allapausa, {}, {}, false, true},
    {"alla_pausa_sigwinch_ignorato", Quando::allapausa, {SIGWINCH}, {}, false, false},
    {"da_fermo", Quando::dafermo, {}, {}, false, true},
    {"da_fermo_sigwinch_ignorato", Quando::dafermo, {SIGWINCH}, {}, false, false},
};

INSTANTIATE_TEST_SUITE_P(Finestre, Ristretta, testing::ValuesIn(stringimenti),
                         testing::PrintToStringParamName());

} // namespace
