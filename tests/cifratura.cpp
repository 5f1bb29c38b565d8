/*
 * Runs cripta and decripta over tables of cases and checks the text written, what the source has
 * become, where the shared index i stops and that the destination is untouched past its
 * terminator. Rows written for a shift of 3 are skipped under another one, while rows computed
 * from spostamento run under whatever shift is set. Two further tests check the loaded alphabet
 * and a round trip. Each test that runs calls caricaalfabeto before it looks at the alphabet or
 * transforms a text.
 */
#include "cifratura.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "copione.h"
#include "nomi.h"

namespace {

// The source is compared afterwards too, because cripta turns its capitals into lowercase in
// place, while decripta leaves it as it was.
struct Caso {
    const char *nome;
    bool decifra; // decripta instead of cripta
    std::string sorgente;
    std::string attesa;           // the destination's text
    std::string sorgentedopo;     // the source's text afterwards
    bool ognispostamento = false; // derived from the shift, not written for 3
};

// Most expected texts are worked out by hand for a shift of 3.
class Trasformazione : public testing::TestWithParam<Caso> {
protected:
    void SetUp() override
    {
        // A skip here returns from SetUp, and the body of the test does not run.
        if (spostamento != 3 && !GetParam().ognispostamento)
            GTEST_SKIP() << "the case is written for a shift of 3";
        caricaalfabeto();
    }
};

TEST_P(Trasformazione, ScriveIlTestoAttesoELasciaIlRestoDellaDestinazione)
{
    const Caso &caso = GetParam();
    char sorgente[lunghezzatesto] = {};
    // strcpy checks no bound, so a row's text must stay shorter than lunghezzatesto; the longest
    // here has 49 bytes.
    std::strcpy(sorgente, caso.sorgente.c_str());
    // Whatever an earlier command left in the destination must not show.
    char destinazione[lunghezzatesto];
    // The same filler shows later which slots were written.
    std::memset(destinazione, '#', sizeof destinazione);

    if (caso.decifra)
        decripta(sorgente, destinazione);
    else
        cripta(sorgente, destinazione);

    EXPECT_EQ(std::string(destinazione), caso.attesa);
    EXPECT_EQ(std::string(sorgente), caso.sorgentedopo);
    // Bytes count here, not characters: "perché €" has 8 characters but 11 bytes, so i must stop
    // at 11, slot 11 holds the terminator and the filler must start at slot 12.
    const size_t fine = caso.sorgente.size();
    EXPECT_EQ(i, static_cast<int>(fine));
    for (size_t k = fine + 1; k < sizeof destinazione; k++)
        ASSERT_EQ(destinazione[k], '#') << "slot " << k << " was touched";
}

// A hex escape swallows whatever hex digits follow it, so a letter from a to f right after one
// needs a split literal.
const Caso casi[] = {
    {"cripta_lettere", false, "ciao", "fldr", "ciao"},
    {"cripta_a_capo_alla_fine", false, "xyz", "abc", "xyz"},
    {"cripta_tutto_l_alfabeto", false, "abcdefghijklmnopqrstuvwxyz",
     "defghijklmnopqrstuvwxyzabc", "abcdefghijklmnopqrstuvwxyz"},
    {"cripta_spazi_in_testa_doppi_e_in_coda", false, "  a  b ", "  d  e ", "  a  b "},
    {"cripta_vuota", false, "", "", ""},
    {"cripta_solo_spazi", false, "   ", "   ", "   "},
    {"cripta_piega_le_maiuscole", false, "Ciao Mondo XYZ", "fldr prqgr abc",
     "ciao mondo xyz"},
    {"cripta_lascia_cifre_e_segni", false, "a1,b.\t-\r!", "d1,e.\t-\r!", "a1,b.\t-\r!"},
    {"cripta_lascia_l_utf8", false, "perch\xc3\xa9 \xe2\x82\xac",
     "shufk\xc3\xa9 \xe2\x82\xac", "perch\xc3\xa9 \xe2\x82\xac"},
    {"cripta_49_caratteri", false, "abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuv",
     "defghijklmnopqrstuvwxyzabc defghijklmnopqrstuvwxy",
     "abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuv"},
    {"decripta_lettere", true, "fldr", "ciao", "fldr"},
    {"decripta_a_capo_all_inizio", true, "abc", "xyz", "abc"},
    {"decripta_spazi_in_testa_doppi_e_in_coda", true, " d  e  ", " a  b  ", " d  e  "},
    {"decripta_vuota", true, "", "", ""},
    {"decripta_le_maiuscole_in_maiuscolo", true, "Fldr PRQGR", "Ciao MONDO", "Fldr PRQGR"},
    {"decripta_le_maiuscole_a_capo_all_inizio", true, "ABC xyZ", "XYZ uvW", "ABC xyZ"},
    {"decripta_lascia_cifre_segni_e_utf8", true, "2+2 \xc3\xa8 g", "2+2 \xc3\xa8 d",
     "2+2 \xc3\xa8 g"},
};

// Rows that hold for any shift: every letter, both ends of the alphabet
// included, goes to its image in the turned alphabet, and back.
const std::string immagini = copione::immagini(spostamento);

// With a shift of 3, immagini starts with 'd' and ends with 'c', so " z a " becomes " c d ". These
// rows copy immagini, which must therefore stay defined above them.
const Caso derivati[] = {
    {"cripta_ogni_lettera_nella_sua_immagine", false, copione::lettere, immagini,
     copione::lettere, true},
    {"cripta_ogni_maiuscola_come_minuscola", false, copione::maiuscole, immagini,
     copione::lettere, true},
    {"decripta_ogni_immagine_nella_sua_lettera", true, immagini, copione::lettere,
     immagini, true},
    {"decripta_ogni_maiuscola_nella_sua_lettera_maiuscola", true, copione::inmaiuscolo(immagini),
     copione::maiuscole, copione::inmaiuscolo(immagini), true},
    {"cripta_gli_estremi_tra_spazi", false, " z a ",
     std::string(" ") + immagini.back() + ' ' + immagini.front() + ' ', " z a ", true},
};

INSTANTIATE_TEST_SUITE_P(Spostamento, Trasformazione, testing::ValuesIn(derivati),
                         testing::PrintToStringParamName());

INSTANTIATE_TEST_SUITE_P(Casi, Trasformazione, testing::ValuesIn(casi),
                         testing::PrintToStringParamName());

TEST(Alfabeto, ContieneLeVentiseiLettereEPoiSoloNul)
{
    caricaalfabeto();
    // The explicit length takes 26 characters whether or not a terminator follows.
    EXPECT_EQ(std::string(alfabeto, 26), "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(i, 26);
    for (int k = 26; k < lunghezzatesto; k++)
        EXPECT_EQ(alfabeto[k], '\0');
}

// Holds for any shift: decrypting an encryption gives the text in lowercase.
TEST(AndataERitorno, RidaIlTestoInMinuscolo)
{
    caricaalfabeto();
    char sorgente[lunghezzatesto] = " ABCDEFGHIJKLM nopqrstuvwxyz  abcXYZ";
    char criptato[lunghezzatesto];
    char decriptato[lunghezzatesto];
    // The order matters: cripta folds the capitals, and decripta, which keeps case, then gives
    // lowercase back.
    cripta(sorgente, criptato);
    decripta(criptato, decriptato);
    EXPECT_EQ(std::string(decriptato), " abcdefghijklm nopqrstuvwxyz  abcxyz");
    // Without this, a shift that changes nothing, such as 0, would pass the round trip.
    EXPECT_NE(std::string(criptato), std::string(decriptato));
}

} // namespace
