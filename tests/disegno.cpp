// The drawing without a terminal: a line into the bytes that draw it, on a
// model of a terminal written here.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "disegno.h"
#include "nomi.h"
#include "tastiera.h"

namespace {

// A terminal as the drawing must take it, written here apart from the
// drawing: a grid of cells and a cursor, a character in the last column
// leaving a wrap pending (xterm's xenl), wrapping at once (ansi's am alone)
// or staying there (no am), a wide character that does not fit going to the
// next row, CR, LF scrolling at the bottom, BEL, and the two moves of the
// description: ESC [ A and ESC [ J. A row the terminal wrapped itself is
// marked as going on in the next, as terminals mark it for selection and
// copy; ESC [ J takes the mark off the rows it clears.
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

void scrivi(Schermo &s, const std::string &byte)
{
    const locale_t prima = uselocale(utf8());
    std::mbstate_t stato = {};
    for (size_t k = 0; k < byte.size();) {
        if (byte.compare(k, 3, "\x1b[A") == 0) {
            s.r = std::max(0, s.r - 1);
            s.sospeso = s.sopra = false;
            k += 3;
            continue;
        }
        if (byte.compare(k, 3, "\x1b[J") == 0) {
            for (int r = s.r; r < s.righe; r++) {
                for (int c = r == s.r ? s.c : 0; c < s.colonne; c++)
                    s.celle[static_cast<size_t>(r)][static_cast<size_t>(c)] = " ";
                s.continua[static_cast<size_t>(r)] = false;
            }
            k += 3;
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
    const Mosse mosse = {{"\x1b[A", 3}, {"\x1b[J", 3}, f.margine};
    const std::vector<std::string> lettere = {"a", "b", han, "c", "e", acuto, "d"};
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
            const std::string dove = "in a " + std::to_string(f.righe) + "x" +
                                     std::to_string(f.colonne) + " window from row " +
                                     std::to_string(partenza) + ", step " +
                                     std::to_string(passo);
            const int inizio = partenza - s.scorrimenti;
            ASSERT_GE(inizio, 0) << "the prompt's row went past the top " << dove;
            for (int r = 0; r < inizio; r++)
                ASSERT_EQ(riga(s, r),
                          std::string(1, static_cast<char>('A' + r + s.scorrimenti)))
                    << "a row above the prompt's was touched " << dove;
            std::vector<Carattere> tutti;
            for (char c : f.richiesta)
                tutti.push_back(lettera(std::string(1, c)));
            tutti.insert(tutti.end(), rigaeditor.testo.begin(), rigaeditor.testo.end());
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
                    ASSERT_EQ(riga(s, inizio + k), voluta) << "row " << k << " " << dove;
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
                    << "\"" << riga(s, inizio) << "\" is not a part of the line " << dove;
                if (f.colonne >= 3) {
                    EXPECT_NE(riga(s, inizio), "") << "nothing shows " << dove;
                }
                if (cursore < tutti.size() && f.colonne >= 4) {
                    const Carattere &sotto = tutti[cursore];
                    const std::string &cella =
                        s.celle[static_cast<size_t>(inizio)][static_cast<size_t>(s.c)];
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
        scrivi(s, disegna(f.richiesta, rigaeditor, {f.righe, f.colonne}, mosse, disegnata,
                          true));
        EXPECT_EQ(s.c, 0);
        EXPECT_FALSE(s.sospeso);
        EXPECT_TRUE(s.r > partenza - primafinale || s.scorrimenti > primafinale);
        EXPECT_EQ(disegnata.rigacursore, 0);
        // And it stays one line, where the terminal wraps it.
        std::vector<Carattere> tutti;
        for (char c : f.richiesta)
            tutti.push_back(lettera(std::string(1, c)));
        tutti.insert(tutti.end(), rigaeditor.testo.begin(), rigaeditor.testo.end());
        const int larghezza = f.margine == Margine::avvolge ? f.colonne - 1 : f.colonne;
        const Atteso atteso = impagina(tutti, tutti.size(), larghezza);
        const int righe = static_cast<int>(atteso.righe.size());
        const int inizio = partenza - s.scorrimenti;
        if (larghezza >= 2 && righe <= f.righe && inizio >= 0) {
            EXPECT_EQ(avvolte(s, inizio, inizio + righe),
                      unariga(atteso, f.margine, true))
                << "the rows the terminal wrapped itself, after Enter, in a " << f.righe
                << "x" << f.colonne << " window from row " << partenza;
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

class Scritti : public testing::TestWithParam<Byte> {};

TEST_P(Scritti, ByteAttesi)
{
    const Byte &caso = GetParam();
    Riga r;
    for (size_t k = 0; k < caso.testo.size(); k++)
        r.testo.push_back(lettera(caso.testo.substr(k, 1)));
    r.cursore = caso.cursore;
    Mosse m = {{"<su>", 4}, {"<J>", 3}, caso.margine};
    Disegnata d = caso.prima;
    EXPECT_EQ(disegna(caso.richiesta, r, {24, caso.colonne}, m, d, caso.finale),
              caso.attesi);
}

const Margine sospende = Margine::sospende, resta = Margine::resta;

const Byte scritti[] = {
    {"in_una_riga", "P> ", "abc", 3, 80, {}, false, sospende, "\r<J>P> abc"},
    {"cursore_in_mezzo", "P> ", "abc", 1, 80, {}, false, sospende, "\r<J>P> abc\rP> a"},
    {"dalla_riga_del_cursore",
     "P> ",
     "abc",
     3,
     80,
     {2, 0},
     false,
     sospende,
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
     "\r<J>P> abcdefg \r<J>"},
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

} // namespace
