// The key decoder without a terminal: bytes, as terminals send them, into
// whole keys.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nomi.h"
#include "tasti.h"
#include "tastiera.h"

namespace {

// Turns each key the decoder yields into a short text, so that a case can state a whole run of
// keys as one string. A table pairs the pieces of bytes with the text expected; the parameterised
// test feeds the pieces through decodifica, describes each key as it comes and joins the texts
// with a bar. The describer and the table must agree to the letter: a change in how a key is
// written here changes what the rows must say.
std::string descrivi(const Tasto &t)
{
    // Indexed by the value of Nome, with no bounds check: the fourteen texts must stay in the
    // enum's order, and a name added there needs its text at the same place here.
    static const char *const nomi[] = {
        "nessuno", "carattere",     "controllo",   "esc",      "su",
        "giu",     "sinistra",      "destra",      "inizio",   "fine",
        "canc",    "incollainizio", "incollafine", "attributi"};
    std::string testo = nomi[static_cast<size_t>(t.nome)];
    // The length goes with the bytes, so the text does not depend on a terminating null: the euro
    // sign is appended as its three bytes.
    if (t.nome == Nome::carattere)
        testo += " " + std::string(t.carattere.byte, t.carattere.lunghezza);
    // The marker, kept in codice, comes first, then three numbers. The reply ESC [?64;1;2;6;22c
    // reads "attributi ?64;1;2": the numbers after the third are not shown.
    if (t.nome == Nome::attributi)
        testo += " " + std::string(1, static_cast<char>(t.codice)) +
                 std::to_string(t.numeri[0]) + ";" + std::to_string(t.numeri[1]) + ";" +
                 std::to_string(t.numeri[2]);
    if (t.nome == Nome::controllo) {
        char codice[8];
        // Two hex digits at least, so Enter, 0x0d, gives " 0d" and not " d".
        std::snprintf(codice, sizeof codice, " %02x", t.codice);
        testo += codice;
    }
    // The position is the bit: 1 for Shift, 2 for Alt, 4 for Ctrl, 8 for Meta. The order also
    // fixes how combinations read: bits 1 and 4 together give "+maiuscole+ctrl", never the
    // reverse.
    const char *const modificatori[] = {"+maiuscole", "+alt", "+ctrl", "+meta"};
    for (unsigned k = 0; k < 4; k++)
        if (t.modificatori & (1u << k))
            testo += modificatori[k];
    return testo;
}

struct Sequenze {
    const char *nome;
    std::vector<std::string> byte; // a short wait after each piece
    // Written as descrivi writes them. A sequence read whole but of no use still counts, as
    // "nessuno", so a row must list it too.
    std::string tasti;             // the keys, joined by |
};

class Decodificati : public testing::TestWithParam<Sequenze> {};

TEST_P(Decodificati, OgniSequenzaEUnTastoIntero)
{
    std::string tasti;
    // The wait after each piece settles what is pending: ESC and c in two pieces give
    // "esc|carattere c", while ESC and b in one give "carattere b+alt". A byte that breaks off a
    // sequence is fed again, so 0xc3 followed by a gives two keys, "nessuno|carattere a".
    decodifica(GetParam().byte, utf8, [&](const Tasto &t) {
        tasti += (tasti.empty() ? "" : "|") + descrivi(t);
    });
    // One comparison checks the keys, their order and their number, so a key too many fails as a
    // wrong one does.
    EXPECT_EQ(tasti, GetParam().tasti);
}

// In the bytes, a comma starts a new piece, while literals side by side make a single one. Some
// are split because a hex escape takes in all the hex digits that follow: "\x80b" would be one
// escape, not 0x80 and a b.
const Sequenze sequenze[] = {
    {"testo_e_utf8",
     {"a\xc3\xa8\xe2\x82\xac"},
     "carattere a|carattere \xc3\xa8|carattere \xe2\x82\xac"},
    {"byte_non_validi_tolti",
     {"\xff"
      "a\x80"
      "b"},
     "nessuno|carattere a|nessuno|carattere b"},
    {"carattere_troncato_non_prende_il_seguente",
     {"\xc3"
      "a"},
     "nessuno|carattere a"},
    {"carattere_troncato_alla_fine", {"\xe2\x82"}, "nessuno"},
    {"c1_in_utf8_e_un_controllo_tolto",
     {"\xc2\x9b"
      "1"},
     "nessuno|carattere 1"},
    {"controlli", {"\x01\r\x7f"}, "controllo 01|controllo 0d|controllo 7f"},
    {"frecce", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, "su|giu|destra|sinistra"},
    {"frecce_con_modificatori",
     {"\x1b[1;5D\x1b[1;2C\x1b[1;3A"},
     "sinistra+ctrl|destra+maiuscole|su+alt"},
    {"inizio_e_fine_in_ogni_forma",
     {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[7~\x1b[8~\x1bOH\x1bOF"},
     "inizio|fine|inizio|fine|inizio|fine|inizio|fine"},
    {"canc_e_modificatori_di_rxvt",
     {"\x1b[3~\x1b[3;5~\x1b[3^\x1b[3$\x1b[3@\x1b[7^\x1b[8$"},
     "canc|canc+ctrl|canc+ctrl|canc+maiuscole|canc+maiuscole+ctrl|inizio+ctrl|"
     "fine+maiuscole"},
    {"frecce_di_rxvt",
     {"\x1bOd\x1bOc\x1b[a\x1b\x1b[D"},
     "sinistra+ctrl|destra+ctrl|su+maiuscole|sinistra+alt"},
    {"ss3_col_modificatore_prima", {"\x1bO5C\x1bO2P"}, "destra+ctrl|nessuno"},
    // The keypad's application mode: its operators and Enter as typed, its
    // digits and dot as Num Lock off names the keys.
    {"tastierino",
     {"\x1bOM\x1bOj\x1bOk\x1bOl\x1bOm\x1bOo\x1bOX"},
     "controllo 0d|carattere *|carattere +|carattere ,|"
     "carattere -|carattere /|carattere ="},
    {"tastierino_senza_bloc_num",
     {"\x1bOt\x1bOv\x1bOx\x1bOr\x1bOw\x1bOq\x1bOn\x1bOp\x1bOu\x1bOy\x1bOs\x1bO5t"
      "\x1bO2n"},
     "sinistra|destra|su|giu|inizio|fine|canc|nessuno|nessuno|nessuno|nessuno|"
     "sinistra+ctrl|canc+maiuscole"},
    {"tasti_funzione_e_pagine",
     {"\x1b[15~\x1b[24;2~\x1b[5~\x1b[2~\x1bOP\x1b[[A"
      "a"},
     "nessuno|nessuno|nessuno|nessuno|nessuno|nessuno|carattere a"},
    {"modifyotherkeys", {"\x1b[27;5;13~\x1b[27;2;65~"}, "controllo 0d+ctrl|carattere A"},
    {"csi_u",
     {"\x1b[57399u\x1b[97;5u\x1b[13u\x1b[98;3u\x1b[97;2u\x1b[49:33;2u\x1b[233u"},
     "nessuno|controllo 01|controllo 0d|carattere b+alt|carattere A|carattere !|"
     "carattere \xc3\xa9"},
    // The shifted form is the terminal's too: never a control character.
    {"csi_u_forma_maiuscola_fuori_dal_testo",
     {"\x1b[97:27;2u\x1b[97:127;2u\x1b[97:55357;2u\x1b[97:57399;2u"
      "a"},
     "nessuno|nessuno|nessuno|nessuno|carattere a"},
    {"risposte_del_terminale",
     {"\x1b[?64;1;2;6;22c\x1b[12;40R\x1b[?2004;2$y\x1b]11;rgb:0000/0000/0000\x07"
      "\x1b]0;titolo\x1b\\\x1bP1$r0m\x1b\\\x1b_apc\x1b\\\x1b^pm\x1b\\"
      "a"},
     "attributi ?64;1;2|nessuno|nessuno|nessuno|nessuno|nessuno|nessuno|nessuno|"
     "carattere a"},
    // Who the terminal is, as PuTTY, xterm, tmux and st answer; numbers left
    // out are 0.
    {"attributi",
     {"\x1b[>0;136;0c\x1b[>41;379;0c\x1b[>84;0;0c\x1b[?6c\x1b[>c\x1b[>1c"
      "a"},
     "attributi >0;136;0|attributi >41;379;0|attributi >84;0;0|attributi ?6;0;0|"
     "attributi >0;0;0|attributi >1;0;0|carattere a"},
    // Replies and reports that only look like them, and keys after a marker:
    // a marker not first, another marker, an intermediate, another final.
    {"non_attributi",
     {"\x1b[0;>136c\x1b[>?0c\x1b[>0 c\x1b[=0c\x1b[<0c\x1b[>0;136;0C\x1b[?1$~"
      "\x1b[?3~a"},
     "nessuno|nessuno|nessuno|nessuno|nessuno|nessuno|nessuno|nessuno|carattere a"},
    {"fuoco_e_topo",
     {"\x1b[I\x1b[O\x1b[<0;10;5M\x1b[<0;10;5m\x1b[M !!\x1b[32;10;5M"
      "a"},
     "nessuno|nessuno|nessuno|nessuno|nessuno|nessuno|carattere a"},
    {"marche_dell_incollato", {"\x1b[200~\x1b[201~"}, "incollainizio|incollafine"},
    {"alt_con_un_tasto",
     {"\x1b"
      "b\x1b\x7f\x1b\xc3\xa8"},
     "carattere b+alt|controllo 7f+alt|carattere \xc3\xa8+alt"},
    {"esc_da_solo_dopo_l_attesa", {"\x1b", "c"}, "esc|carattere c"},
    {"due_esc",
     {"\x1b\x1b", "\x1b\x1b\x1b"
                  "a"},
     "esc+alt|esc+alt|carattere a+alt"},
    {"sequenza_interrotta_dall_attesa", {"\x1b[1;", "a"}, "nessuno|carattere a"},
    {"sequenza_interrotta_da_un_controllo", {"\x1b[1\r"}, "nessuno|controllo 0d"},
    {"sequenza_interrotta_da_un_altra", {"\x1b[\x1b[D"}, "nessuno|sinistra"},
    {"stringa_interrotta_da_una_sequenza", {"\x1b]0;t\x1b[D"}, "nessuno|sinistra"},
    {"stringa_cancellata",
     {"\x1bPq\x18"
      "a"},
     "nessuno|carattere a"},
    {"parametri_enormi", {"\x1b[99999999999999999999;5D"}, "sinistra+ctrl"},
};

// GoogleTest names each case by its printed parameter, which must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tasti, Decodificati, testing::ValuesIn(sequenze),
                         testing::PrintToStringParamName());

} // namespace
