// The line editor without a terminal: keys into a line and its cursor, and
// its bindings as the README's table and the Italian guide list them.
#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editore.h"
#include "nomi.h"
#include "tastiera.h"

namespace {

// The line as text, the cursor shown as | where it stands.
std::string mostra(const Riga &riga)
{
    std::string testo;
    // The loop runs one step past the last character so that a cursor at the end is drawn too: two
    // characters with the cursor at 2 give "ab|". The cursor counts characters, which may be
    // several bytes long, so the bar never splits one.
    for (size_t k = 0; k <= riga.testo.size(); k++) {
        if (k == riga.cursore)
            testo += '|';
        if (k < riga.testo.size())
            testo.append(riga.testo[k].byte, riga.testo[k].lunghezza);
    }
    return testo;
}

const Caratteri &predefiniti = sttypredefiniti;

// What a run of `digita` leaves behind for the checks: the final line, the history, the effect of
// each key in order, and whether the bell rang at any of them.
struct Tastiera {
    Riga riga;
    Cronologia cronologia;
    std::vector<Effetto> effetti;
    bool campanello = false;
};

// The keys at the editor, from a line that is empty, with `ricordi` typed
// before, the oldest first.
Tastiera digita(const std::vector<std::string> &pezzi,
                const std::vector<std::string> &ricordi,
                const Caratteri &caratteri = predefiniti, locale_t (*locale)() = utf8,
                size_t massimo = rigamassima)
{
    Tastiera tastiera;
    for (const std::string &ricordo : ricordi) {
        // The memories go through the same `premi` as the keys under test, but their effects are
        // dropped, so `effetti` begins with the first key of `pezzi`.
        decodifica({ricordo}, locale, [&](const Tasto &t) {
            premi(tastiera.riga, tastiera.cronologia, t, caratteri);
        });
        ricorda(tastiera.riga, tastiera.cronologia);
    }
    // Set only once the memories are in, so that a small limit holds for the keys under test and
    // does not cut the history.
    tastiera.riga.massimo = massimo;
    for (const std::string &pezzo : pezzi) {
        decodifica({pezzo}, locale, [&](const Tasto &t) {
            tastiera.effetti.push_back(
                premi(tastiera.riga, tastiera.cronologia, t, caratteri));
            // The flag is gathered here and cleared in the line after each key, so a bell rung
            // early in a row still counts at its end.
            tastiera.campanello = tastiera.campanello || tastiera.riga.campanello;
            tastiera.riga.campanello = false;
        });
        // A paste whose end mark is lost ends at the wait.
        if (tastiera.riga.incollando && pezzo != pezzi.back())
            tastiera.effetti.push_back(chiudiincollato(tastiera.riga));
    }
    return tastiera;
}

struct Modifica {
    // GoogleTest makes this the test's name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    const char *nome;
    std::vector<std::string> tasti; // a wait after each piece
    std::string riga;               // and the cursor, as |
    std::vector<std::string> ricordi = {};
    bool campanello = false;
};

class Modificata : public testing::TestWithParam<Modifica> {};

TEST_P(Modificata, LaRigaEIlCursoreSonoQuelliAttesi)
{
    const Modifica &caso = GetParam();
    const Tastiera tastiera = digita(caso.tasti, caso.ricordi);
    EXPECT_EQ(mostra(tastiera.riga), caso.riga);
    EXPECT_EQ(tastiera.campanello, caso.campanello);
    // The line keeps its own count of bytes beside the text. Comparing the two after every row
    // catches an edit that changes the text correctly but leaves the count behind.
    EXPECT_EQ(tastiera.riga.byte, inbyte(tastiera.riga.testo).size());
}

// Some literals are split because a hex escape takes in every hex digit after it: "\x1b" joined to
// "b" would be read as one number. To trace a row, take `ctrl_u_poi_ctrl_y`: "abc" and a left give
// "ab|c", Ctrl-U cuts "ab", Ctrl-E goes to the end, and Ctrl-Y puts the cut back there, "cab|". In
// the second row the last right arrow meets the end of the line and must neither move nor ring.
const Modifica modifiche[] = {
    {"scrive", {"ciao"}, "ciao|"},
    {"sinistra_destra_inizio_fine",
     {"abcd" + sinistra + sinistra + "X\x1b[HY\x1b[FZ" + destra},
     "YabXcdZ|"},
    {"ctrl_a_e_b_f", {"abcd\x01\x06\x06\x02X"}, "aX|bcd"},
    {"backspace_e_canc", {"abcd" + sinistra + sinistra + "\x7f\x1b[3~"}, "a|d"},
    {"ctrl_h_cancella_come_backspace", {"abc\x08"}, "ab|"},
    {"ctrl_d_cancella_sotto", {"abc" + sinistra + sinistra + "\x04"}, "a|c"},
    {"ctrl_k_e_ctrl_w", {"uno due tre" + sinistra + sinistra + "\x0b\x17\x17"}, "uno |"},
    {"ctrl_u_poi_ctrl_y", {"abc" + sinistra + "\x15\x05\x19"}, "cab|"},
    {"alt_b_f_per_parole",
     {"uno, due"
      "\x1b"
      "b\x1b"
      "bX\x1b"
      "fY"},
     "XunoY|, due"},
    {"ctrl_e_alt_con_le_frecce", {"uno due\x1b[1;5DX\x01\x1b[1;3CY"}, "unoY| Xdue"},
    {"alt_sinistra_di_rxvt", {"uno due\x1b\x1b[DX\x1bOcY"}, "uno XdueY|"},
    {"alt_backspace_e_alt_d",
     {"uno, due tre\x1b\x7f\x01\x1b"
      "d"},
     "|, due "},
    {"maiuscole_con_la_freccia_va_di_un_carattere", {"uno due\x1b[1;2DX"}, "uno duX|e"},
    {"un_accento_resta_con_la_sua_lettera",
     {"cafe" + acuto + sinistra + "X" + destra + "Y"},
     "cafXe" + acuto + "Y|"},
    {"backspace_toglie_lettera_e_accento",
     {"e" + acuto + "e" + acuto + "\x7f"},
     "e" + acuto + "|"},
    // A mark with no letter before it has nothing to stand on: refused.
    {"accento_all_inizio_rifiutato",
     {acuto + "a" + acuto + "\x01" + acuto},
     "|a" + acuto,
     {},
     true},
    {"incollato_che_inizia_con_un_accento",
     {"\x1b[200~" + acuto + "ab\x1b[201~"},
     "ab|",
     {},
     true},
    {"scrivere_davanti_a_un_accento_lo_lascia_alla_sua_lettera",
     {"a" + acuto + "\x01" + "b"},
     "b|a" + acuto},
    {"caratteri_larghi", {han + han + sinistra + "X"}, han + "X|" + han},
    {"esc_svuota_la_riga", {"ciao mondo\x1b", "bello"}, "bello|"},
    {"tab_e_ctrl_x_non_fanno_nulla",
     {"ab\t\x18"
      "cd"},
     "abcd|"},
    {"nessun_inserimento_letterale", {"ab\x16\x01x"}, "x|ab"},
    {"byte_non_validi_non_entrano",
     {"a\xff\xc3"
      "b"},
     "ab|"},
    {"sequenze_di_nessun_uso_non_lasciano_code",
     {"ab\x1b[27;5;99~\x1b[57399u\x1b]11;rgb:0/0/0\x07\x1b[<0;1;1M\x1b[I"
      "cd"},
     "abcd|"},
    {"su_e_giu_tornano_alla_riga_in_corso",
     {"nuova" + su + su + giu + giu},
     "nuova|",
     {"uno", "due"}},
    {"su_richiama_dalla_piu_recente", {su + su + "X"}, "unoX|", {"uno", "due"}},
    {"oltre_la_piu_vecchia_suona", {su + su}, "uno|", {"uno"}, true},
    {"righe_vuote_e_doppie_non_si_ricordano",
     {su + su},
     "uno|",
     {"uno", "  ", "uno"},
     true},
    {"ctrl_r_cerca_il_testo_prima_del_cursore",
     {"zeb\x12"},
     "uno zebra|",
     {"uno zebra", "c"}},
    {"ctrl_r_due_volte_prosegue",
     {"zeb\x12\x12"},
     "uno zebra|",
     {"uno zebra", "due zebra", "c"}},
    {"ctrl_r_poi_ctrl_s_torna",
     {"zeb\x12\x12\x13"},
     "due zebra|",
     {"uno zebra", "due zebra", "c"}},
    {"ctrl_r_testo_non_espressione", {"a.\x12"}, "a.c|", {"a.c", "abc"}},
    {"ctrl_r_senza_risultato_suona", {"xyz\x12"}, "xyz|", {"abc"}, true},
    // A new search, after the line found was edited, starts from the newest.
    {"ctrl_r_dopo_una_modifica_riparte",
     {"o\x12\x15"
      "FL\x12"},
     "FLDR|",
     {"Ciao Mondo", "FLDR", "c"}},
    {"la_cronologia_tiene_64_byte",
     {su},
     std::string(64, 'q') + "|",
     {std::string(100, 'q')}},
    {"incollato_con_le_fini_riga",
     {"\x1b[200~uno\r\ndue\rtre\n\nquattro\n\r.\x1b[201~"},
     "uno due tre  quattro .|"},
    {"incollato_senza_controlli_ne_sequenze_e_tab_spazio",
     {"\x1b[200~a\x01\x1b[Db\x1b"
      "bc\td\x1b[201~"},
     "abc d|"},
    {"incollato_si_inserisce_al_cursore",
     {"ad" + sinistra + "\x1b[200~bc\x1b[201~"},
     "abc|d"},
    {"incollato_senza_marca_di_fine", {"x\x1b[200~abc", "d"}, "xabcd|"},
};

INSTANTIATE_TEST_SUITE_P(Tasti, Modificata, testing::ValuesIn(modifiche),
                         testing::PrintToStringParamName());

// The characters stty set hold before the editor's own keys; a disabled one
// is no key.
TEST(CaratteriDellUtente, ValgonoPrimaDeiTastiDellEditor)
{
    // In order, the characters that erase one character, erase the line, erase a word and end the
    // input, as the four checks below show.
    const Caratteri propri = {0x08, 0x18, 0x02, 0x01};
    // Ctrl-B moves left with the default characters; here it must erase the word instead, leaving
    // the space before it.
    EXPECT_EQ(mostra(digita({"uno due\x02"}, {}, propri).riga), "uno |");
    EXPECT_EQ(mostra(digita({"abc\x18x"}, {}, propri).riga), "x|");
    EXPECT_EQ(mostra(digita({"abc\x08"}, {}, propri).riga), "ab|");
    // Ctrl-A, which otherwise goes to the start of the line, ends the input here because the line
    // is empty.
    EXPECT_EQ(digita({"\x01"}, {}, propri).effetti,
              std::vector<Effetto>{Effetto::finita});
    // Zero stands for a disabled character, so a NUL that is typed must not match it and erase or
    // end something.
    const Caratteri spenti = {0, 0, 0, 0};
    // The length is given because the text holds a NUL: built from the literal alone, the string
    // would stop after "ab".
    EXPECT_EQ(mostra(digita({std::string("ab\0c", 4)}, {}, spenti).riga), "abc|");
    // With all four disabled the editor's own bindings still work: 0x7f erases the "c" and Ctrl-U
    // cuts the rest.
    EXPECT_EQ(mostra(digita({"abc\x7f\x15"}, {}, spenti).riga), "|");
}

TEST(Effetti, InvioCtrlDCtrlLEUnaSequenzaDaNulla)
{
    EXPECT_EQ(digita({"a\r"}, {}).effetti,
              (std::vector<Effetto>{Effetto::cambiata, Effetto::accettata}));
    // Enter with Ctrl held, as terminals that report modifiers send it: 13 is the code of CR, and
    // 5 is 1 plus 4 for Ctrl. It accepts the line as a plain Enter does.
    EXPECT_EQ(digita({"\x1b[13;5u"}, {}).effetti,
              std::vector<Effetto>{Effetto::accettata});
    // Ctrl-D ends the input only on an empty line. With text, as in the next check, it is an edit,
    // and reports a change even at the end, where no character is under the cursor.
    EXPECT_EQ(digita({"\x04"}, {}).effetti, std::vector<Effetto>{Effetto::finita});
    EXPECT_EQ(digita({"a\x04"}, {}).effetti,
              (std::vector<Effetto>{Effetto::cambiata, Effetto::cambiata}));
    EXPECT_EQ(digita({"\x0c"}, {}).effetti, std::vector<Effetto>{Effetto::ridisegno});
    // Five keys, five effects: the focus report, the opening mark, the two letters and the closing
    // mark. Pasted letters report nothing until the closing mark puts them in together, so a paste
    // counts as a single change.
    EXPECT_EQ(digita({"\x1b[I\x1b[200~ab\x1b[201~"}, {}).effetti,
              (std::vector<Effetto>{Effetto::niente, Effetto::niente, Effetto::niente,
                                    Effetto::niente, Effetto::cambiata}));
}

// A line holds 4095 bytes, as the kernel's would: past them a key is
// refused and the bell rings; a paste keeps what fits.
TEST(Limite, UnaRigaTiene4095Byte)
{
    // One byte short of the limit, so that "b" fills the line and "c" is the first key refused.
    const std::string piena(rigamassima - 1, 'a');
    Tastiera tastiera = digita({piena + "b" + "c"}, {});
    EXPECT_EQ(inbyte(tastiera.riga.testo), piena + "b");
    EXPECT_TRUE(tastiera.campanello);
    // This character takes two bytes where one is left, so it must be refused whole.
    tastiera = digita({piena + "\xc3\xa8"}, {});
    EXPECT_EQ(inbyte(tastiera.riga.testo), piena) << "half a character went in";
    tastiera = digita({"\x1b[200~" + std::string(5000, 'z') + "\x1b[201~"}, {});
    EXPECT_EQ(inbyte(tastiera.riga.testo), std::string(rigamassima, 'z'));
    EXPECT_TRUE(tastiera.campanello) << "a paste cut short rang no bell";
    // The two bytes already typed count against the limit, so only 4093 of the pasted ones may
    // enter.
    tastiera = digita({"ab\x1b[200~" + std::string(5000, 'z') + "\x1b[201~"}, {});
    EXPECT_EQ(tastiera.riga.byte, rigamassima);
    EXPECT_TRUE(tastiera.campanello);
}

// A line given a limit of its own, as a word's 49 bytes, holds no more:
// past it a key, a paste or a cut put back is refused where it would cross,
// a character whole, with the bell.
struct Limitata {
    const char *nome;
    std::vector<std::string> tasti;
    std::string riga; // the cursor as |
    bool campanello;
};

class Limitate : public testing::TestWithParam<Limitata> {};

TEST_P(Limitate, LaRigaNonPassaIlSuoLimite)
{
    const Limitata &caso = GetParam();
    // The limit of 49 replaces the default one; the history is empty, since no row here recalls a
    // line.
    const Tastiera tastiera = digita(caso.tasti, {}, predefiniti, utf8, 49);
    EXPECT_EQ(mostra(tastiera.riga), caso.riga);
    EXPECT_EQ(tastiera.campanello, caso.campanello);
    EXPECT_LE(tastiera.riga.byte, 49u);
}

// One byte below the limit of 49. It must stay above `limitate`, whose rows copy it: objects in
// one file are initialised in the order they are written.
const std::string quarantotto(48, 'a');
// Wraps the text in the marks a terminal puts around a paste, so that it is handled as one and not
// as typed keys.
const std::string incollati(const std::string &testo)
{
    return "\x1b[200~" + testo + "\x1b[201~";
}

// The numbers add up to 49. A paste after "ab" keeps 47 of its 60 letters. In
// `rimesso_fin_dove_ci_sta`, Ctrl-U cuts 30 "x", 30 "y" are typed, and Ctrl-Y finds room for 19 of
// the "x" and rings. A two-byte character fits after 47 letters but not after 48.
const Limitata limitate[] = {
    {"fino_al_limite", {quarantotto + "b"}, quarantotto + "b|", false},
    {"una_lettera_oltre", {quarantotto + "bc"}, quarantotto + "b|", true},
    {"in_mezzo_come_alla_fine", {quarantotto + "b\x01X"}, "|" + quarantotto + "b", true},
    {"un_carattere_che_non_ci_sta_intero",
     {quarantotto + "\xc3\xa8"},
     quarantotto + "|",
     true},
    {"un_carattere_che_ci_sta",
     {std::string(47, 'a') + "\xc3\xa8"},
     std::string(47, 'a') + "\xc3\xa8|",
     false},
    {"incollato_fin_dove_ci_sta",
     {"ab", incollati(std::string(60, 'z'))},
     "ab" + std::string(47, 'z') + "|",
     true},
    {"rimesso_fin_dove_ci_sta",
     {std::string(30, 'x') + "\x15" + std::string(30, 'y') + "\x19"},
     std::string(30, 'y') + std::string(19, 'x') + "|",
     true},
    {"dopo_un_taglio_c_e_posto",
     {quarantotto + "b\x7f\x7f"
                    "cd"},
     std::string(47, 'a') + "cd|",
     false},
};

INSTANTIATE_TEST_SUITE_P(Limite, Limitate, testing::ValuesIn(limitate),
                         testing::PrintToStringParamName());

// The keys the README's table lists, under their names there.
std::set<std::string> tastidelreadme(std::istream &testo)
{
    std::set<std::string> elencati;
    bool tabella = false;
    for (std::string riga; std::getline(testo, riga);) {
        if (riga == "| keys | what they do |") {
            tabella = true;
            continue;
        }
        if (tabella && riga.rfind("| ", 0) != 0)
            break;
        if (!tabella || riga.rfind("| ---", 0) == 0)
            continue;
        const std::string tasti = riga.substr(2, riga.find(" |", 2) - 2);
        for (size_t inizio = 0; inizio <= tasti.size();) {
            const size_t virgola = std::min(tasti.find(", ", inizio), tasti.size());
            elencati.insert(tasti.substr(inizio, virgola - inizio));
            inizio = virgola + 2;
        }
    }
    return elencati;
}

// The keys the Italian guide lists under "I tasti": each group two spaces
// in, the names apart by ", ", a group that ends with a comma going on on
// the next line; what they do comes further in.
std::set<std::string> tastidelleggimi(std::istream &testo)
{
    std::set<std::string> elencati;
    bool sezione = false;
    int sottolineature = 0; // its title's, then the next section's
    std::string gruppo;
    for (std::string riga; std::getline(testo, riga);) {
        if (riga == "I tasti")
            sezione = true;
        if (!sezione)
            continue;
        if (!riga.empty() && riga.find_first_not_of('-') == std::string::npos &&
            ++sottolineature == 2)
            break;
        if (riga.rfind("  ", 0) != 0 || riga.size() < 3 || riga[2] == ' ')
            continue;
        gruppo += riga.substr(2);
        if (gruppo.back() == ',') {
            gruppo += ' ';
            continue;
        }
        for (size_t inizio = 0; inizio <= gruppo.size();) {
            const size_t virgola = std::min(gruppo.find(", ", inizio), gruppo.size());
            elencati.insert(gruppo.substr(inizio, virgola - inizio));
            inizio = virgola + 2;
        }
        gruppo.clear();
    }
    return elencati;
}

// Every key a guide lists has its binding, and every binding its place
// there, under the same name.
struct Guida {
    const char *nome;
    const char *percorso;
    std::set<std::string> (*elenca)(std::istream &testo);
    const char *Legame::*chiamato; // the binding's name there
};

class Guide : public testing::TestWithParam<Guida> {};

TEST_P(Guide, ElencanoOgniLegame)
{
    const Guida &guida = GetParam();
    std::ifstream testo(guida.percorso);
    ASSERT_TRUE(testo) << guida.percorso;
    const std::set<std::string> elencati = guida.elenca(testo);
    std::set<std::string> legati;
    for (const Legame &legame : legami)
        legati.insert(legame.*guida.chiamato);
    EXPECT_FALSE(elencati.empty()) << "no keys listed in " << guida.percorso;
    for (const std::string &nome : elencati)
        EXPECT_EQ(legati.count(nome), 1u) << nome << " is listed, with no binding";
    for (const std::string &nome : legati)
        EXPECT_EQ(elencati.count(nome), 1u) << nome << " is bound, not listed";
}

const Guida guide[] = {
    {"readme", CIFRARIO_LEGGIMI, tastidelreadme, &Legame::nome},
    {"leggimi", CIFRARIO_GUIDA, tastidelleggimi, &Legame::italiano},
};

INSTANTIATE_TEST_SUITE_P(Legami, Guide, testing::ValuesIn(guide),
                         testing::PrintToStringParamName());

} // namespace
