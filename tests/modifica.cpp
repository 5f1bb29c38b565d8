// The editing loop without a terminal: keys, window sizes, stops and
// failures come from a table through the loop's seam, and the bytes it
// writes are checked, write by write.
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "modifica.h"
#include "nomi.h"
#include "tastiera.h"

namespace {

// What the terminal does next: keys typed, or what wakes the wait instead;
// and, from then on, its window's size, where it changes.
struct Evento {
    Risveglio risveglio;
    std::string tasti; // for Risveglio::tasto
    Finestra finestra = {0, 0};
};

Evento tasti(const std::string &byte)
{
    return {Risveglio::tasto, byte};
}

// The terminal the seam reaches, while a row runs.
struct Finto {
    std::deque<Evento> eventi;
    std::deque<Tasto> pronti; // keys typed and not yet read
    Finestra finestra = {24, 80};
    std::vector<std::string> scritti;
    size_t guasta = 0; // the write, counted from 1, that fails; 0 none
    int letture = 0;
    int misure = 0;
};

Finto finto;

Risveglio leggi(bool, Tasto &tasto)
{
    finto.letture++;
    while (finto.pronti.empty()) {
        if (finto.eventi.empty())
            return Risveglio::chiuso;
        const Evento evento = finto.eventi.front();
        finto.eventi.pop_front();
        if (evento.finestra.righe > 0)
            finto.finestra = evento.finestra;
        if (evento.risveglio != Risveglio::tasto)
            return evento.risveglio;
        decodifica({evento.tasti}, utf8,
                   [](const Tasto &t) { finto.pronti.push_back(t); });
    }
    tasto = finto.pronti.front();
    finto.pronti.pop_front();
    return Risveglio::tasto;
}

bool scrivi(const std::string &byte)
{
    finto.scritti.push_back(byte);
    return finto.scritti.size() != finto.guasta;
}

Finestra misura()
{
    finto.misure++;
    return finto.finestra;
}

std::string schermata()
{
    return "<P>schermo\n";
}

// A terminal that can go up a row and erase below, and, with `muove`, move
// along a row and erase it, so that only what changed is drawn; with
// `annunciate`, one whose new sizes always wake the wait.
Canali canali(bool muove, bool annunciate = true)
{
    Canali fatti = {leggi, scrivi, misura, annunciate, schermata, {}, sttypredefiniti};
    fatti.mosse.su = sequenza("<su>");
    fatti.mosse.sotto = sequenza("<J>");
    fatti.mosse.margine = Margine::sospende;
    if (muove) {
        fatti.mosse.sinistra = sequenza("<sx>");
        fatti.mosse.destra = sequenza("<dx>");
        fatti.mosse.finoriga = sequenza("<K>");
    }
    return fatti;
}

struct Giro {
    const char *nome;
    std::vector<Evento> eventi;
    size_t guasta;      // the write that fails, from 1; 0 none
    bool letta;         // a line came
    std::string parola; // and this is it
    std::vector<std::string> scritti;
    bool muove = false;
    bool annunciate = true;
};

class Giri : public testing::TestWithParam<Giro> {};

TEST_P(Giri, OgniScritturaEQuellaAttesa)
{
    const Giro &giro = GetParam();
    finto = Finto{};
    finto.eventi.assign(giro.eventi.begin(), giro.eventi.end());
    finto.guasta = giro.guasta;
    Riga riga;
    Cronologia cronologia;
    std::string letta;
    EXPECT_EQ(modifica(canali(giro.muove, giro.annunciate), "prima\n", "P> ", riga,
                       cronologia, letta),
              giro.letta);
    EXPECT_EQ(letta, giro.parola);
    EXPECT_EQ(finto.scritti, giro.scritti);
    // After a failed write no key more is read.
    if (giro.guasta > 0) {
        EXPECT_EQ(finto.letture, static_cast<int>(giro.guasta) - 1);
    }
}

const std::string inizio = "prima\n\r<J>P> ";

const Giro giri[] = {
    {"una_riga",
     {tasti("ab\r")},
     0,
     true,
     "ab",
     {inizio, "\r<J>P> a", "\r<J>P> ab", "\r<J>P> ab\r\n"}},
    // Keys that change nothing draw nothing.
    {"un_tasto_senza_uso_non_scrive",
     {tasti("a\x1b[15~\r")},
     0,
     true,
     "a",
     {inizio, "\r<J>P> a", "\r<J>P> a\r\n"}},
    {"ctrl_l_ridisegna_lo_schermo",
     {tasti("a\x0c\r")},
     0,
     true,
     "a",
     {inizio, "\r<J>P> a", "<P>schermo\n\r<J>P> a", "\r<J>P> a\r\n"}},
    // Where new sizes are not announced, a window that changed size shows at
    // the next key.
    {"finestra_cambiata_a_meta_riga",
     {tasti("ab"), {Risveglio::tasto, "c", {24, 4}}, tasti("\r")},
     0,
     true,
     "abc",
     {inizio, "\r<J>P> a", "\r<J>P> ab", "<P>schermo\n\r<J>P> abc",
      "\r<su><J>P> abc\r\n"},
     false,
     false},
    {"nuova_misura_annunciata",
     {tasti("ab"), {Risveglio::ridimensionamento, "", {24, 40}}, tasti("\r")},
     0,
     true,
     "ab",
     {inizio, "\r<J>P> a", "\r<J>P> ab", "<P>schermo\n\r<J>P> ab", "\r<J>P> ab\r\n"}},
    // After a stop and a continue, the shell has written over the screen.
    {"ripresa_dopo_uno_stop",
     {tasti("ab"), {Risveglio::ripresa, ""}, tasti("\x02\r")},
     0,
     true,
     "ab",
     {inizio, "\r<J>P> a", "\r<J>P> ab", "<P>schermo\n\r<J>P> ab", "\r<J>P> ab\rP> a",
      "\r<J>P> ab\r\n"}},
    {"fine_dell_ingresso_a_meta_riga",
     {tasti("ab"), {Risveglio::chiuso, ""}},
     0,
     false,
     "",
     {inizio, "\r<J>P> a", "\r<J>P> ab"}},
    {"ctrl_d_su_una_riga_vuota", {tasti("\x04")}, 0, false, "", {inizio}},
    {"la_prima_scrittura_fallisce", {tasti("ab\r")}, 1, false, "", {inizio}},
    {"una_scrittura_a_meta_fallisce",
     {tasti("abc\r")},
     3,
     false,
     "",
     {inizio, "\r<J>P> a", "\r<J>P> ab"}},
    {"la_scrittura_finale_fallisce",
     {tasti("a\r")},
     3,
     false,
     "",
     {inizio, "\r<J>P> a", "\r<J>P> a\r\n"}},
    // A paste whose end mark never came goes in once the wait runs out.
    {"incollato_senza_marca_di_fine",
     {tasti("\x1b[200~ab"), {Risveglio::scaduto, ""}, tasti("\r")},
     0,
     true,
     "ab",
     {inizio, "\r<J>P> ab", "\r<J>P> ab\r\n"}},
    // Where the terminal moves along a row, each key writes what changed.
    {"solo_cio_che_cambia",
     {tasti("ab\x02X\x7f\r")},
     0,
     true,
     "ab",
     {inizio, "a", "b", "<sx>", "Xb<sx>", "<sx>b<K><sx>", "\r\n"},
     true},
    // A stop, a new size and Ctrl-L draw the screen and the line whole, and
    // the next key only what it changes.
    {"dopo_uno_stop_di_nuovo_solo_cio_che_cambia",
     {tasti("ab"),
      {Risveglio::ripresa, ""},
      tasti("c"),
      {Risveglio::ridimensionamento, "", {24, 40}},
      tasti("d\x0c"),
      tasti("e\r")},
     0,
     true,
     "abcde",
     {inizio, "a", "b", "<P>schermo\n\r<J>P> ab", "c", "<P>schermo\n\r<J>P> abc", "d",
      "<P>schermo\n\r<J>P> abcd", "e", "\r\n"},
     true},
    {"una_scrittura_fallita_ferma_anche_cio_che_cambia",
     {tasti("abc\r")},
     3,
     false,
     "",
     {inizio, "a", "b"},
     true},
};

INSTANTIATE_TEST_SUITE_P(Seam, Giri, testing::ValuesIn(giri),
                         testing::PrintToStringParamName());

// How often the size is looked at: where new sizes are announced, at the
// start and after each wake or Ctrl-L that draws the screen again, never
// for a key alone; where they are not, before every key is drawn.
struct Misurato {
    const char *nome;
    bool annunciate;
    std::vector<Evento> eventi;
    int misure;
};

class Misure : public testing::TestWithParam<Misurato> {};

TEST_P(Misure, SoloQuandoServe)
{
    const Misurato &caso = GetParam();
    finto = Finto{};
    finto.eventi.assign(caso.eventi.begin(), caso.eventi.end());
    Riga riga;
    Cronologia cronologia;
    std::string letta;
    EXPECT_TRUE(
        modifica(canali(true, caso.annunciate), "", "P> ", riga, cronologia, letta));
    EXPECT_EQ(finto.misure, caso.misure);
}

const Misurato misurati[] = {
    {"annunciate_una_all_inizio", true, {tasti("abcdef\x02\x7f\r")}, 1},
    {"annunciate_e_a_ogni_risveglio",
     true,
     {tasti("ab"),
      {Risveglio::ridimensionamento, "", {24, 40}},
      tasti("cd"),
      {Risveglio::ripresa, ""},
      tasti("e\x0c"
            "f\r")},
     4},
    {"non_annunciate_a_ogni_tasto", false, {tasti("abcdef\x02\x7f\r")}, 9},
};

INSTANTIATE_TEST_SUITE_P(Seam, Misure, testing::ValuesIn(misurati),
                         testing::PrintToStringParamName());

} // namespace
