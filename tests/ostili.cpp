// Whatever arrives on standard input, the program ends by itself, keeps its
// memory flat and tells the truth in its exit status.
#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "copione.h"
#include "nomi.h"
#include "processo.h"

namespace {

bool terminatoconsuccesso(const Esito &esito)
{
    return esito.terminato && esito.stato == 0;
}

bool finiscecon(const std::string &testo, const std::string &fine)
{
    return testo.size() >= fine.size() &&
           testo.compare(testo.size() - fine.size(), fine.size(), fine) == 0;
}

// At most the last `quanti` bytes, for a failure message.
std::string coda(const std::string &testo, size_t quanti)
{
    return testo.substr(testo.size() - std::min(testo.size(), quanti));
}

TEST(Ostili, OgniPrefissoDiUnaSessioneFinisceConSuccesso)
{
    const std::string sessione = "c\nCiao Mondo\nd\nfldr prqgr\np\nZebra\nx\nc ciao\nE\n";
    for (size_t n = 0; n <= sessione.size(); n++) {
        Esito esito = esegui(sessione.substr(0, n));
        ASSERT_TRUE(terminatoconsuccesso(esito))
            << "prefix of " << n << " bytes: " << racconta(esito);
        // Either the closing screen or the menu that met the end of input.
        const std::string &u = esito.uscita;
        EXPECT_TRUE(finiscecon(u, copione::chiusura) ||
                    (n < sessione.size() && finiscecon(u, copione::fine)))
            << "prefix of " << n << " bytes ends with \"" << coda(u, 60) << "\"";
    }
}

// A random stream of the things that matter: command letters in both cases,
// blanks, NUL, CR, high bytes, and lines around the 49-character limit.
std::string flussocasuale(std::mt19937 &caso)
{
    const std::string comandi = "cCdDpPxX7?";
    const std::string lettere = "abcdefghijklmnopqrstuvwxyz ABCXYZ";
    const std::vector<size_t> lunghezze = {0, 1, 48, 49, 50, 300};
    std::string flusso;
    const int pezzi = std::uniform_int_distribution<int>(1, 40)(caso);
    for (int k = 0; k < pezzi; k++) {
        switch (std::uniform_int_distribution<int>(0, 6)(caso)) {
        case 0:
        case 1:
            flusso += comandi[caso() % comandi.size()];
            flusso += '\n';
            break;
        case 2:
            flusso += " \t\r\n"[caso() % 4];
            break;
        case 3:
            flusso += static_cast<char>(caso() % 2 ? '\0' : 0x80 + caso() % 128);
            break;
        case 4:
        case 5: {
            std::string riga(lunghezze[caso() % lunghezze.size()], ' ');
            for (char &c : riga)
                c = lettere[caso() % lettere.size()];
            flusso += riga + '\n';
            break;
        }
        default:
            if (caso() % 8 == 0)
                flusso += caso() % 2 ? "e\n" : "E\n";
            break;
        }
    }
    return flusso;
}

// A stream that starts as UTF-16 text does (a NUL beside a character of
// ASCII) is refused before the first screen, with status 1; any other ends
// with the truth, 0.
bool finitocomedeve(const std::string &flusso, const Esito &esito)
{
    auto stampabile = [](char c) { return c >= ' ' && c <= '~'; };
    const bool sedici =
        flusso.size() >= 2 && ((stampabile(flusso[0]) && flusso[1] == '\0') ||
                               (flusso[0] == '\0' && stampabile(flusso[1])));
    if (!sedici)
        return terminatoconsuccesso(esito);
    return esito.terminato && esito.stato == 1 && esito.uscita.empty();
}

std::string tra(const std::string &testo, size_t da, const std::string &dopo)
{
    size_t fine = testo.find(dopo, da);
    return fine == std::string::npos ? "" : testo.substr(da, fine - da);
}

// Checks every trial screen: its decryption is the lowercased word wherever
// the word holds only letters and spaces. Returns how many were checked.
int controllaprove(const std::string &uscita)
{
    const std::string eco = copione::eco;
    const std::string etichettac = "\n\n Criptata diventa :";
    const std::string etichettad = "\n\n Decriptata diventa : ";
    int controllate = 0;
    // From each echo to the next: one word screen's results, and whatever
    // screens follow before the next word.
    for (size_t schermata = uscita.find(eco); schermata != std::string::npos;) {
        const size_t seguente = uscita.find(eco, schermata + eco.size());
        const std::string testo = uscita.substr(schermata, seguente - schermata);
        schermata = seguente;
        size_t c = testo.find(etichettac);
        size_t d = testo.find(etichettad);
        if (c == std::string::npos || d == std::string::npos)
            continue;
        std::string parola = testo.substr(eco.size(), c - eco.size());
        std::string decriptata = tra(testo, d + etichettad.size(), "\n\n\n\t");
        EXPECT_LE(parola.size(), 49u) << parola;
        bool soloparole = true;
        std::string minuscola;
        for (char ch : parola) {
            soloparole =
                soloparole && (ch == ' ' || std::isalpha(static_cast<unsigned char>(ch)));
            minuscola += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
        if (!soloparole)
            continue;
        EXPECT_EQ(decriptata, minuscola) << "for the word \"" << parola << "\"";
        controllate++;
    }
    return controllate;
}

TEST(Ostili, FlussiCasualiFinisconoDaSoliEProvaRidaLaParola)
{
    int controllate = 0;
    for (unsigned seme = 1; seme <= 300; seme++) {
        std::mt19937 caso(seme);
        const std::string flusso = flussocasuale(caso);
        Avvio avvio;
        avvio.ingresso = unavolta(flusso);
        avvio.secondi = 30;
        Esito esito = esegui(avvio);
        ASSERT_TRUE(finitocomedeve(flusso, esito))
            << "seed " << seme << ": " << racconta(esito);
        controllate += controllaprove(esito.uscita);
        if (HasFailure())
            FAIL() << "seed " << seme;
    }
    EXPECT_GT(controllate, 50) << "the streams hardly reach a trial screen";
}

TEST(Ostili, UnaRigaDiCentoMegaNonCostaMemoria)
{
    const size_t totale = 100u << 20;
    const char immagine = copione::immagini(CIFRARIO_SPOSTAMENTO)[0]; // of 'a'
    size_t dati = 0;
    int fase = 0;
    Avvio avvio;
    avvio.ingresso = [&](std::string &pezzo) {
        switch (fase) {
        case 0:
            pezzo = "c\n";
            fase = 1;
            return true;
        case 1:
            pezzo.assign(std::min<size_t>(65536, totale - dati), 'a');
            dati += pezzo.size();
            if (dati == totale)
                fase = 2;
            return true;
        case 2:
            pezzo = "\nd\n" + std::string(4, immagine) + "\ne\n";
            fase = 3;
            return true;
        default:
            return false;
        }
    };
    avvio.secondi = 300;
    Esito esito = esegui(avvio);
    ASSERT_TRUE(terminatoconsuccesso(esito)) << racconta(esito);
    EXPECT_EQ(esito.uscita,
              copione::menu +
                  copione::criptatura(std::string(49, 'a'), std::string(49, immagine)) +
                  copione::menu +
                  copione::decriptatura(std::string(4, immagine), "aaaa") +
                  copione::menu + copione::chiusura);
    if (!sanificato) {
        EXPECT_LT(esito.piccokb, 10 * 1024) << "peak resident size in KiB";
    }
    RecordProperty("piccokb", std::to_string(esito.piccokb));
}

struct Guasto {
    const char *nome;
    const char *fileingresso; // instead of the session below
    const char *fileuscita;
    bool uscitachiusa;
    int stato;          // the exit status, or
    int segnale;        // the signal that must end it
    const char *errore; // all of standard error
};

class Guasti : public testing::TestWithParam<Guasto> {};

TEST_P(Guasti, FinisconoDaSoliConLoStatoEIlMessaggioDelGuasto)
{
    const Guasto &g = GetParam();
    Avvio avvio;
    if (g.fileingresso)
        avvio.fileingresso = g.fileingresso;
    else
        avvio.ingresso = unavolta("c\nciao\nx\np\nzebra\ne\n");
    avvio.fileuscita = g.fileuscita;
    avvio.uscitachiusa = g.uscitachiusa;
    Esito esito = esegui(avvio);
    ASSERT_FALSE(esito.scaduto);
    EXPECT_EQ(esito.terminato, g.segnale == 0) << racconta(esito);
    EXPECT_EQ(esito.stato, g.stato) << racconta(esito);
    EXPECT_EQ(esito.segnale, g.segnale) << racconta(esito);
    EXPECT_EQ(esito.errore, g.errore);
}

const Guasto guasti[] = {
    {"ingresso_illeggibile", "/", nullptr, false, 1, 0,
     "cifrario: impossibile leggere l'ingresso\n"},
    {"uscita_piena", nullptr, "/dev/full", false, 1, 0,
     "cifrario: impossibile scrivere sull'uscita\n"},
    // Killed by the signal as the manual page says, before any message.
    {"uscita_in_un_tubo_chiuso", nullptr, nullptr, true, -1, SIGPIPE, ""},
};

INSTANTIATE_TEST_SUITE_P(Stati, Guasti, testing::ValuesIn(guasti),
                         testing::PrintToStringParamName());

// The coverage-guided fuzzer's seeds, and whatever it found and was kept
// beside them: each one, piped in, ends the program by itself with status 0
// and nothing on standard error (a sanitizer's report, say).
TEST(Ostili, IlCorpusDelFuzzSiRiesegueSenzaGuasti)
{
    std::vector<std::string> file;
    for (const auto &voce : std::filesystem::directory_iterator(CIFRARIO_CORPUS))
        file.push_back(voce.path().string());
    ASSERT_FALSE(file.empty()) << "no seeds in " << CIFRARIO_CORPUS;
    for (const std::string &percorso : file) {
        Avvio avvio;
        avvio.fileingresso = percorso.c_str();
        const Esito esito = esegui(avvio);
        EXPECT_TRUE(terminatoconsuccesso(esito)) << percorso << ": " << racconta(esito);
        EXPECT_EQ(esito.errore, "") << percorso;
    }
}

} // namespace
