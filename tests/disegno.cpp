// The drawing without a terminal: a line into the bytes that draw it, on a
// model of a terminal written here.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "disegno.h"
#include "editore.h"
#include "nomi.h"
#include "tastiera.h"

namespace {

// A terminal as the drawing must take it, written here apart from the
// drawing: a grid of cells and a cursor, a character in the last column
// leaving a wrap pending (xterm's xenl), wrapping at once (ansi's am alone)
// or staying there (no am), a wide character that does not fit going to the
// next row, a character written over half of a wide one clearing the other
// half, CR, LF scrolling at the bottom, BEL, and xterm's moves: BS and
// ESC [ n D, ESC [ n C, ESC [ n A, the erases ESC [ J and ESC [ K, and
// insert and delete character, ESC [ n @ and ESC [ n P. A row
// the terminal wrapped itself is marked as going on in the next, as
// terminals mark it for selection and copy; ESC [ J takes the mark off the
// rows it clears, and, from a row's first column, off the row above too, as
// tmux does. Where terminals differ, the model fails: an erase or a
// move left from a wrap pending (xterm erases the last column too), and
// ESC [ K on a wrapped row (xterm takes the mark off, tmux keeps it), and
// insert or delete character there (no terminal carries a cell to the
// next row).
struct Schermo {
    int righe, colonne;
    std::vector<std::vector<std::string>> celle; // "" after a wide character's first
    std::vector<bool> continua;                  // the row wrapped into the next
    Margine margine = Margine::sospende;
    int r = 0, c = 0;
    bool sospeso = false; // in the last column, a wrap pending
    bool sopra = false;   // over the last column's character, with no am
    int scorrimenti = 0;
};

Schermo nuovoschermo(int righe, int colonne, Margine margine)
{
    Schermo s{righe, colonne, {}, {}, margine};
    s.celle.assign(static_cast<size_t>(righe),
                   std::vector<std::string>(static_cast<size_t>(colonne), " "));
    s.continua.assign(static_cast<size_t>(righe), false);
    return s;
}

void arigasotto(Schermo &s)
{
    if (++s.r < s.righe)
        return;
    s.celle.erase(s.celle.begin());
    s.celle.emplace_back(static_cast<size_t>(s.colonne), " ");
    s.continua.erase(s.continua.begin());
    s.continua.push_back(false);
    s.r = s.righe - 1;
    s.scorrimenti++;
}

// The terminal's own wrap, from the row the cursor is on.
void avvolgi(Schermo &s)
{
    s.continua[static_cast<size_t>(s.r)] = true;
    s.c = 0;
    arigasotto(s);
}

// The cell at `c` of the row `r` cleared, and the rest of a wide character
// it held a part of.
void svuota(Schermo &s, int r, int c)
{
    auto &riga = s.celle[static_cast<size_t>(r)];
    const size_t k = static_cast<size_t>(c);
    if (riga[k].empty() && k > 0)
        riga[k - 1] = " ";
    if (k + 1 < riga.size() && riga[k + 1].empty())
        riga[k + 1] = " ";
    riga[k] = " ";
}

// A control sequence of xterm's that moves or erases: its letter and its
// count, at `k`; 0 where there is none.
char mossadixterm(const std::string &byte, size_t k, int &volte, size_t &lunghezza)
{
    if (byte.compare(k, 2, "\x1b[") != 0)
        return 0;
    size_t fine = k + 2;
    while (fine < byte.size() && std::isdigit(static_cast<unsigned char>(byte[fine])))
        fine++;
    if (fine >= byte.size() || std::strchr("ABCDJK@P", byte[fine]) == nullptr)
        return 0;
    volte = fine > k + 2 ? std::stoi(byte.substr(k + 2, fine - k - 2)) : 1;
    lunghezza = fine + 1 - k;
    return byte[fine];
}

void scrivi(Schermo &s, const std::string &byte)
{
    const locale_t prima = uselocale(utf8());
    std::mbstate_t stato = {};
    for (size_t k = 0; k < byte.size();) {
        int volte = 0;
        size_t lunghezza = 0;
        const char mossa =
            byte[k] == '\b' ? 'D' : mossadixterm(byte, k, volte, lunghezza);
        if (byte[k] == '\b') {
            volte = 1;
            lunghezza = 1;
        }
        if (mossa != 0) {
            ASSERT_FALSE(s.sospeso && std::strchr("DJK", mossa) != nullptr)
                << "a move left or an erase with a wrap pending, at byte " << k;
            if (mossa == 'A') {
                s.r = std::max(0, s.r - volte);
            } else if (mossa == 'B') {
                s.r = std::min(s.righe - 1, s.r + volte);
            } else if (mossa == 'C') {
                s.c = std::min(s.colonne - 1, s.c + volte);
            } else if (mossa == 'D') {
                s.c = std::max(0, s.c - volte);
            } else if (mossa == '@' || mossa == 'P') {
                ASSERT_FALSE(s.continua[static_cast<size_t>(s.r)])
                    << "insert or delete character on a row the terminal wrapped, at "
                       "byte "
                    << k;
                auto &riga = s.celle[static_cast<size_t>(s.r)];
                const size_t c = static_cast<size_t>(s.c);
                const size_t n = static_cast<size_t>(std::min(volte, s.colonne - s.c));
                const size_t colonne = static_cast<size_t>(s.colonne);
                // A wide character cut in two by the move is cleared whole.
                if (riga[c].empty())
                    svuota(s, s.r, s.c);
                if (mossa == '@') {
                    riga.insert(riga.begin() + static_cast<std::ptrdiff_t>(c), n, " ");
                    if (riga[colonne].empty())
                        riga[colonne - 1] = " ";
                    riga.resize(colonne);
                } else {
                    if (c + n < colonne && riga[c + n].empty())
                        riga[c + n] = " ";
                    riga.erase(riga.begin() + static_cast<std::ptrdiff_t>(c),
                               riga.begin() + static_cast<std::ptrdiff_t>(c + n));
                    riga.resize(colonne, " ");
                }
            } else {
                ASSERT_FALSE(mossa == 'K' && s.continua[static_cast<size_t>(s.r)])
                    << "ESC [ K on a row the terminal wrapped, at byte " << k;
                // tmux takes the wrap off the row above too.
                if (s.c == 0 && s.r > 0)
                    s.continua[static_cast<size_t>(s.r - 1)] = false;
                for (int r = s.r; r < (mossa == 'J' ? s.righe : s.r + 1); r++) {
                    for (int c = r == s.r ? s.c : 0; c < s.colonne; c++)
                        svuota(s, r, c);
                    if (mossa == 'J')
                        s.continua[static_cast<size_t>(r)] = false;
                }
            }
            s.sospeso = s.sopra = false;
            k += lunghezza;
            continue;
        }
        wchar_t w = 0;
        const size_t n = std::mbrtowc(&w, &byte[k], byte.size() - k, &stato);
        ASSERT_TRUE(n != static_cast<size_t>(-1) && n != static_cast<size_t>(-2))
            << "not UTF-8 at byte " << k;
        const std::string carattere = byte.substr(k, n);
        k += n;
        if (w == L'\r') {
            s.c = 0;
            s.sospeso = s.sopra = false;
        } else if (w == L'\n') {
            arigasotto(s);
            s.sospeso = s.sopra = false;
        } else if (w == L'\a') {
        } else if (wcwidth(w) == 0) {
            const int c = s.sospeso || s.sopra ? s.colonne - 1 : s.c - 1;
            ASSERT_GE(c, 0) << "a combining mark with nothing before it";
            s.celle[static_cast<size_t>(s.r)][static_cast<size_t>(c)] += carattere;
        } else {
            ASSERT_GT(wcwidth(w), 0) << "a control character drawn";
            const int larghezza = wcwidth(w);
            if (s.sospeso || (s.c + larghezza > s.colonne && s.margine != Margine::resta))
                avvolgi(s);
            else if (s.sopra || s.c + larghezza > s.colonne)
                s.c = s.colonne - larghezza; // over the last column
            s.sospeso = s.sopra = false;
            for (int c = s.c; c < s.c + larghezza; c++)
                svuota(s, s.r, c);
            auto &riga = s.celle[static_cast<size_t>(s.r)];
            riga[static_cast<size_t>(s.c)] = carattere;
            if (larghezza == 2)
                riga[static_cast<size_t>(s.c + 1)] = "";
            s.c += larghezza;
            if (s.c == s.colonne && s.margine == Margine::sospende) {
                s.c = s.colonne - 1;
                s.sospeso = true;
            } else if (s.c == s.colonne && s.margine == Margine::avvolge) {
                avvolgi(s);
            } else if (s.c == s.colonne) {
                s.c = s.colonne - 1;
                s.sopra = true;
            }
        }
    }
    uselocale(prima);
}

// A terminal that can only go up a row and erase below: the line is drawn
// whole at every key.
Mosse soloinsu(Margine margine)
{
    Mosse mosse = {};
    mosse.su = sequenza("\x1b[A");
    mosse.sotto = sequenza("\x1b[J");
    mosse.margine = margine;
    return mosse;
}

// xterm's moves: only what changed is drawn.
Mosse dixterm(Margine margine)
{
    Mosse mosse = soloinsu(margine);
    mosse.sinistra = sequenza("\b");
    mosse.destra = sequenza("\x1b[C");
    mosse.finoriga = sequenza("\x1b[K");
    mosse.susu = {sequenza("\x1b["), sequenza("A")};
    mosse.asinistra = {sequenza("\x1b["), sequenza("D")};
    mosse.adestra = {sequenza("\x1b["), sequenza("C")};
    mosse.inseriscine = {sequenza("\x1b["), sequenza("@")};
    mosse.elimina = sequenza("\x1b[P");
    mosse.eliminane = {sequenza("\x1b["), sequenza("P")};
    return mosse;
}

std::string riga(const Schermo &s, int r)
{
    std::string testo;
    for (const std::string &cella : s.celle[static_cast<size_t>(r)])
        testo += cella;
    return testo.substr(0, testo.find_last_not_of(' ') + 1);
}

Carattere lettera(const std::string &byte)
{
    const locale_t prima = uselocale(utf8());
    wchar_t w = 0;
    std::mbstate_t stato = {};
    std::mbrtowc(&w, byte.data(), byte.size(), &stato);
    Carattere c = {};
    std::memcpy(c.byte, byte.data(), byte.size());
    c.lunghezza = static_cast<unsigned char>(byte.size());
    c.larghezza = static_cast<signed char>(wcwidth(w));
    uselocale(prima);
    return c;
}

// Where each character goes on the screen when the prompt and the line wrap
// at `colonne`: the rows as text, and the cursor's row and column.
struct Atteso {
    std::vector<std::string> righe;
    int rigacursore, colonnacursore;
};

Atteso impagina(const std::vector<Carattere> &tutti, size_t cursore, int colonne)
{
    Atteso atteso{{""}, 0, 0};
    int colonna = 0;
    for (size_t k = 0; k <= tutti.size(); k++) {
        // A character that does not fit goes to the next row; so does the
        // cursor past the last one.
        const int larghezza = k < tutti.size() ? tutti[k].larghezza : 1;
        if (larghezza > 0 && colonna + larghezza > colonne) {
            atteso.righe.emplace_back();
            colonna = 0;
        }
        if (k == cursore) {
            atteso.rigacursore = static_cast<int>(atteso.righe.size()) - 1;
            atteso.colonnacursore = colonna;
        }
        if (k < tutti.size()) {
            atteso.righe.back().append(tutti[k].byte, tutti[k].lunghezza);
            colonna += larghezza;
        }
    }
    return atteso;
}

// The marks the terminal's own wraps left on the rows from `da` to `a`: a
// 1 where a row goes on in the next.
std::string avvolte(const Schermo &s, int da, int a)
{
    std::string segni;
    for (int r = da; r < a; r++)
        segni += s.continua[static_cast<size_t>(r)] ? '1' : '0';
    return segni;
}

// Where the terminal wraps, the prompt and the line are one line: every row
// that holds them goes on in the next but the last, which does too when
// the cursor waits on a row of its own after it. Elsewhere the program ends
// each row.
std::string unariga(const Atteso &atteso, Margine margine, bool finale)
{
    const int righe = static_cast<int>(atteso.righe.size());
    if (margine != Margine::sospende)
        return std::string(static_cast<size_t>(righe), '0');
    int ultima = righe - 1;
    while (ultima > 0 && atteso.righe[static_cast<size_t>(ultima)].empty())
        ultima--;
    std::string segni;
    for (int r = 0; r < righe; r++)
        segni += r < ultima || (r == ultima && !finale && atteso.rigacursore > ultima)
                     ? '1'
                     : '0';
    return segni;
}

struct Finestrella {
    const char *nome;
    int righe, colonne;
    std::string richiesta;
    // As xterm: a wrap pending in the last column; as ansi: a wrap at once;
    // or, without am, no wrap at all.
    Margine margine = Margine::sospende;
};

class Disegni : public testing::TestWithParam<Finestrella> {};

// Keys typed one after another, each line drawn from the last drawing, on
// the model terminal: what shows from the prompt's row is the prompt and
// the line, wrapped, with the cursor where it belongs, or, in a window too
// small for them, one row of them around the cursor; the rows above the
// prompt's are never touched, and nothing stays below.
TEST_P(Disegni, LaRigaSiVedeComeScrittaENullaFuoriDalPosto)
{
    const Finestrella &f = GetParam();
    const std::vector<std::string> lettere = {"a", "b", han, "c", "e", acuto, "d"};
    for (const Mosse &mosse : {soloinsu(f.margine), dixterm(f.margine)})
        for (int partenza : {0, f.righe - 1}) {
            Schermo s = nuovoschermo(f.righe, f.colonne, f.margine);
            for (int r = 0; r < partenza; r++)
                scrivi(s, std::string(1, static_cast<char>('A' + r)) + "\r\n");
            Riga rigaeditor;
            Disegnata disegnata;
            // Type 23 characters, go back to the middle and left twice, to the
            // start, type 3 more there, then go right to the end.
            for (int passo = 0; passo < 60; passo++) {
                if (passo >= 30) {
                    if (rigaeditor.cursore < rigaeditor.testo.size())
                        rigaeditor.cursore++;
                    while (rigaeditor.cursore < rigaeditor.testo.size() &&
                           rigaeditor.testo[rigaeditor.cursore].larghezza == 0)
                        rigaeditor.cursore++;
                } else if (passo == 23) {
                    rigaeditor.cursore = 10;
                } else if (passo == 26) {
                    rigaeditor.cursore = 0;
                } else if (passo < 23 || passo > 26) {
                    const Carattere c =
                        lettera(lettere[static_cast<size_t>(passo) % lettere.size()]);
                    rigaeditor.testo.insert(
                        rigaeditor.testo.begin() +
                            static_cast<std::ptrdiff_t>(rigaeditor.cursore),
                        c);
                    rigaeditor.cursore++;
                } else {
                    rigaeditor.cursore--;
                    while (rigaeditor.cursore > 0 &&
                           rigaeditor.testo[rigaeditor.cursore].larghezza == 0)
                        rigaeditor.cursore--;
                }
                scrivi(s, disegna(f.richiesta, rigaeditor, {f.righe, f.colonne}, mosse,
                                  disegnata, false));
                const std::string dove =
                    "in a " + std::to_string(f.righe) + "x" + std::to_string(f.colonne) +
                    " window from row " + std::to_string(partenza) + ", step " +
                    std::to_string(passo) +
                    (mosse.sinistra.lunghezza > 0 ? ", drawing what changed" : "");
                const int inizio = partenza - s.scorrimenti;
                ASSERT_GE(inizio, 0) << "the prompt's row went past the top " << dove;
                for (int r = 0; r < inizio; r++)
                    ASSERT_EQ(riga(s, r),
                              std::string(1, static_cast<char>('A' + r + s.scorrimenti)))
                        << "a row above the prompt's was touched " << dove;
                std::vector<Carattere> tutti;
                for (char c : f.richiesta)
                    tutti.push_back(lettera(std::string(1, c)));
                tutti.insert(tutti.end(), rigaeditor.testo.begin(),
                             rigaeditor.testo.end());
                const size_t cursore = f.richiesta.size() + rigaeditor.cursore;
                // A terminal that wraps at once gets rows a column short.
                const int larghezza =
                    f.margine == Margine::avvolge ? f.colonne - 1 : f.colonne;
                const Atteso atteso = impagina(tutti, cursore, larghezza);
                int fine = inizio + 1;
                const int righe = static_cast<int>(atteso.righe.size());
                if (larghezza >= 2 && righe <= f.righe) {
                    // A line that ends at the margin, wrapped by the terminal, has
                    // no row after it until the cursor goes there.
                    const bool almargine = righe > 1 && atteso.righe.back().empty();
                    const int mostrate =
                        righe - (f.margine == Margine::sospende && almargine &&
                                 atteso.rigacursore < righe - 1);
                    for (int k = 0; k < mostrate; k++) {
                        std::string voluta = atteso.righe[static_cast<size_t>(k)];
                        voluta = voluta.substr(0, voluta.find_last_not_of(' ') + 1);
                        ASSERT_EQ(riga(s, inizio + k), voluta)
                            << "row " << k << " " << dove;
                    }
                    EXPECT_EQ(s.r, inizio + atteso.rigacursore) << dove;
                    EXPECT_EQ(s.c, atteso.colonnacursore) << dove;
                    fine = inizio + mostrate;
                    EXPECT_EQ(avvolte(s, inizio, fine),
                              unariga(atteso, f.margine, false)
                                  .substr(0, static_cast<size_t>(mostrate)))
                        << "the rows the terminal wrapped itself " << dove;
                } else {
                    // One row, never its last column, the cursor in view.
                    EXPECT_EQ(s.r, inizio) << dove;
                    EXPECT_LT(s.c, std::max(f.colonne - 1, 1)) << dove;
                    EXPECT_EQ(s.celle[static_cast<size_t>(inizio)].back(), " ") << dove;
                    std::string tutto;
                    for (const Carattere &c : tutti)
                        tutto.append(c.byte, c.lunghezza);
                    EXPECT_NE(tutto.find(riga(s, inizio)), std::string::npos)
                        << "\"" << riga(s, inizio) << "\" is not a part of the line "
                        << dove;
                    if (f.colonne >= 3) {
                        EXPECT_NE(riga(s, inizio), "") << "nothing shows " << dove;
                    }
                    if (cursore < tutti.size() && f.colonne >= 4) {
                        const Carattere &sotto = tutti[cursore];
                        const std::string &cella = s.celle[static_cast<size_t>(inizio)]
                                                          [static_cast<size_t>(s.c)];
                        EXPECT_EQ(cella.substr(0, sotto.lunghezza),
                                  std::string(sotto.byte, sotto.lunghezza))
                            << "the character under the cursor is not shown " << dove;
                    }
                }
                ASSERT_FALSE(s.sospeso) << "the cursor waits on a wrap " << dove;
                for (int r = fine; r < f.righe; r++)
                    EXPECT_EQ(riga(s, r), "") << "row " << r << " left behind " << dove;
            }
            // Enter: the line stays as typed, the cursor at the start of the next.
            const int primafinale = s.scorrimenti;
            scrivi(s, disegna(f.richiesta, rigaeditor, {f.righe, f.colonne}, mosse,
                              disegnata, true));
            EXPECT_EQ(s.c, 0);
            EXPECT_FALSE(s.sospeso);
            EXPECT_TRUE(s.r > partenza - primafinale || s.scorrimenti > primafinale);
            EXPECT_EQ(disegnata.rigacursore, 0);
            // And it stays one line, where the terminal wraps it.
            std::vector<Carattere> tutti;
            for (char c : f.richiesta)
                tutti.push_back(lettera(std::string(1, c)));
            tutti.insert(tutti.end(), rigaeditor.testo.begin(), rigaeditor.testo.end());
            const int larghezza =
                f.margine == Margine::avvolge ? f.colonne - 1 : f.colonne;
            const Atteso atteso = impagina(tutti, tutti.size(), larghezza);
            const int righe = static_cast<int>(atteso.righe.size());
            const int inizio = partenza - s.scorrimenti;
            if (larghezza >= 2 && righe <= f.righe && inizio >= 0) {
                EXPECT_EQ(avvolte(s, inizio, inizio + righe),
                          unariga(atteso, f.margine, true))
                    << "the rows the terminal wrapped itself, after Enter, in a "
                    << f.righe << "x" << f.colonne << " window from row " << partenza;
            }
        }
}

const Finestrella finestrelle[] = {
    {"ottanta_per_ventiquattro", 24, 80, "        Inserisci una parola : "},
    {"dieci_colonne", 24, 10, "P> "},
    {"nove_colonne", 24, 9, "P> "},
    {"richiesta_piu_larga", 24, 7, "Inserisci : "},
    {"senza_richiesta", 24, 5, ""},
    {"venti_per_tre", 3, 20, "        Inserisci una parola : "},
    {"venti_per_cinque", 5, 20, "        Inserisci una parola : "},
    {"tre_per_otto", 3, 8, "P> "},
    {"una_riga", 1, 30, "P> "},
    {"due_colonne", 6, 2, "P> "},
    {"una_per_una", 1, 1, "P> "},
    {"una_colonna", 10, 1, ""},
    {"richiesta_larga_quanto_la_riga", 24, 3, "P> "},
    {"trentuno_colonne", 24, 31, "        Inserisci una parola : "},
    {"ansi_quaranta", 24, 40, "        Inserisci una parola : ", Margine::avvolge},
    {"ansi_trentuno_colonne", 24, 31,
     "        Inserisci una parola : ", Margine::avvolge},
    {"ansi_dieci_colonne", 24, 10, "P> ", Margine::avvolge},
    {"ansi_richiesta_larga_quanto_la_riga", 24, 3, "P> ", Margine::avvolge},
    {"ansi_venti_per_tre", 3, 20, "        Inserisci una parola : ", Margine::avvolge},
    {"senza_am_quaranta", 24, 40, "        Inserisci una parola : ", Margine::resta},
    {"senza_am_dieci_colonne", 24, 10, "P> ", Margine::resta},
    {"senza_am_venti_per_tre", 3, 20, "        Inserisci una parola : ", Margine::resta},
};

INSTANTIATE_TEST_SUITE_P(Finestre, Disegni, testing::ValuesIn(finestrelle),
                         testing::PrintToStringParamName());

// The bytes themselves, where the exact form matters: rows the terminal
// wraps, rows ended by the program, a line ending at the margin, the bell, a
// terminal that wraps as soon as the last column is written.
struct Byte {
    const char *nome;
    std::string richiesta, testo;
    size_t cursore;
    int colonne;
    Disegnata prima;
    bool finale;
    Margine margine;
    std::string attesi;
};

// Whatever was drawn before, the cursor `riga` rows below the prompt's.
Disegnata dallariga(int riga)
{
    Disegnata disegnata;
    disegnata.rigacursore = riga;
    return disegnata;
}

class Scritti : public testing::TestWithParam<Byte> {};

TEST_P(Scritti, ByteAttesi)
{
    const Byte &caso = GetParam();
    Riga r;
    for (size_t k = 0; k < caso.testo.size(); k++)
        r.testo.push_back(lettera(caso.testo.substr(k, 1)));
    r.cursore = caso.cursore;
    Mosse m = {};
    m.su = sequenza("<su>");
    m.sotto = sequenza("<J>");
    m.margine = caso.margine;
    Disegnata d = caso.prima;
    EXPECT_EQ(disegna(caso.richiesta, r, {24, caso.colonne}, m, d, caso.finale),
              caso.attesi);
}

const Margine sospende = Margine::sospende, resta = Margine::resta;

const Byte scritti[] = {
    {"in_una_riga", "P> ", "abc", 3, 80, {}, false, sospende, "\r<J>P> abc"},
    {"cursore_in_mezzo", "P> ", "abc", 1, 80, {}, false, sospende, "\r<J>P> abc\rP> a"},
    {"dalla_riga_del_cursore", "P> ", "abc", 3, 80, dallariga(2), false, sospende,
     "\r<su><su><J>P> abc"},
    {"il_terminale_va_a_capo_da_se",
     "P> ",
     "abcdefghij",
     10,
     5,
     {},
     false,
     sospende,
     "\r<J>P> abcdefghij"},
    {"al_margine_uno_spazio_e_si_torna",
     "P> ",
     "abcdefg",
     7,
     10,
     {},
     false,
     sospende,
     "\r<J>P> abcdefg <J>\r"},
    {"al_margine_col_cursore_indietro",
     "P> ",
     "abcdefg",
     3,
     10,
     {},
     false,
     sospende,
     "\r<J>P> abcdefg\rP> abc"},
    {"cursore_su_una_riga_prima",
     "P> ",
     "abcdefghij",
     1,
     5,
     {},
     false,
     sospende,
     "\r<J>P> abcdefghij<su><su>\rP> a"},
    {"finale_aggiunge_la_fine_riga",
     "P> ",
     "abc",
     1,
     80,
     {},
     true,
     sospende,
     "\r<J>P> abc\r\n"},
    {"finale_al_margine_una_sola_fine_riga",
     "P> ",
     "ab",
     2,
     5,
     {},
     true,
     sospende,
     "\r<J>P> ab\r\n"},
    {"senza_am_righe_finite_dal_programma",
     "P> ",
     "abcdefghij",
     10,
     5,
     {},
     false,
     resta,
     "\r<J>P> ab\r\ncdefg\r\nhij"},
    {"senza_am_al_margine_il_cursore_va_a_capo",
     "P> ",
     "abcdefg",
     7,
     10,
     {},
     false,
     resta,
     "\r<J>P> abcdefg\r\n"},
    {"senza_am_cursore_su_una_riga_prima",
     "P> ",
     "abcdefghij",
     1,
     5,
     {},
     false,
     resta,
     "\r<J>P> ab\r\ncdefg\r\nhij<su><su>\rP> a"},
    {"senza_am_finale_al_margine_non_la_raddoppia",
     "P> ",
     "ab",
     2,
     5,
     {},
     true,
     resta,
     "\r<J>P> ab\r\n"},
    {"terminale_che_va_a_capo_subito_senza_l_ultima_colonna",
     "P> ",
     "abcdefg",
     7,
     5,
     {},
     false,
     Margine::avvolge,
     "\r<J>P> a\r\nbcde\r\nfg"},
};

INSTANTIATE_TEST_SUITE_P(Disegno, Scritti, testing::ValuesIn(scritti),
                         testing::PrintToStringParamName());

// What the screen shows from the row `inizio` down: each row's cells and
// whether the terminal wrapped it, and the cursor, from that row.
struct Veduta {
    std::vector<std::vector<std::string>> celle;
    std::vector<bool> continua;
    int r, c;
};

Veduta veduta(const Schermo &s, int inizio)
{
    Veduta v{{}, {}, s.r - inizio, s.c};
    for (int r = std::max(inizio, 0); r < s.righe; r++) {
        v.celle.push_back(s.celle[static_cast<size_t>(r)]);
        v.continua.push_back(s.continua[static_cast<size_t>(r)]);
    }
    // Rows blank to the bottom show nothing either way.
    const std::vector<std::string> vuota(static_cast<size_t>(s.colonne), " ");
    while (!v.celle.empty() && static_cast<int>(v.celle.size()) > v.r + 1 &&
           v.celle.back() == vuota && !v.continua.back()) {
        v.celle.pop_back();
        v.continua.pop_back();
    }
    return v;
}

std::string mostrata(const Veduta &v)
{
    std::string testo;
    for (size_t r = 0; r < v.celle.size(); r++) {
        testo += "|";
        for (const std::string &cella : v.celle[r])
            testo += cella.empty() ? "<" : cella;
        testo += v.continua[r] ? "|+\n" : "|\n";
    }
    return testo + "cursor at row " + std::to_string(v.r) + ", column " +
           std::to_string(v.c);
}

// A prompt and a line on a terminal, drawn as the editor goes: the same
// screen kept from key to key, as the terminal keeps it.
struct Prova {
    const char *nome;
    int righe, colonne;
    std::string richiesta;
};

class Differenze : public testing::TestWithParam<Prova> {
protected:
    Schermo s = nuovoschermo(1, 1, Margine::resta);
    Disegnata disegnata;
    Riga rigaeditor;
    Cronologia cronologia;
    Mosse mosse = {};
    int partenza = 0;
    std::string storia; // the keys so far, for a failure

    void avvia(Margine margine, int riga, const std::vector<std::string> &ricordi)
    {
        const Prova &p = GetParam();
        s = nuovoschermo(p.righe, p.colonne, margine);
        mosse = dixterm(margine);
        partenza = riga;
        for (int r = 0; r < riga; r++)
            scrivi(s, std::string(1, static_cast<char>('A' + r)) + "\r\n");
        disegnata = Disegnata{};
        rigaeditor = Riga{};
        cronologia.clear();
        for (const std::string &ricordo : ricordi) {
            decodifica({ricordo}, utf8, [&](const Tasto &t) {
                premi(rigaeditor, cronologia, t, sttypredefiniti);
            });
            ricorda(rigaeditor, cronologia);
        }
        storia.clear();
        confronta(false);
    }

    // The line drawn from the last drawing on the screen kept, and whole on
    // a cleared one: the two must show the same, cell for cell, with the
    // cursor in the same place; and the rows above the prompt's stay.
    void confronta(bool finale)
    {
        const Prova &p = GetParam();
        Schermo intero = nuovoschermo(p.righe, p.colonne, s.margine);
        for (int r = 0; r < partenza; r++)
            scrivi(intero, std::string(1, static_cast<char>('A' + r)) + "\r\n");
        Disegnata dazero;
        dazero.inizio = disegnata.inizio; // a row scrolled sideways keeps its place
        scrivi(intero, disegna(p.richiesta, rigaeditor, {p.righe, p.colonne}, mosse,
                               dazero, finale));
        const std::string scritto = disegna(p.richiesta, rigaeditor, {p.righe, p.colonne},
                                            mosse, disegnata, finale);
        scrivi(s, scritto);
        if (finale) {
            // The line may scroll off the top: the rows up from the cursor's.
            ASSERT_EQ(s.c, 0) << "after:\n" << storia;
            ASSERT_EQ(intero.c, 0);
            for (int su = 0; su <= std::min(s.r, intero.r); su++)
                ASSERT_TRUE(s.celle[static_cast<size_t>(s.r - su)] ==
                                intero.celle[static_cast<size_t>(intero.r - su)] &&
                            s.continua[static_cast<size_t>(s.r - su)] ==
                                intero.continua[static_cast<size_t>(intero.r - su)])
                    << su << " rows above the cursor, after Enter, written "
                    << leggibili(scritto) << ", after:\n"
                    << storia;
            return;
        }
        const int inizio = partenza - s.scorrimenti;
        ASSERT_GE(inizio, 0) << "the prompt's row went past the top";
        for (int r = 0; r < inizio; r++)
            ASSERT_EQ(riga(s, r),
                      std::string(1, static_cast<char>('A' + r + s.scorrimenti)))
                << "a row above the prompt's was touched, after:\n"
                << storia;
        ASSERT_FALSE(s.sospeso) << "the cursor waits on a wrap, after:\n" << storia;
        const Veduta voluta = veduta(intero, partenza - intero.scorrimenti);
        const Veduta vista = veduta(s, inizio);
        ASSERT_TRUE(vista.celle == voluta.celle && vista.continua == voluta.continua &&
                    vista.r == voluta.r && vista.c == voluta.c)
            << "drawn whole:\n"
            << mostrata(voluta) << "\nwhat changed, drawn on the screen as it was:\n"
            << mostrata(vista) << "\nwritten: " << leggibili(scritto) << "\nafter:\n"
            << storia;
    }

    static std::string leggibili(const std::string &byte)
    {
        std::string testo;
        for (unsigned char c : byte)
            testo += c < 0x20 ? "^" + std::string(1, static_cast<char>(c + 0x40))
                              : std::string(1, static_cast<char>(c));
        return testo;
    }

    // The keys of `pezzo` at the editor, each drawn both ways.
    void digita(const std::string &pezzo)
    {
        decodifica({pezzo}, utf8, [&](const Tasto &t) {
            if (testing::Test::HasFatalFailure())
                return;
            premi(rigaeditor, cronologia, t, sttypredefiniti);
            confronta(false);
            rigaeditor.campanello = false;
        });
        storia += leggibili(pezzo) + "\n";
        if (rigaeditor.incollando && !testing::Test::HasFatalFailure()) {
            chiudiincollato(rigaeditor); // its end mark lost
            confronta(false);
        }
    }
};

const Margine margini[] = {Margine::sospende, Margine::avvolge, Margine::resta};

// The keys people type, each row from an empty line at both ends of the
// window, on each kind of margin.
struct Battute {
    const char *nome;
    std::vector<std::string> pezzi;
};

const std::string casa = "\x1b[H", fine = "\x1b[F", alt = "\x1b";
const std::string incolla(const std::string &testo)
{
    return "\x1b[200~" + testo + "\x1b[201~";
}

const Battute battute[] = {
    {"lettere_alla_fine", {"nel mezzo del cammin"}},
    {"sinistra_cinque_volte",
     {"nel mezzo del cammin" + sinistra + sinistra + sinistra + sinistra + sinistra}},
    {"una_lettera_in_mezzo", {"nel mezzo del cammin" + sinistra + sinistra + "X"}},
    {"backspace_in_mezzo", {"nel mezzo del cammin" + sinistra + sinistra + "\x7f"}},
    {"inizio_e_fine", {"nel mezzo del cammin" + casa + fine + casa + destra + fine}},
    {"backspace_e_ctrl_w_alla_fine", {"nel mezzo del cammin\x7f\x17\x17"}},
    {"quaranta_lettere_oltre_il_margine",
     {"nel mezzo del cammin", "di nostra vita mi ritrovai per una selva"}},
    {"ctrl_k_ctrl_u_ctrl_y",
     {"nel mezzo del cammin" + casa + destra + destra + "\x0b", "\x15\x19\x19"}},
    {"alt_d_e_alt_backspace", {"uno due tre" + casa + alt + "d" + fine + alt + "\x7f"}},
    {"cronologia", {su, su, giu, su + su + su, "\x12", "\x12"}},
    {"incollato", {"ab", incolla("prima riga\nseconda riga\tterza " + han + acuto), "!"}},
    {"esc_svuota", {"ciao mondo", "\x1b", "bello"}},
    {"accento_al_margine",
     {"abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz", "e" + acuto,
      "e" + acuto + "e" + acuto + sinistra + "\x7f" + fine + "\x7f\x7f"}},
    {"larghi_al_margine",
     {"abcdefghijklmnopqrstuvwxyz0123456", han + han + han + han + han + han,
      casa + "X" + fine + "\x7f\x7f" + casa + "\x04\x04"}},
    // From a line that ends at the margin, the cursor on the row after it,
    // to a shorter one from the history.
    {"cronologia_da_una_riga_al_margine", {"aXbcdef", su}},
    {"riga_piu_alta_e_poi_piu_bassa",
     {std::string(150, 'x'), sinistra + sinistra + "\x15", "\x19", "\x1b"}},
};

const std::vector<std::string> ricordi = {"uno", "una riga piu' lunga della finestra",
                                          han + han + " e" + acuto, "due", "abcdef"};

TEST_P(Differenze, OgniTastoMostraQuelloCheMostraIlDisegnoIntero)
{
    for (const Margine margine : margini)
        for (int riga : {0, GetParam().righe - 1})
            for (const Battute &b : battute) {
                avvia(margine, riga, ricordi);
                storia = std::string(b.nome) + ", margin " +
                         std::to_string(static_cast<int>(margine)) + ", from row " +
                         std::to_string(riga) + ":\n";
                for (const std::string &pezzo : b.pezzi)
                    ASSERT_NO_FATAL_FAILURE(digita(pezzo));
                ASSERT_NO_FATAL_FAILURE(confronta(true));
            }
}

// Random keys, from seeds: every kind of character and edit, history and
// pastes, at random places of lines of every length.
TEST_P(Differenze, ATastiACasoMostraQuelloCheMostraIlDisegnoIntero)
{
    static const std::vector<std::string> tasti = {
        "a",          "b",         "z",
        " ",          "0",         "\xc3\xa8",
        han,          acuto,       "\xf0\x9f\x98\x80",
        sinistra,     destra,      casa,
        fine,         "\x1b[1;5D", "\x1b[1;5C",
        alt + "b",    alt + "f",   "\x7f",
        "\x1b[3~",    "\x17",      "\x0b",
        "\x15",       "\x19",      alt + "d",
        alt + "\x7f", su,          giu,
        "\x12",       "\x01",      "\x05"};
    std::mt19937 caso(
        static_cast<unsigned>(GetParam().righe * 1000 + GetParam().colonne));
    for (int volta = 0; volta < 60; volta++) {
        const Margine margine = margini[volta % 3];
        const int riga = volta % 2 == 0 ? 0 : GetParam().righe - 1;
        // Lines of the history of every length, some ending at the margin.
        std::vector<std::string> casuali = ricordi;
        for (int k = std::uniform_int_distribution<int>(1, 4)(caso); k > 0; k--) {
            casuali.emplace_back();
            for (int n = std::uniform_int_distribution<int>(1, 60)(caso); n > 0; n--)
                casuali.back() +=
                    tasti[std::uniform_int_distribution<size_t>(0, 8)(caso)];
        }
        avvia(margine, riga, casuali);
        storia = "seed case " + std::to_string(volta) + ", margin " +
                 std::to_string(static_cast<int>(margine)) + ", from row " +
                 std::to_string(riga) + ":\n";
        for (int passo = 0; passo < 80; passo++) {
            const int quale = std::uniform_int_distribution<int>(0, 99)(caso);
            std::string pezzo;
            if (quale < 4) {
                pezzo = "\x1b"; // Esc alone
            } else if (quale < 8) {
                std::string testo;
                for (int k = std::uniform_int_distribution<int>(0, 30)(caso); k > 0; k--)
                    testo += tasti[std::uniform_int_distribution<size_t>(0, 8)(caso)];
                pezzo = incolla(testo + "\n" + testo);
            } else if (quale < 15) {
                for (int k = std::uniform_int_distribution<int>(1, 25)(caso); k > 0; k--)
                    pezzo += tasti[std::uniform_int_distribution<size_t>(0, 8)(caso)];
            } else {
                pezzo = tasti[std::uniform_int_distribution<size_t>(0, tasti.size() -
                                                                           1)(caso)];
            }
            ASSERT_NO_FATAL_FAILURE(digita(pezzo));
        }
        ASSERT_NO_FATAL_FAILURE(confronta(true));
    }
}

const Prova prove[] = {
    {"ottanta_per_ventiquattro", 24, 80, "        Inserisci una scelta e premi invio : "},
    {"parola_a_quaranta_colonne", 24, 40, "        Inserisci una parola : "},
    {"parola_a_trentuno_colonne", 24, 31, "        Inserisci una parola : "},
    {"piu_stretta_della_richiesta", 24, 20, "        Inserisci una parola : "},
    {"dieci_colonne", 24, 10, "P> "},
    {"sette_colonne", 12, 7, "P> "},
    {"quattro_righe", 4, 30, "        Inserisci una parola : "},
    {"due_colonne", 6, 2, "P> "},
    {"una_riga", 1, 30, "P> "},
    // An empty line at the menu is read again with no prompt of its own.
    {"senza_richiesta", 24, 5, ""},
    {"senza_richiesta_a_ottanta", 24, 80, ""},
};

INSTANTIATE_TEST_SUITE_P(Finestre, Differenze, testing::ValuesIn(prove),
                         testing::PrintToStringParamName());

// What a key writes once the line is on screen: where the exact bytes
// matter, as few as the change needs. The line before is typed and drawn,
// then the key.
struct Scarto {
    const char *nome;
    std::string prima, tasto;
    int colonne;
    std::string attesi;
    Margine margine = Margine::sospende;
};

std::string volte(const std::string &tasto, int quante)
{
    std::string tasti;
    for (; quante > 0; quante--)
        tasti += tasto;
    return tasti;
}

class Scarti : public testing::TestWithParam<Scarto> {};

TEST_P(Scarti, SoloQuelloCheCambia)
{
    const Scarto &caso = GetParam();
    const Mosse mosse = dixterm(caso.margine);
    Riga r;
    Cronologia cronologia;
    Disegnata d;
    const Caratteri &caratteri = sttypredefiniti;
    decodifica({caso.prima}, utf8,
               [&](const Tasto &t) { premi(r, cronologia, t, caratteri); });
    disegna("P> ", r, {24, caso.colonne}, mosse, d, false);
    bool invio = false;
    decodifica({caso.tasto}, utf8, [&](const Tasto &t) {
        invio = premi(r, cronologia, t, caratteri) == Effetto::accettata;
    });
    EXPECT_EQ(disegna("P> ", r, {24, caso.colonne}, mosse, d, invio), caso.attesi);
}

const Scarto scarti[] = {
    {"una_lettera_alla_fine_e_quella_lettera", "abc", "d", 80, "d"},
    {"una_lettera_di_due_byte", "abc", "\xc3\xa8", 80, "\xc3\xa8"},
    {"un_carattere_largo", "abc", han, 80, han},
    {"sinistra", "abc", sinistra, 80, "\b"},
    {"destra", "abc" + sinistra + sinistra, destra, 80, "\x1b[C"},
    {"inizio_col_numero", "abcdefgh", "\x1b[H", 80, "\x1b[8D"},
    {"inizio_vicino", "abc", "\x1b[H", 80, "\b\b\b"},
    {"fine", "abcdefgh\x1b[H", "\x1b[F", 80, "\x1b[8C"},
    // In the middle of a row, the terminal moves the rest along it.
    {"una_lettera_in_mezzo", "abcde" + sinistra + sinistra, "X", 80, "\x1b[1@X"},
    {"backspace_in_mezzo", "abcde" + sinistra + sinistra, "\x7f", 80, "\b\x1b[P"},
    {"ctrl_w_in_mezzo", "uno due tre" + volte(sinistra, 4), "\x17", 80, "\b\b\b\x1b[3P"},
    {"una_lettera_vicino_alla_fine", "abcde" + sinistra, "X", 80, "Xe\b"},
    // Not on a row that wraps: the rest is written again.
    {"una_lettera_in_mezzo_a_una_riga_che_va_a_capo", "abcdefghij" + volte(sinistra, 8),
     "X", 10, "Xcdefghij\x1b[A\x1b[2C"},
    {"backspace_alla_fine", "abc", "\x7f", 80, "\b\x1b[K"},
    {"ctrl_w_alla_fine", "uno due", "\x17", 80, "\b\b\b\x1b[K"},
    {"esc_svuota", "uno due", "\x1b", 80, "\x1b[7D\x1b[K"},
    {"un_tasto_senza_effetto_non_scrive", "abc", "\t", 80, ""},
    {"invio_alla_fine", "abc", "\r", 80, "\r\n"},
    {"invio_in_mezzo", "abc" + sinistra, "\r", 80, "\r\n"},
    // At the margin the terminal waits: a space takes the cursor on, and
    // the next letter is that letter alone.
    {"la_lettera_che_arriva_al_margine", "abcdef", "g", 10, "g \x1b[J\r"},
    {"la_lettera_dopo_il_margine", "abcdefg", "h", 10, "h"},
    // Back over it the row must no longer wrap: only an erase takes the
    // wrap off, and the letter is written again after it.
    {"sinistra_dopo_il_margine", "abcdefg", sinistra, 10,
     "\x1b[A\x1b[9C\x1b[Jg\r\x1b[9C"},
    {"senza_am_la_riga_finisce_col_programma", "abcdef", "g", 10, "g\r\n",
     Margine::resta},
};

INSTANTIATE_TEST_SUITE_P(Disegno, Scarti, testing::ValuesIn(scarti),
                         testing::PrintToStringParamName());

} // namespace
