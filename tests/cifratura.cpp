#include "cifratura.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

struct Caso {
    const char *nome;
    bool decifra; // decripta instead of cripta
    const char *sorgente;
    const char *attesa;       // the destination's text
    const char *sorgentedopo; // the source's text afterwards
};

void PrintTo(const Caso &caso, std::ostream *os)
{
    *os << caso.nome;
}

// The expected texts are worked out by hand for a shift of 3.
class Trasformazione : public testing::TestWithParam<Caso> {
protected:
    void SetUp() override
    {
        if (spostamento != 3)
            GTEST_SKIP() << "the cases are written for a shift of 3";
        caricaalfabeto();
    }
};

TEST_P(Trasformazione, ScriveIlTestoAttesoELasciaIlRestoDellaDestinazione)
{
    const Caso &caso = GetParam();
    char sorgente[lunghezzatesto] = {};
    std::strcpy(sorgente, caso.sorgente);
    // Whatever an earlier command left in the destination must not show.
    char destinazione[lunghezzatesto];
    std::memset(destinazione, '#', sizeof destinazione);

    if (caso.decifra)
        decripta(sorgente, destinazione);
    else
        cripta(sorgente, destinazione);

    EXPECT_EQ(std::string(destinazione), caso.attesa);
    EXPECT_EQ(std::string(sorgente), caso.sorgentedopo);
    const size_t fine = std::strlen(caso.sorgente);
    EXPECT_EQ(i, static_cast<int>(fine));
    for (size_t k = fine + 1; k < sizeof destinazione; k++)
        ASSERT_EQ(destinazione[k], '#') << "slot " << k << " was touched";
}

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
    {"decripta_lascia_le_maiuscole", true, "Fldr PRQGR", "Fiao PRQGR", "Fldr PRQGR"},
    {"decripta_lascia_cifre_segni_e_utf8", true, "2+2 \xc3\xa8 g", "2+2 \xc3\xa8 d",
     "2+2 \xc3\xa8 g"},
};

INSTANTIATE_TEST_SUITE_P(Casi, Trasformazione, testing::ValuesIn(casi),
                         [](const testing::TestParamInfo<Caso> &info) {
                             return std::string(info.param.nome);
                         });

TEST(Alfabeto, ContieneLeVentiseiLettereEPoiSoloNul)
{
    caricaalfabeto();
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
    cripta(sorgente, criptato);
    decripta(criptato, decriptato);
    EXPECT_EQ(std::string(decriptato), " abcdefghijklm nopqrstuvwxyz  abcxyz");
    EXPECT_NE(std::string(criptato), std::string(decriptato));
}

} // namespace
