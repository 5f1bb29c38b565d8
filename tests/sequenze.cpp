// Random key streams at the program on a pseudo-terminal: plausible and
// hostile keys, pastes, window sizes, stops and continues, at random
// moments. Whatever comes, the program must end by itself with status 0 at
// the keys that end it, and leave the terminal as it found it. Each case is
// made from its seed alone, so that a failure can be replayed:
//   CIFRARIO_SEMI=SEED[:HOW_MANY] prove_sequenze
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <termios.h>

#include <gtest/gtest.h>

#include "processo.h"
#include "pseudoterminale.h"

namespace {

using Caso = std::mt19937;

int tra(Caso &caso, int minimo, int massimo)
{
    return std::uniform_int_distribution<int>(minimo, massimo)(caso);
}

template <typename Elenco> const auto &unodi(Caso &caso, const Elenco &elenco)
{
    return elenco[static_cast<size_t>(
        tra(caso, 0, static_cast<int>(std::size(elenco)) - 1))];
}

std::string stampabili(Caso &caso, int quanti)
{
    const std::string lettere = "abcdefghijklmnopqrstuvwxyz ABCXYZ 0123456789.,;'";
    std::string testo;
    for (int k = 0; k < quanti; k++)
        testo += unodi(caso, lettere);
    return testo;
}

// Everything a terminal sends, and some it should not: but no signal keys
// (Ctrl-C, Ctrl-\, Ctrl-Z come as their own events) and no flow control
// (Ctrl-S would hold the program's output until a Ctrl-Q).
std::string tasto(Caso &caso)
{
    static const char *const sequenze[] = {"\x1b[A",
                                           "\x1b[B",
                                           "\x1b[C",
                                           "\x1b[D",
                                           "\x1b[H",
                                           "\x1b[F",
                                           "\x1bOH",
                                           "\x1b[3~",
                                           "\x1b[1~",
                                           "\x1b[15~",
                                           "\x1b[1;5C",
                                           "\x1b[200~",
                                           "\x1b[201~",
                                           "\x1b",
                                           "\x1b[",
                                           "\x1b[1;",
                                           "\x1bO",
                                           "\x1b"
                                           "b",
                                           "\x1b"
                                           "f",
                                           "\x1b[999999999999C",
                                           "\x1b[?25l",
                                           "\x1b]0;titolo\x07"};
    static const char *const utf8[] = {"\xc3\xa8", "\xe2\x82\xac", "\xf0\x9f\x98\x80",
                                       "\xc3",     "\xe2\x82",     "\x80",
                                       "\xbf\xbf", "\xff",         "\xed\xa0\x80"};
    static const char controlli[] = {0,  1,  2,  4,  5,  6,  7,  8,  9,  10,
                                     11, 12, 13, 14, 15, 16, 18, 20, 21, 22,
                                     23, 24, 25, 27, 29, 30, 31, 127};
    switch (tra(caso, 0, 9)) {
    case 0:
    case 1:
    case 2:
        return stampabili(caso, tra(caso, 1, 12));
    case 3:
        return stampabili(caso, tra(caso, 40, 3000));
    case 4:
        return unodi(caso, utf8);
    case 5:
    case 6:
        return std::string(1, unodi(caso, controlli));
    case 7:
        return unodi(caso, sequenze);
    default:
        return "\r";
    }
}

// A paste, now and then cut short of its end mark.
std::string incollatura(Caso &caso)
{
    std::string testo;
    for (int k = tra(caso, 0, 6); k > 0; k--)
        testo += tasto(caso) + (tra(caso, 0, 1) ? "\n" : "\r\n");
    if (tra(caso, 0, 30) == 0)
        return schermo::inizioincollato + testo;
    return schermo::incollato(testo);
}

bool rapportato(const std::string &uscita)
{
    return uscita.find("Sanitizer") != std::string::npos ||
           uscita.find("runtime error") != std::string::npos;
}

class Sequenze : public Terminale, public testing::WithParamInterface<int> {
protected:
    // One case, from its seed: false when it failed (the failure is told).
    bool prova(unsigned seme);
    bool finisce(unsigned seme);
};

bool Sequenze::prova(unsigned seme)
{
    Caso caso(seme);
    Opzioni opzioni;
    const char *const terminali[] = {"xterm",         "xterm", "xterm", "xterm",
                                     "tmux-256color", "vt100", "dumb"};
    opzioni.terminale = unodi(caso, terminali);
    const bool piccola = tra(caso, 0, 2) == 0;
    opzioni.righe =
        static_cast<unsigned short>(piccola ? tra(caso, 1, 6) : tra(caso, 6, 60));
    opzioni.colonne =
        static_cast<unsigned short>(piccola ? tra(caso, 1, 20) : tra(caso, 20, 200));
    avvia(opzioni);
    if (testing::Test::HasFatalFailure())
        return false;
    raccogli(std::chrono::milliseconds(tra(caso, 0, 200)));
    for (int passi = tra(caso, 5, 40); passi > 0 && vivo(); passi--) {
        switch (tra(caso, 0, 19)) {
        case 0:
            ridimensiona(static_cast<unsigned short>(tra(caso, 1, 60)),
                         static_cast<unsigned short>(tra(caso, 1, 200)));
            break;
        case 1:
        case 2:
            digita(incollatura(caso));
            break;
        case 3: {
            // After the editor's Ctrl-V the next key is taken as it is, with
            // the terminal's signal keys off: Ctrl-G first, and Ctrl-Z once
            // they are back.
            // A Ctrl-Z before the program has the terminal stops nobody.
            if (!alprogramma()) {
                ADD_FAILURE() << "seed " << seme
                              << ": the program never had the terminal";
                return false;
            }
            digita("\x07");
            if (!consegnali()) {
                ADD_FAILURE() << "seed " << seme << ": the signal keys stay off";
                return false;
            }
            digita("\x1a");
            if (!fermato()) {
                // The shell's report may be its end: the program ended as
                // the key came.
                raccogli(silenzio);
                if (vivo()) {
                    ADD_FAILURE() << "seed " << seme << ": Ctrl-Z did not stop it";
                    return false;
                }
                break;
            }
            comeprima(iniziali, impostazioni());
            raccogli(std::chrono::milliseconds(tra(caso, 0, 50)));
            riprendi();
            break;
        }
        case 4:
            if (tra(caso, 0, 3) == 0) {
                segnala(SIGSTOP);
                if (fermato())
                    riprendi();
            }
            break;
        default:
            digita(tasto(caso));
            break;
        }
        if (testing::Test::HasFailure())
            return false;
        raccogli(std::chrono::milliseconds(tra(caso, 0, 30)));
    }
    return finisce(seme);
}

// Whatever state the keys left it in: a paste closed, a prefix given up,
// the line emptied, then E and Enter, and a key for each pause on the way.
// A long line of invalid choices still waiting asks for a key at each of its
// screens, so the keys go on until the program ends. A program that ended
// before is checked the same.
bool Sequenze::finisce(unsigned seme)
{
    if (vivo())
        digita(schermo::fineincollato);
    for (int volte = 0; volte < 400 && vivo(); volte++) {
        raccogli(std::chrono::milliseconds(volte < 8 ? 150 : 20));
        digita("\x07\x05\x15"
               "e\r");
    }
    const int stato = fine();
    const termios dopo = impostazioni();
    EXPECT_TRUE(WIFEXITED(stato) && WEXITSTATUS(stato) == 0)
        << "seed " << seme << ": wait status " << stato << "; the screen ended with:\n"
        << tutto.substr(tutto.size() - std::min<size_t>(tutto.size(), 6000));
    comeprima(iniziali, dopo);
    EXPECT_FALSE(schermo::incollaaccesa(tutto)) << "seed " << seme << ": paste left on";
    EXPECT_FALSE(rapportato(tutto)) << "seed " << seme << ": " << tutto;
    return !testing::Test::HasFailure();
}

// The seeds a shard runs, or those asked for.
std::vector<unsigned> semi(int parte)
{
    const int perparte = 20;
    unsigned primo = static_cast<unsigned>(parte * perparte + 1);
    int quanti = perparte;
    if (const char *chiesti = std::getenv("CIFRARIO_SEMI")) {
        if (parte != 0)
            return {};
        char *resto = nullptr;
        primo = static_cast<unsigned>(std::strtoul(chiesti, &resto, 10));
        quanti = *resto == ':' ? std::atoi(resto + 1) : 1;
    }
    std::vector<unsigned> elenco;
    for (int k = 0; k < quanti; k++)
        elenco.push_back(primo + static_cast<unsigned>(k));
    return elenco;
}

TEST_P(Sequenze, FinisconoConLoStatoGiustoEIlTerminaleComEra)
{
    for (unsigned seme : semi(GetParam())) {
        if (!prova(seme)) {
            ADD_FAILURE() << "seed " << seme
                          << " failed: replay it with CIFRARIO_SEMI=" << seme << " "
                          << testing::internal::GetArgvs()[0]
                          << " --gtest_filter='*Sequenze*/0'";
            return;
        }
        concludi();
    }
}

INSTANTIATE_TEST_SUITE_P(Parti, Sequenze, testing::Range(0, 10));

} // namespace
