// The main of every GoogleTest program here: it runs the tests and, under
// ctest, writes down why each skipped test was skipped, so that ctest can
// list the reasons at its end without -V.
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

struct Annotatore : testing::EmptyTestEventListener {
    std::string cartella;

    explicit Annotatore(const char *dove) : cartella(dove) {}

    void OnTestEnd(const testing::TestInfo &prova) override
    {
        const testing::TestResult &esito = *prova.result();
        if (!esito.Skipped())
            return;
        const std::string nome =
            std::string(prova.test_suite_name()) + "." + prova.name();
        std::string file = nome;
        for (char &c : file)
            if (c == '/')
                c = '_';
        std::string motivo = "(no reason given)";
        for (int k = 0; k < esito.total_part_count(); k++)
            if (esito.GetTestPartResult(k).skipped() &&
                *esito.GetTestPartResult(k).message() != '\0')
                motivo = esito.GetTestPartResult(k).message();
        std::ofstream(cartella + "/" + file) << motivo << '\n' << nome << '\n';
    }
};

} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (const char *cartella = std::getenv("CIFRARIO_SALTI"))
        testing::UnitTest::GetInstance()->listeners().Append(new Annotatore(cartella));
    return RUN_ALL_TESTS();
}
