// Whole sessions with piped input: every byte of the output and the status.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "copione.h"
#include "nomi.h"
#include "processo.h"

namespace {

using namespace copione;

struct Sessione {
    const char *nome;
    std::string ingresso;
    std::string uscita;           // all of it; the status is always 0
    bool ognispostamento = false; // derived from the shift, not written for 3
};

class Sessioni : public testing::TestWithParam<Sessione> {
protected:
    void SetUp() override
    {
        if (CIFRARIO_SPOSTAMENTO != 3 && !GetParam().ognispostamento)
            GTEST_SKIP() << "the transcript is written for a shift of 3";
    }
};

TEST_P(Sessioni, ScriveIlCopioneEsattoEFinisceConLoStatoGiusto)
{
    const Sessione &s = GetParam();
    Esito esito = esegui(s.ingresso);
    ASSERT_TRUE(esito.terminato) << racconta(esito);
    EXPECT_EQ(esito.stato, 0);
    EXPECT_EQ(esito.uscita, s.uscita);
}

// The same lines as a file saved on Windows holds them.
std::string conritorni(const std::string &righe)
{
    std::string testo;
    for (char c : righe)
        testo += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return testo;
}

// A file saved on Windows: every line ends with CR LF, and the program
// reads it as the same lines.
TEST_P(Sessioni, ConLeFiniRigaDiWindowsScriveLoStessoCopione)
{
    const Sessione &s = GetParam();
    Esito esito = esegui(conritorni(s.ingresso));
    ASSERT_TRUE(esito.terminato) << racconta(esito);
    EXPECT_EQ(esito.stato, 0);
    EXPECT_EQ(esito.uscita, s.uscita);
}

const std::string lettere49 = "abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuv";
const std::string criptate49 = "defghijklmnopqrstuvwxyzabc defghijklmnopqrstuvwxy";

const Sessione sessioni[] = {
    {"criptatura", "c\nCiao Mondo\ne\n",
     menu + criptatura("Ciao Mondo", "fldr prqgr") + menu + chiusura},
    {"decriptatura", "d\nfldr prqgr\ne\n",
     menu + decriptatura("fldr prqgr", "ciao mondo") + menu + chiusura},
    {"decriptatura_tiene_le_maiuscole_e_lascia_il_resto", "d\nFldr, 42 \xc3\xa8!\ne\n",
     menu + decriptatura("Fldr, 42 \xc3\xa8!", "Ciao, 42 \xc3\xa8!") + menu + chiusura},
    {"decriptatura_in_maiuscolo", "d\nFLDR Prqgr\ne\n",
     menu + decriptatura("FLDR Prqgr", "CIAO Mondo") + menu + chiusura},
    {"prova", "p\nZebra\ne\n", menu + prova("Zebra", "cheud", "zebra") + menu + chiusura},
    {"prova_con_utf8", "p\nperch\xc3\xa9 no\ne\n",
     menu + prova("perch\xc3\xa9 no", "shufk\xc3\xa9 qr", "perch\xc3\xa9 no") + menu +
         chiusura},
    {"comandi_maiuscoli", "C\nabc\nD\nabc\nP\nabc\nE\n",
     menu + criptatura("abc", "def") + menu + decriptatura("abc", "xyz") + menu +
         prova("abc", "def", "abc") + menu + chiusura},
    {"scelta_e_parola_sulla_stessa_riga", "c ciao\ne\n",
     menu + criptatura("ciao", "fldr") + menu + chiusura},
    {"scelta_seguita_da_una_parola_attaccata", "cxyz\ne\n",
     menu + criptatura("yz", "bc") + menu + chiusura},
    {"righe_vuote_e_spazi_prima_della_scelta", "\n\n \t\r\n\v\f  e\n", menu + chiusura},
    {"scelta_non_valida", "x\n7\ne\n",
     menu + nonvalida + menu + nonvalida + menu + chiusura},
    {"caratteri_in_sospeso_dopo_una_scelta_non_valida", "x e\n",
     menu + nonvalida + menu + chiusura},
    {"parola_vuota_dopo_una_parola", "c\nciao\nc\n\ne\n",
     menu + criptatura("ciao", "fldr") + menu + criptatura("", "") + menu + chiusura},
    {"spazi_della_frase_mantenuti", "p\n  a  b  \ne\n",
     menu + prova("  a  b  ", "  d  e  ", "  a  b  ") + menu + chiusura},
    {"riga_di_49_caratteri", "c\n" + lettere49 + "\nd\nfldr\ne\n",
     menu + criptatura(lettere49, criptate49) + menu + decriptatura("fldr", "ciao") +
         menu + chiusura},
    {"riga_di_50_caratteri", "c\n" + lettere49 + "w\nd\nfldr\ne\n",
     menu + criptatura(lettere49, criptate49) + menu + decriptatura("fldr", "ciao") +
         menu + chiusura},
    {"riga_di_mille_caratteri", "p\n" + std::string(1000, 'q') + "\ne\n",
     menu + prova(std::string(49, 'q'), std::string(49, 't'), std::string(49, 'q')) +
         menu + chiusura},
    {"riga_lunga_senza_fine_riga", "c\n" + std::string(60, 'a'),
     menu + criptatura(std::string(49, 'a'), std::string(49, 'd')) + fine},
    {"ultima_riga_senza_fine_riga", "c\nciao", menu + criptatura("ciao", "fldr") + fine},
    {"ingresso_vuoto", "", fine},
    {"solo_spazi_e_righe_vuote", "  \n\n\t", fine},
    {"fine_dopo_una_scelta_non_valida", "x", menu + nonvalida + fine},
    {"fine_al_posto_dello_scarto", "c", menu + criptatura("", "") + fine},
    {"fine_alla_lettura_della_parola", "c\n", menu + criptatura("", "") + fine},
    {"fine_alla_lettura_dopo_una_parola", "c\nciao\np\n",
     menu + criptatura("ciao", "fldr") + menu + prova("", "", "") + fine},
    {"esci_ignora_il_resto", "e\nc\nciao\n", menu + chiusura},
    {"carattere_nul_come_scelta", std::string("\0\ne\n", 4),
     menu + nonvalida + menu + chiusura},
    // A NUL beside a control character is no UTF-16 text: two choices.
    {"nul_e_controllo_come_scelte", std::string("\0\x01\ne\n", 5),
     menu + nonvalida + menu + nonvalida + menu + chiusura},
};

// Whole sessions that hold for any shift: each letter and its image.
const std::string immaginiqui = immagini(CIFRARIO_SPOSTAMENTO);

const Sessione derivate[] = {
    {"alfabeto_in_ogni_comando",
     "c\n" + lettere + "\nd\n" + immaginiqui + "\np\n" + maiuscole + "\ne\n",
     menu + criptatura(lettere, immaginiqui) + menu + decriptatura(immaginiqui, lettere) +
         menu + prova(maiuscole, immaginiqui, lettere) + menu + chiusura,
     true},
    {"alfabeto_maiuscolo_decriptato_in_maiuscolo",
     "d\n" + inmaiuscolo(immaginiqui) + "\ne\n",
     menu + decriptatura(inmaiuscolo(immaginiqui), maiuscole) + menu + chiusura, true},
};

INSTANTIATE_TEST_SUITE_P(Spostamento, Sessioni, testing::ValuesIn(derivate),
                         testing::PrintToStringParamName());

INSTANTIATE_TEST_SUITE_P(Copioni, Sessioni, testing::ValuesIn(sessioni),
                         testing::PrintToStringParamName());

// In UTF-8 the menu's choice and the character dropped after it are taken
// whole, as far as their bytes make one; in another encoding a byte is a
// character. The words hold no letters, so any shift gives the same.
struct Scelta {
    const char *nome;
    const char *codifica; // LANG
    std::string ingresso;
    std::string uscita;
};

// With LF and with CR LF line ends.
void conleduefini(const Scelta &s)
{
    for (const std::string &ingresso : {s.ingresso, conritorni(s.ingresso)}) {
        Avvio avvio;
        avvio.ingresso = unavolta(ingresso);
        avvio.codifica = s.codifica;
        const Esito esito = esegui(avvio);
        ASSERT_TRUE(esito.terminato) << racconta(esito);
        EXPECT_EQ(esito.stato, 0);
        EXPECT_EQ(esito.uscita, s.uscita) << testing::PrintToString(ingresso);
    }
}

class Scelte : public testing::TestWithParam<Scelta> {};

TEST_P(Scelte, NessunCarattereSpezzato)
{
    conleduefini(GetParam());
}

const Scelta scelte[] = {
    {"due_byte_come_scelta", "C.UTF-8", "\xc3\xa8\ne\n",
     menu + nonvalida + menu + chiusura},
    {"tre_byte_come_scelta", "C.UTF-8", "\xe2\x82\xac\ne\n",
     menu + nonvalida + menu + chiusura},
    {"quattro_byte_e_poi_esci", "C.UTF-8", "\xf0\x9f\x98\x80 e\n",
     menu + nonvalida + menu + chiusura},
    {"testa_senza_seguito_come_scelta", "C.UTF-8", "\xc3x\ne\n",
     menu + nonvalida + menu + nonvalida + menu + chiusura},
    {"seguito_in_piu_dopo_la_scelta", "C.UTF-8", "\xc3\xa8\x80\ne\n",
     menu + nonvalida + menu + nonvalida + menu + chiusura},
    {"tre_byte_senza_il_terzo_come_scelta", "C.UTF-8", "\xe2\x82\ne\n",
     menu + nonvalida + menu + chiusura},
    {"testa_come_scelta_alla_fine", "C.UTF-8", "\xc3", menu + nonvalida + fine},
    {"due_byte_scartati_dopo_la_scelta", "C.UTF-8", "c\xc3\xa8!\ne\n",
     menu + criptatura("!", "!") + menu + chiusura},
    {"quattro_byte_scartati_dopo_la_scelta", "C.UTF-8", "d\xf0\x9f\x98\x80!\ne\n",
     menu + decriptatura("!", "!") + menu + chiusura},
    {"testa_scartata_da_sola", "C.UTF-8", "c\xc3(\ne\n",
     menu + criptatura("(", "(") + menu + chiusura},
    {"testa_col_secondo_byte_sbagliato", "C.UTF-8", "c\xe0\x80!\ne\n",
     menu + criptatura("\x80!", "\x80!") + menu + chiusura},
    {"surrogato_non_scartato", "C.UTF-8", "c\xed\xa0\x80!\ne\n",
     menu + criptatura("\xa0\x80!", "\xa0\x80!") + menu + chiusura},
    {"seguito_in_piu_dopo_lo_scarto", "C.UTF-8", "c\xc3\xa8\x80!\ne\n",
     menu + criptatura("\x80!", "\x80!") + menu + chiusura},
    {"scarto_alla_fine", "C.UTF-8", "c\xc3", menu + criptatura("", "") + fine},
    {"un_byte_per_carattere_come_scelta", "C", "\xc3\xa8\ne\n",
     menu + nonvalida + menu + nonvalida + menu + chiusura},
    {"un_byte_per_carattere_scartato", "C", "c\xc3\xa8!\ne\n",
     menu + criptatura("\xa8!", "\xa8!") + menu + chiusura},
};

INSTANTIATE_TEST_SUITE_P(Codifiche, Scelte, testing::ValuesIn(scelte),
                         testing::PrintToStringParamName());

// A UTF-8 byte order mark at the very start of the input, as editors on
// Windows write one, is no character; anywhere else, or cut short, its
// bytes are the user's, as any others.
class Marche : public testing::TestWithParam<Scelta> {};

TEST_P(Marche, SoloQuellaAllInizioNonEUnCarattere)
{
    conleduefini(GetParam());
}

const std::string marca = "\xef\xbb\xbf";

const Scelta marche[] = {
    {"prima_della_scelta", "C.UTF-8", marca + "x\ne\n",
     menu + nonvalida + menu + chiusura},
    {"prima_di_esci", "C.UTF-8", marca + "e\n", menu + chiusura},
    {"prima_di_una_parola", "C.UTF-8", marca + "c\n!\ne\n",
     menu + criptatura("!", "!") + menu + chiusura},
    {"e_poi_niente", "C.UTF-8", marca, fine},
    {"in_un_byte_per_carattere", "C", marca + "x\ne\n",
     menu + nonvalida + menu + chiusura},
    {"seconda_dopo_la_prima", "C.UTF-8", marca + marca + "e\n",
     menu + nonvalida + menu + chiusura},
    {"come_scelta_su_un_altra_riga", "C.UTF-8", "x\n" + marca + "e\n",
     menu + nonvalida + menu + nonvalida + menu + chiusura},
    {"come_scelta_in_un_byte_per_carattere", "C", "x\n" + marca + "e\n",
     menu + nonvalida + menu + nonvalida + menu + nonvalida + menu + nonvalida + menu +
         chiusura},
    {"nella_parola", "C.UTF-8", "c\n" + marca + "!\ne\n",
     menu + criptatura(marca + "!", marca + "!") + menu + chiusura},
    {"incompleta_all_inizio", "C.UTF-8", "\xef\xbb\ne\n",
     menu + nonvalida + menu + chiusura},
    {"primo_byte_e_poi_niente", "C.UTF-8", "\xef", menu + nonvalida + fine},
};

INSTANTIATE_TEST_SUITE_P(Inizio, Marche, testing::ValuesIn(marche),
                         testing::PrintToStringParamName());

// Text in UTF-16 is refused before the first screen, with its byte order
// mark or without: no output, a message that says how to save the file
// instead, and status 1.
struct Sedici {
    const char *nome;
    std::vector<std::string> pezzi; // written one after another
};

// Standard input that gives `pezzi` in turn, each once the one before was read.
Avvio apezzi(const std::vector<std::string> &pezzi)
{
    Avvio avvio;
    avvio.apezzi = true;
    avvio.ingresso = [pezzi, dato = size_t{0}](std::string &pezzo) mutable {
        if (dato == pezzi.size())
            return false;
        pezzo = pezzi[dato++];
        return true;
    };
    return avvio;
}

class Utf16 : public testing::TestWithParam<Sedici> {};

TEST_P(Utf16, RifiutatoPrimaDellaPrimaSchermata)
{
    const Esito esito = esegui(apezzi(GetParam().pezzi));
    ASSERT_TRUE(esito.terminato) << racconta(esito);
    EXPECT_EQ(esito.stato, 1);
    EXPECT_EQ(esito.uscita, "");
    EXPECT_NE(esito.errore.find("UTF-16"), std::string::npos) << esito.errore;
    EXPECT_NE(esito.errore.find("salvare il file come UTF-8\n"), std::string::npos)
        << esito.errore;
}

// The choices c and e, a line each, as PowerShell 5's > writes them.
const std::string cepiccola("c\0\r\0\n\0e\0\r\0\n\0", 12);
const std::string cegrande("\0c\0\r\0\n\0e\0\r\0\n", 12);

const Sedici sedici[] = {
    {"little_endian", {"\xff\xfe" + cepiccola}},
    {"big_endian", {"\xfe\xff" + cegrande}},
    {"solo_la_marca", {"\xff\xfe"}},
    {"little_endian_senza_marca", {cepiccola}},
    {"big_endian_senza_marca", {cegrande}},
    {"uno_spazio_per_primo", {std::string(" \0c\0\n\0", 6)}},
    {"una_tilde_senza_altro", {std::string("~\0", 2)}},
    {"big_endian_un_solo_carattere", {std::string("\0c", 2)}},
    {"il_nul_in_una_scrittura_dopo", {"c", cepiccola.substr(1)}},
    {"la_marca_in_due_scritture", {"\xff", "\xfe" + cepiccola}},
};

INSTANTIATE_TEST_SUITE_P(Inizio, Utf16, testing::ValuesIn(sedici),
                         testing::PrintToStringParamName());

// And it reads no further than the two bytes that tell: the rest of the
// input is there for whoever reads it next.
struct Resto {
    const char *nome;
    const char *formato; // the input, as printf writes it
};

class Utf16Resto : public testing::TestWithParam<Resto> {};

TEST_P(Utf16Resto, NienteOltreIPrimiDue)
{
    const std::string comando = std::string("printf '") + GetParam().formato +
                                "abc' | { '" + CIFRARIO_BINARIO +
                                "' 2>/dev/null; echo \" $?\"; cat; }";
    FILE *shell = popen(comando.c_str(), "r");
    ASSERT_NE(shell, nullptr) << std::strerror(errno);
    std::string uscita;
    char pezzo[256];
    for (size_t letti; (letti = std::fread(pezzo, 1, sizeof pezzo, shell)) > 0;)
        uscita.append(pezzo, letti);
    EXPECT_EQ(pclose(shell), 0);
    EXPECT_EQ(uscita, " 1\nabc");
}

const Resto resti[] = {
    {"la_marca", "\\377\\376"},
    {"senza_marca", "c\\000"},
};

INSTANTIATE_TEST_SUITE_P(Inizio, Utf16Resto, testing::ValuesIn(resti),
                         testing::PrintToStringParamName());

// A CR is a line end only right before a LF, wherever the reads part them;
// anywhere else it is a character of the line.
struct Ritorno {
    const char *nome;
    std::vector<std::string> pezzi; // written one after another
    std::string uscita;
};

class Ritorni : public testing::TestWithParam<Ritorno> {
protected:
    void SetUp() override
    {
        if (CIFRARIO_SPOSTAMENTO != 3)
            GTEST_SKIP() << "the transcript is written for a shift of 3";
    }
};

TEST_P(Ritorni, SoloCrLfFinisceLaRiga)
{
    Esito esito = esegui(apezzi(GetParam().pezzi));
    ASSERT_TRUE(esito.terminato) << racconta(esito);
    EXPECT_EQ(esito.stato, 0);
    EXPECT_EQ(esito.uscita, GetParam().uscita);
}

const Ritorno ritorni[] = {
    {"cr_solitario_nella_parola",
     {"c\r\nab\rcd\r\ne\r\n"},
     menu + criptatura("ab\rcd", "de\rfg") + menu + chiusura},
    {"due_cr_prima_del_lf",
     {"c\nab\r\r\ne\n"},
     menu + criptatura("ab\r", "de\r") + menu + chiusura},
    {"cr_in_fondo_all_ingresso",
     {"c\nabc\r"},
     menu + criptatura("abc\r", "def\r") + fine},
    {"cr_e_lf_in_due_scritture",
     {"c\r", "\nCiao\r", "\ne\r", "\n"},
     menu + criptatura("Ciao", "fldr") + menu + chiusura},
    {"riga_lunga_in_cr_lf",
     {"c\r\n" + std::string(60, 'a') + "\r\nd\r\nfldr\r\ne\r\n"},
     menu + criptatura(std::string(49, 'a'), std::string(49, 'd')) + menu +
         decriptatura("fldr", "ciao") + menu + chiusura},
};

INSTANTIATE_TEST_SUITE_P(Windows, Ritorni, testing::ValuesIn(ritorni),
                         testing::PrintToStringParamName());

// A word cut at 49 bytes: a UTF-8 character those bytes would split is left
// out whole, whatever the locale, and any byte that starts no character
// stays. The rest of the line goes either way.
struct Taglio {
    const char *nome;
    const char *codifica; // LANG
    size_t lettere;       // so many a, then
    std::string carattere;
    size_t tenuti; // bytes of it kept
};

class Tagli : public testing::TestWithParam<Taglio> {};

TEST_P(Tagli, LaParolaFinisceAUnCarattereIntero)
{
    const Taglio &t = GetParam();
    const std::string scritta = std::string(t.lettere, 'a') + t.carattere + "zzzz";
    Avvio avvio;
    avvio.ingresso = unavolta("c\n" + scritta + "\ne\n");
    avvio.codifica = t.codifica;
    const Esito esito = esegui(avvio);
    ASSERT_TRUE(esito.terminato) << racconta(esito);
    const std::string resto = t.carattere.substr(0, t.tenuti);
    const std::string a(t.lettere, 'a');
    const std::string d(t.lettere, immaginiqui[0]);
    EXPECT_EQ(esito.uscita, menu + criptatura(a + resto, d + resto) + menu + chiusura);
}

const std::string e = "\xc3\xa8";               // two bytes
const std::string euro = "\xe2\x82\xac";        // three
const std::string faccina = "\xf0\x9f\x98\x80"; // four

const Taglio tagli[] = {
    {"due_byte_a_cavallo", "C.UTF-8", 48, e, 0},
    {"tre_byte_a_cavallo", "C.UTF-8", 47, euro, 0},
    {"tre_byte_con_uno_solo_dentro", "C.UTF-8", 48, euro, 0},
    {"tre_byte_che_finiscono_al_49", "C.UTF-8", 46, euro, 3},
    {"quattro_byte_a_cavallo", "C.UTF-8", 46, faccina, 0},
    {"quattro_byte_che_finiscono_al_49", "C.UTF-8", 45, faccina, 4},
    // Bytes that start no character, at the cut.
    {"f8_al_49", "C.UTF-8", 48, "\xf8\x80", 1},
    {"ff_al_49", "C.UTF-8", 48, "\xff\x80\x80", 1},
    {"f5_al_48", "C.UTF-8", 47, "\xf5\x80\x80", 2},
    {"c0_al_49", "C.UTF-8", 48, "\xc0\x80", 1},
    {"seguito_solitario_al_49", "C.UTF-8", 48, "\x80\x80", 1},
    {"seguiti_dopo_una_lettera", "C.UTF-8", 46, "\xc3\xa8\x80\x80", 3},
    // A lead byte whose character the line does not go on with.
    {"testa_senza_seguito", "C.UTF-8", 48, "\xc3", 1},
    {"testa_di_tre_con_un_solo_seguito", "C.UTF-8", 48, "\xe2\x82", 1},
    // Bytes that make no character: a surrogate, a character written long,
    // one past U+10FFFF.
    {"surrogato_a_cavallo", "C.UTF-8", 47, "\xed\xa0\x80", 2},
    {"troppo_lungo_a_cavallo", "C.UTF-8", 47, "\xe0\x80\x80", 2},
    {"oltre_10ffff_a_cavallo", "C.UTF-8", 46, "\xf4\x90\x80\x80", 3},
    // A NUL ends the word shown, and the cut is at byte 49 all the same: a
    // lead byte before the NUL is no character cut.
    {"nul_prima_del_taglio", "C.UTF-8", 3,
     "\xc3" + std::string(1, '\0') + std::string(44, 'b') + "\xa8", 1},
    // In the "C" locale, or with none, the same: a byte is a character there,
    // and both of a letter's are left out.
    {"due_byte_in_c", "C", 48, e, 0},
    {"tre_byte_in_c", "C", 47, euro, 0},
    {"quattro_byte_senza_locale", nullptr, 46, faccina, 0},
    {"testa_senza_seguito_in_c", "C", 48, "\xc3", 1},
    {"surrogato_a_cavallo_senza_locale", nullptr, 47, "\xed\xa0\x80", 2},
};

INSTANTIATE_TEST_SUITE_P(Codifiche, Tagli, testing::ValuesIn(tagli),
                         testing::PrintToStringParamName());

// --help and --version, alone, answer on standard output with status 0 and
// read nothing; any other command line is refused in one line on standard
// error, status 2, before any screen.
struct Argomenti {
    const char *nome;
    std::vector<std::string> argomenti;
    int stato;
    std::vector<std::string> inuscita; // each on standard output, in order
    std::string inerrore;              // the one line on standard error holds it
    const char *fileuscita = nullptr;  // the output goes there instead
};

class Riga : public testing::TestWithParam<Argomenti> {};

TEST_P(Riga, SoloAiutoEVersione)
{
    const Argomenti &a = GetParam();
    Avvio avvio;
    avvio.ingresso = unavolta("c\nciao\ne\n");
    avvio.argomenti = a.argomenti;
    avvio.fileuscita = a.fileuscita;
    const Esito esito = esegui(avvio);
    ASSERT_TRUE(esito.terminato) << racconta(esito);
    EXPECT_EQ(esito.stato, a.stato);
    size_t dove = 0;
    for (const std::string &pezzo : a.inuscita) {
        dove = esito.uscita.find(pezzo, dove);
        ASSERT_NE(dove, std::string::npos) << pezzo << " not in:\n" << esito.uscita;
    }
    if (a.inuscita.empty()) {
        EXPECT_EQ(esito.uscita, "");
    }
    EXPECT_EQ(esito.uscita.find(copione::eco), std::string::npos) << "a word was read";
    if (a.inerrore.empty()) {
        EXPECT_EQ(esito.errore, "");
    } else {
        EXPECT_NE(esito.errore.find(a.inerrore), std::string::npos) << esito.errore;
        EXPECT_EQ(esito.errore.find('\n'), esito.errore.size() - 1) << esito.errore;
    }
}

const std::string posti =
    std::to_string(CIFRARIO_SPOSTAMENTO) + (CIFRARIO_SPOSTAMENTO == 1 ? " posto" : " posti");
const std::string rifiuto = "argomento non previsto: ";

const Argomenti righe[] = {
    {"aiuto",
     {"--help"},
     0,
     {"Uso: cifrario [--help | --version]\n", "si sposta di " + posti,
      "cifrario < parole.txt", "\nLa guida: man cifrario\n"},
     ""},
    {"versione",
     {"--version"},
     0,
     {"cifrario " CIFRARIO_VERSIONE ", spostamento di " + posti + "\n"},
     ""},
    {"sconosciuto", {"-h"}, 2, {}, rifiuto + "'-h'"},
    {"un_file",
     {"parole.txt"},
     2,
     {},
     rifiuto + "'parole.txt'; un file di parole si legge"},
    {"vuoto", {""}, 2, {}, rifiuto + "''"},
    {"uno_di_troppo_dopo_l_aiuto", {"--help", "x"}, 2, {}, rifiuto + "'x'"},
    {"due_giusti_insieme", {"--version", "--help"}, 2, {}, rifiuto + "'--help'"},
    {"la_barra_solo_su_windows", {"/?"}, 2, {}, rifiuto + "'/?'"},
    // An answer that could not be written is no success.
    {"aiuto_su_un_uscita_piena", {"--help"}, 1, {}, "impossibile scrivere", "/dev/full"},
};

INSTANTIATE_TEST_SUITE_P(Argomenti, Riga, testing::ValuesIn(righe),
                         testing::PrintToStringParamName());

// Into a pipe or a file the program writes its text alone, whatever the
// terminal type: a screen's clear is for a terminal.
struct Uscita {
    const char *nome;
    const char *terminale; // TERM, or unset when null
    bool file;             // the output is a file, not a pipe
};

class Uscite : public testing::TestWithParam<Uscita> {};

TEST_P(Uscite, NessunaPuliziaFuoriDaUnTerminale)
{
    const Uscita &u = GetParam();
    char percorso[] = "/tmp/cifrario-uscita-XXXXXX";
    const int file = u.file ? mkstemp(percorso) : -1;
    ASSERT_TRUE(!u.file || file >= 0) << std::strerror(errno);
    Avvio avvio;
    avvio.ingresso = unavolta("x\ne\n");
    avvio.terminale = u.terminale;
    avvio.fileuscita = u.file ? percorso : nullptr;
    Esito esito = esegui(avvio);
    if (u.file) {
        std::ifstream letto(percorso, std::ios::binary);
        esito.uscita.assign(std::istreambuf_iterator<char>(letto), {});
        close(file);
        std::remove(percorso);
    }
    ASSERT_TRUE(esito.terminato) << racconta(esito);
    EXPECT_EQ(esito.stato, 0);
    EXPECT_EQ(esito.uscita, menu + nonvalida + menu + chiusura);
}

const Uscita uscite[] = {
    {"tubo_xterm", "xterm", false},
    {"tubo_linux", "linux", false},
    {"tubo_term_assente", nullptr, false},
    {"tubo_term_sconosciuto", "terminale-che-non-esiste", false},
    {"file_xterm", "xterm", true},
    {"file_dumb", "dumb", true},
};

INSTANTIATE_TEST_SUITE_P(Terminali, Uscite, testing::ValuesIn(uscite),
                         testing::PrintToStringParamName());

} // namespace
