// Random key streams at the program on a pseudo-terminal: plausible and
// hostile keys, pastes, window sizes, stops and continues, at random
// moments, at the word prompt and at the pause. Every word the program
// takes must be the one a small model of the line, written here apart from
// the editor, says the keys made; the program must end with status 0 at the
// keys that end it, and leave the terminal as it found it. Each case is
// made from its seed alone, so that a failure can be replayed:
//   CIFRARIO_SEMI=SEED[:HOW_MANY] prove_sequenze
#include <algorithm>
#include <cstdio>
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

// One character of the line: its bytes, and whether it belongs to a word.
struct Lettera {
    std::string byte;
    bool diparola;
};

using Scritto = std::vector<Lettera>;

std::string inbyte(const Scritto &scritto, size_t fine = std::string::npos)
{
    std::string byte;
    for (size_t k = 0; k < std::min(fine, scritto.size()); k++)
        byte += scritto[k].byte;
    return byte;
}

Lettera ascii(char c)
{
    return {std::string(1, c), std::isalnum(static_cast<unsigned char>(c)) != 0};
}

// What a key does to the line.
enum Azione {
    nulla,
    risposta, // a terminal's answer to who it is: no key at a pause either
    scrivi,   // puts `testo` in
    asinistra,
    adestra,
    ainizio,
    allafine,
    indietro,
    cancella,
    tagliainizio,
    tagliafine,
    tagliaspazi,
    paroladietro,
    parolaavanti,
    tagliadietro,
    tagliaavanti,
    rimetti,
    svuota,
    precedente,
    successiva,
    cercaindietro,
    ctrld,
    ridisegna, // Ctrl-L: the line stays, a search ends
    incolla,   // `testo`, already as the paste puts it in
};

struct Tasto {
    std::string byte;
    Azione azione;
    Scritto testo = {};
    // A key told apart from what follows only by time, or a paste without
    // its end mark: what comes next waits that long.
    int silenzio = 0; // milliseconds
};

// The line as the person typing it expects it, at the word prompt: it
// holds a word's 49 bytes, and its history only words.
struct Modello {
    Scritto riga;
    size_t cursore = 0;
    Scritto tagliato;
    std::vector<Scritto> ricordi; // the oldest first
    int ricordo = -1;
    Scritto incorso;
    bool cercando = false;
    std::string cercato;
};

size_t byte(const Scritto &s)
{
    return inbyte(s).size();
}

void metti(Modello &m, const Scritto &testo)
{
    size_t quanti = byte(m.riga);
    for (const Lettera &l : testo) {
        if (quanti + l.byte.size() > 49)
            break;
        quanti += l.byte.size();
        m.riga.insert(m.riga.begin() + static_cast<std::ptrdiff_t>(m.cursore++), l);
    }
}

void taglia(Modello &m, size_t da, size_t a)
{
    if (da == a)
        return;
    m.tagliato.assign(m.riga.begin() + static_cast<std::ptrdiff_t>(da),
                      m.riga.begin() + static_cast<std::ptrdiff_t>(a));
    m.riga.erase(m.riga.begin() + static_cast<std::ptrdiff_t>(da),
                 m.riga.begin() + static_cast<std::ptrdiff_t>(a));
    m.cursore = da;
}

size_t paroladietroda(const Modello &m)
{
    size_t k = m.cursore;
    while (k > 0 && !m.riga[k - 1].diparola)
        k--;
    while (k > 0 && m.riga[k - 1].diparola)
        k--;
    return k;
}

size_t parolaavantida(const Modello &m)
{
    size_t k = m.cursore;
    while (k < m.riga.size() && !m.riga[k].diparola)
        k++;
    while (k < m.riga.size() && m.riga[k].diparola)
        k++;
    return k;
}

void mostra(Modello &m, int quale)
{
    if (m.ricordo < 0)
        m.incorso = m.riga;
    m.ricordo = quale;
    m.riga = quale < 0 ? m.incorso
                       : m.ricordi[m.ricordi.size() - 1 - static_cast<size_t>(quale)];
    m.cursore = m.riga.size();
}

void cerca(Modello &m, bool cercava)
{
    if (!cercava)
        m.cercato = inbyte(m.riga, m.cursore);
    for (int k = cercava ? m.ricordo + 1 : 0; k < static_cast<int>(m.ricordi.size());
         k++) {
        if (inbyte(m.ricordi[m.ricordi.size() - 1 - static_cast<size_t>(k)])
                .find(m.cercato) != std::string::npos) {
            mostra(m, k);
            m.cercando = true;
            return;
        }
    }
    m.cercando = cercava;
}

void applica(Modello &m, const Tasto &t)
{
    const bool cercava = m.cercando;
    m.cercando = false;
    const size_t fine = m.riga.size();
    switch (t.azione) {
    case nulla:
    case risposta:
        m.cercando = cercava;
        break;
    case scrivi: // a key each, each refused alone at the line's limit
        for (const Lettera &l : t.testo)
            metti(m, {l});
        break;
    case incolla:
    case rimetti: // all at once, as far as the line holds it
        metti(m, t.azione == rimetti ? Scritto(m.tagliato) : t.testo);
        break;
    case ridisegna:
        break;
    case asinistra:
        m.cursore -= m.cursore > 0;
        break;
    case adestra:
        m.cursore += m.cursore < fine;
        break;
    case ainizio:
        m.cursore = 0;
        break;
    case allafine:
        m.cursore = fine;
        break;
    case indietro:
        if (m.cursore > 0)
            m.riga.erase(m.riga.begin() + static_cast<std::ptrdiff_t>(--m.cursore));
        break;
    case cancella:
    case ctrld:
        if (m.cursore < fine)
            m.riga.erase(m.riga.begin() + static_cast<std::ptrdiff_t>(m.cursore));
        break;
    case tagliainizio:
        taglia(m, 0, m.cursore);
        break;
    case tagliafine:
        taglia(m, m.cursore, fine);
        break;
    case tagliaspazi: {
        size_t k = m.cursore;
        while (k > 0 && m.riga[k - 1].byte == " ")
            k--;
        while (k > 0 && m.riga[k - 1].byte != " ")
            k--;
        taglia(m, k, m.cursore);
        break;
    }
    case paroladietro:
        m.cursore = paroladietroda(m);
        break;
    case parolaavanti:
        m.cursore = parolaavantida(m);
        break;
    case tagliadietro:
        taglia(m, paroladietroda(m), m.cursore);
        break;
    case tagliaavanti:
        taglia(m, m.cursore, parolaavantida(m));
        break;
    case svuota:
        m.riga.clear();
        m.cursore = 0;
        m.ricordo = -1;
        break;
    case precedente:
        if (m.ricordo + 1 < static_cast<int>(m.ricordi.size()))
            mostra(m, m.ricordo + 1);
        break;
    case successiva:
        if (m.ricordo >= 0)
            mostra(m, m.ricordo - 1);
        break;
    case cercaindietro:
        cerca(m, cercava);
        break;
    }
}

// Enter: the line is done, and kept in the history as far as 64 bytes.
std::string accetta(Modello &m)
{
    const std::string riga = inbyte(m.riga);
    Scritto ricordo;
    size_t quanti = 0;
    for (const Lettera &l : m.riga) {
        if (quanti + l.byte.size() > 64)
            break;
        quanti += l.byte.size();
        ricordo.push_back(l);
    }
    const std::string testo = inbyte(ricordo);
    const bool vuota = testo.find_first_not_of(' ') == std::string::npos;
    if (!vuota && (m.ricordi.empty() || inbyte(m.ricordi.back()) != testo)) {
        m.ricordi.push_back(ricordo);
        if (m.ricordi.size() > 100)
            m.ricordi.erase(m.ricordi.begin());
    }
    Scritto tagliato = m.tagliato;
    std::vector<Scritto> ricordi = m.ricordi;
    m = Modello{};
    m.tagliato = tagliato;
    m.ricordi = ricordi;
    return riga;
}

Scritto lettere(Caso &caso, int quante)
{
    static const std::string alfabeto =
        "abcdefghijklmnopqrstuvwxyz ABCXYZ 0123456789.,;'";
    static const Lettera altre[] = {{"\xc3\xa8", true},
                                    {"\xe2\x82\xac", false},
                                    {"\xf0\x9f\x98\x80", false},
                                    {"\xe6\xbc\xa2", true}};
    Scritto s;
    for (int k = 0; k < quante; k++)
        s.push_back(tra(caso, 0, 15) == 0 ? unodi(caso, altre)
                                          : ascii(unodi(caso, alfabeto)));
    return s;
}

// A paste: text, line ends of every kind, tabs, control characters and
// keys' sequences among them, which a paste drops.
Tasto incollatura(Caso &caso)
{
    static const char *const fineriga[] = {"\n", "\r\n", "\r", "\n\r"};
    static const char *const tolti[] = {"\x01",
                                        "\x7f",
                                        "\x1b[D",
                                        "\x1b"
                                        "b",
                                        "\x1b[1;5C",
                                        "\x1b]0;t\x07",
                                        "\x04"};
    Tasto t{"\x1b[200~", incolla};
    size_t quanti = 0;
    bool pieno = false; // the paste holds 4095 bytes, and drops the rest
    for (int k = tra(caso, 0, 6); k > 0; k--) {
        if (tra(caso, 0, 3) == 0) {
            t.byte += unodi(caso, tolti);
            continue;
        }
        if (tra(caso, 0, 5) == 0) { // a tab, which comes in as a space
            t.byte += '\t';
            pieno = pieno || quanti + 1 > 4095;
            if (!pieno) {
                quanti++;
                t.testo.push_back(ascii(' '));
            }
            continue;
        }
        // Text after each line end, so that two never make one.
        const bool fine = tra(caso, 0, 1);
        Scritto pezzo = lettere(caso, tra(caso, fine, tra(caso, 0, 8) == 0 ? 2000 : 12));
        t.byte += (fine ? unodi(caso, fineriga) : "") + inbyte(pezzo);
        if (fine)
            pezzo.insert(pezzo.begin(), ascii(' '));
        for (const Lettera &l : pezzo) {
            pieno = pieno || quanti + l.byte.size() > 4095;
            if (!pieno) {
                quanti += l.byte.size();
                t.testo.push_back(l);
            }
        }
    }
    // Now and then cut short of its end mark: it ends when nothing more comes.
    if (tra(caso, 0, 30) == 0)
        t.silenzio = 1500;
    else
        t.byte += "\x1b[201~";
    return t;
}

// A key that is one key to the pause as well.
Tasto tastosolo(Caso &caso)
{
    static const Tasto tasti[] = {
        {"\x1b[A", precedente},
        {"\x1bOB", successiva},
        {"\x1b[C", adestra},
        {"\x1b[D", asinistra},
        {"\x1b[1;5D", paroladietro},
        {"\x1b[1;3C", parolaavanti},
        {"\x1b\x1b[D", paroladietro},
        {"\x1bOc", parolaavanti},
        {"\x1b[H", ainizio},
        {"\x1bOH", ainizio},
        {"\x1b[7~", ainizio},
        {"\x1b[F", allafine},
        {"\x1b[8^", allafine},
        {"\x1b[4~", allafine},
        {"\x1b[3~", cancella},
        {"\x1b[3;5~", cancella},
        {"\x1b[3$", cancella},
        {"\x1b"
         "b",
         paroladietro},
        {"\x1b"
         "f",
         parolaavanti},
        {"\x1b"
         "d",
         tagliaavanti},
        {"\x1b\x7f", tagliadietro},
        {"\x1b", svuota, {}, 300},
        {"\x1b[999999999999C", adestra},
        // Keys of no use, reports and replies.
        {"\x1b[15~", nulla},
        {"\x1b[24;2~", nulla},
        {"\x1b[5~", nulla},
        {"\x1b[2~", nulla},
        {"\x1bOP", nulla},
        {"\x1bO2Q", nulla},
        {"\x1b[[A", nulla},
        {"\x1b[57399u", nulla},
        {"\x1b[27;5;9~", nulla},
        {"\x1b[<0;10;5M", nulla},
        {"\x1b[M !!", nulla},
        {"\x1b[I", nulla},
        {"\x1b[?64;1;2;6;22c", risposta},
        {"\x1b[>41;379;0c", risposta},
        {"\x1b]11;rgb:0000/0000/0000\x07", nulla},
        {"\x1bP1$r0m\x1b\\", nulla},
        {"\x1b[201~", nulla},
        {"\x1bx", nulla},
        // Cut short: they end when nothing more comes.
        {"\x1b[", nulla, {}, 300},
        {"\x1b[1;", nulla, {}, 300},
        {"\x1bO", nulla, {}, 300},
        {"\x1b]0;titolo", nulla, {}, 300},
        // Bytes that are no character, whole or cut short.
        {"\x80", nulla},
        {"\xff", nulla},
        {"\xbf\xbf", nulla},
        {"\xed\xa0\x80", nulla},
        {"\xc3", nulla, {}, 300},
        {"\xe2\x82", nulla, {}, 300},
        // Control characters: the editor's, and those of no use.
        {"\x01", ainizio},
        {"\x02", asinistra},
        {"\x05", allafine},
        {"\x06", adestra},
        {"\x08", indietro},
        {"\x7f", indietro},
        {"\x0b", tagliafine},
        {"\x0e", successiva},
        {"\x10", precedente},
        {"\x12", cercaindietro},
        {"\x15", tagliainizio},
        {"\x17", tagliaspazi},
        {"\x19", rimetti},
        {"\x04", ctrld},
        {"\x0c", ridisegna},
        {std::string(1, '\0'), nulla},
        {"\x07", nulla},
        {"\t", nulla},
        {"\x0f", nulla},
        {"\x14", nulla},
        {"\x16", nulla},
        {"\x18", nulla},
        {"\x1e", nulla},
        {"\x1f", nulla},
    };
    switch (tra(caso, 0, 5)) {
    case 0: {
        const Scritto una = lettere(caso, 1);
        return {inbyte(una), scrivi, una};
    }
    case 1:
        return incollatura(caso);
    default:
        return unodi(caso, tasti);
    }
}

// Any key at a line: text of every length too.
Tasto tasto(Caso &caso)
{
    if (tra(caso, 0, 3) > 0)
        return tastosolo(caso);
    // Now and then long enough to reach the line's limit: each of its keys
    // is drawn.
    const int lunghezza = tra(caso, 0, 60) == 0  ? tra(caso, 1000, 3000)
                          : tra(caso, 0, 9) == 0 ? tra(caso, 40, 300)
                                                 : tra(caso, 1, 12);
    const Scritto testo = lettere(caso, lunghezza);
    return {inbyte(testo), scrivi, testo};
}

bool rapportato(const std::string &uscita)
{
    return uscita.find("Sanitizer") != std::string::npos ||
           uscita.find("runtime error") != std::string::npos;
}

// The bytes of a key, control bytes and all, as C writes them.
std::string leggibile(const std::string &byte)
{
    std::string testo;
    for (unsigned char c : byte) {
        char codice[8];
        std::snprintf(codice, sizeof codice, c < 0x20 || c > 0x7e ? "\\x%02x" : "%c", c);
        testo += codice;
    }
    return testo;
}

class Sequenze : public Terminale, public testing::WithParamInterface<int> {
protected:
    std::string storia; // the keys of the word being typed, for a failure
    // One case, from its seed: false when it failed (the failure is told).
    bool prova(unsigned seme);
    bool evento(Caso &caso, unsigned seme, bool allariga);
    void premi(const Tasto &t);
    void allapausa(Caso &caso);
    bool finisce(Caso &caso, unsigned seme);
};

// A new window size, a Ctrl-Z and fg, a stop from outside and a continue,
// or nothing; false when it failed. A stop waits until the program has read
// every key, and the keys after it until the program has its mode back:
// keys not yet read meet the kernel's line mode while it is stopped, and
// would be the shell's.
bool Sequenze::evento(Caso &caso, unsigned seme, bool allariga)
{
    const int quale = tra(caso, 0, 12);
    if (quale == 0) {
        const auto righe = static_cast<unsigned short>(tra(caso, 1, 60));
        const auto colonne = static_cast<unsigned short>(tra(caso, 1, 200));
        ridimensiona(righe, colonne);
        storia +=
            "window " + std::to_string(righe) + "x" + std::to_string(colonne) + "\n";
    } else if (quale <= 2) {
        storia += quale == 1 ? "Ctrl-Z and fg\n" : "SIGSTOP and fg\n";
    }
    if (quale <= 2 && !tuttoletto()) {
        ADD_FAILURE() << "seed " << seme << ": the program stopped reading";
        return false;
    }
    switch (quale) {
    case 0:
        break;
    case 1:
        // A Ctrl-Z before the program has the terminal stops nobody.
        if (!alprogramma()) {
            ADD_FAILURE() << "seed " << seme << ": the program never had the terminal";
            return false;
        }
        digita("\x1a");
        if (!fermato()) {
            ADD_FAILURE() << "seed " << seme << ": Ctrl-Z did not stop it";
            return false;
        }
        comeprima(iniziali, impostazioni());
        raccogli(std::chrono::milliseconds(tra(caso, 0, 50)));
        riprendi();
        break;
    case 2:
        segnala(SIGSTOP);
        if (fermato())
            riprendi();
        break;
    default:
        return true;
    }
    if (!(allariga ? alleditor() : leggetasti()))
        ADD_FAILURE() << "seed " << seme << ": after fg the program never took the keys";
    return !testing::Test::HasFailure();
}

void Sequenze::premi(const Tasto &t)
{
    digita(t.byte);
    if (t.silenzio > 0) {
        tuttoletto();
        raccogli(std::chrono::milliseconds(t.silenzio));
    }
}

// A key alone at a pause, which takes a terminal's answer in and waits on
// for the key after it.
void Sequenze::allapausa(Caso &caso)
{
    Tasto t = tastosolo(caso);
    for (; t.azione == risposta; t = tastosolo(caso))
        premi(t);
    premi(t);
}

bool Sequenze::prova(unsigned seme)
{
    Caso caso(seme);
    Opzioni opzioni;
    const char *const terminali[] = {"xterm", "xterm", "xterm", "tmux-256color", "vt100"};
    opzioni.terminale = unodi(caso, terminali);
    const bool piccola = tra(caso, 0, 2) == 0;
    opzioni.righe =
        static_cast<unsigned short>(piccola ? tra(caso, 1, 6) : tra(caso, 6, 60));
    opzioni.colonne =
        static_cast<unsigned short>(piccola ? tra(caso, 1, 20) : tra(caso, 20, 200));
    avvia(opzioni);
    if (testing::Test::HasFatalFailure())
        return false;
    Modello modello;
    for (int parole = tra(caso, 1, 3); parole > 0; parole--) {
        aspetta(schermo::finemenu);
        if (!alleditor())
            return false;
        const std::string scelta(1, unodi(caso, std::string("cdpCDP")));
        digita(scelta + "\r");
        aspetta(" di una parola o di una frase");
        if (!alleditor())
            return false;
        for (int passi = tra(caso, 1, 40); passi > 0; passi--) {
            if (!evento(caso, seme, true))
                return false;
            const Tasto t = tasto(caso);
            // On an empty line Ctrl-D ends the input.
            if (t.azione == ctrld && modello.riga.empty())
                continue;
            premi(t);
            applica(modello, t);
            const std::string prima = inbyte(modello.riga, modello.cursore);
            const std::string dopo = inbyte(modello.riga).substr(prima.size());
            storia += leggibile(t.byte.substr(0, 60)) +
                      (t.byte.size() > 60 ? "..." : "") + " gives \"" +
                      leggibile(prima.substr(prima.size() -
                                             std::min<size_t>(prima.size(), 30))) +
                      "|" + leggibile(dopo.substr(0, 30)) + "\" (" +
                      std::to_string(byte(modello.riga)) + " bytes)\n";
            raccogli(std::chrono::milliseconds(tra(caso, 0, 10)));
        }
        digita("\r");
        const std::string voluta = accetta(modello);
        aspetta(schermo::eco + voluta + "\r\n");
        if (testing::Test::HasFailure())
            ADD_FAILURE() << "seed " << seme
                          << ": the keys and the line they should make:\n"
                          << storia;
        storia.clear();
        aspetta(schermo::pausa);
        if (testing::Test::HasFailure() || !leggetasti() || !evento(caso, seme, false))
            return false;
        allapausa(caso);
    }
    return finisce(caso, seme);
}

// E, a key at the closing pause, and the program ends as it should.
bool Sequenze::finisce(Caso &caso, unsigned seme)
{
    aspetta(schermo::finemenu);
    digita("e\r");
    aspetta(schermo::pausa);
    if (!leggetasti())
        return false;
    allapausa(caso);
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
    const int perparte = 5;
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

TEST_P(Sequenze, OgniParolaEQuellaDeiTastiEIlTerminaleTornaComEra)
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

// Thirty parts of five seeds, which ctest runs side by side.
std::vector<int> parti()
{
    std::vector<int> tutte(30);
    for (int k = 0; k < 30; k++)
        tutte[static_cast<size_t>(k)] = k;
    return tutte;
}

INSTANTIATE_TEST_SUITE_P(Parti, Sequenze, testing::ValuesIn(parti()));

} // namespace
