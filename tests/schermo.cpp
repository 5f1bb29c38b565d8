// The screen without a terminal: std::cout's buffer writing into a pipe,
// and the record it keeps to draw the screen again.
#include <csignal>
#include <iostream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "schermo.h"

namespace {

Sequenza sequenza(const std::string &testo)
{
    Sequenza s = {};
    testo.copy(s.byte, sizeof s.byte);
    s.lunghezza = testo.size();
    return s;
}

const std::string pulizia = "<P>";

// The screen writing into a pipe whose other end the test reads.
class Schermata : public testing::Test {
protected:
    int tubo[2] = {-1, -1};

    void apri(const std::string &cancella)
    {
        ASSERT_EQ(pipe(tubo), 0);
        fcntl(tubo[0], F_SETFL, O_NONBLOCK);
        aprischermo(tubo[1], sequenza(cancella));
    }

    void SetUp() override { apri(pulizia); }

    void TearDown() override
    {
        std::cout.clear();
        for (int fd : tubo)
            if (fd >= 0)
                close(fd);
    }

    // All that reached the pipe so far.
    std::string scritto()
    {
        std::string testo;
        char spazio[4096];
        for (ssize_t letti; (letti = read(tubo[0], spazio, sizeof spazio)) > 0;)
            testo.append(spazio, static_cast<size_t>(letti));
        return testo;
    }
};

// A read takes the output that waits, its last line apart: the prompt,
// which the reader draws itself. What comes before goes into the record.
TEST_F(Schermata, LaRigaDellaRichiestaEDiChiLeggeITasti)
{
    puliscischermo();
    std::cout << "prima\nseconda\nRichiesta : ";
    std::string prima, riga;
    ASSERT_TRUE(prendiriga(prima, riga));
    EXPECT_EQ(prima, pulizia + "prima\nseconda\n");
    EXPECT_EQ(riga, "Richiesta : ");
    EXPECT_EQ(scritto(), "") << "the reader writes it, in one piece with its drawing";
    EXPECT_EQ(ridisegno(), pulizia + "prima\nseconda\n");
}

// A clear starts the record again; what the screen showed before it is not
// drawn again, though all of it was written.
TEST_F(Schermata, UnaPuliziaRicominciaIlRicordo)
{
    std::cout << "vecchio\n";
    puliscischermo();
    std::cout << "nuovo\n";
    std::cout.flush();
    EXPECT_EQ(scritto(), "vecchio\n" + pulizia + "nuovo\n");
    EXPECT_EQ(ridisegno(), pulizia + "nuovo\n");
    puliscischermo();
    std::cout << "ancora\n" << std::flush;
    EXPECT_EQ(ridisegno(), pulizia + "ancora\n");
}

// More than the buffer holds leaves at once, and is kept all the same.
TEST_F(Schermata, UnUscitaPiuLungaDelBufferSiScriveESiRicorda)
{
    puliscischermo();
    const std::string lunga(10000, 'x');
    std::cout << lunga << "\n" << std::flush;
    EXPECT_EQ(scritto(), pulizia + lunga + "\n");
    EXPECT_EQ(ridisegno(), pulizia + lunga + "\n");
}

// However long the program goes without a clear, the record keeps 16 KiB
// at most, whole lines.
TEST_F(Schermata, IlRicordoTieneRigheIntere)
{
    puliscischermo();
    std::string righe;
    for (int k = 0; k < 300; k++)
        righe += std::string(99, static_cast<char>('a' + k % 26)) + "\n";
    suschermo(righe);
    const std::string tenuto = ridisegno().substr(pulizia.size());
    // Half of it at least, less the line cut.
    EXPECT_LE(tenuto.size(), 16384u);
    EXPECT_GE(tenuto.size(), 8192u - 100);
    ASSERT_FALSE(tenuto.empty());
    EXPECT_EQ(righe.compare(righe.size() - tenuto.size(), tenuto.size(), tenuto), 0)
        << "not the end of what was shown";
    EXPECT_EQ(righe[righe.size() - tenuto.size() - 1], '\n') << "a line cut";
}

// A terminal that cannot clear gets nothing drawn again.
TEST_F(Schermata, SenzaPuliziaNienteDaRidisegnare)
{
    TearDown();
    apri("");
    std::cout << "testo\n" << std::flush;
    EXPECT_EQ(ridisegno(), "");
}

// A write the terminal refuses is the output's failure, as std::cout's own
// buffer would have it.
TEST_F(Schermata, UnaScritturaRifiutataGuastaLUscita)
{
    signal(SIGPIPE, SIG_IGN);
    close(tubo[0]);
    tubo[0] = -1;
    EXPECT_FALSE(scrivitutto("x"));
    EXPECT_TRUE(std::cout.bad());
    std::cout.clear();
    std::cout << "y" << std::flush;
    EXPECT_TRUE(std::cout.bad());
}

} // namespace
