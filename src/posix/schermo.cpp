#include "schermo.h"

#include <cerrno>
#include <iostream>

#include <unistd.h>

namespace {

// The record keeps this much, whole lines, however long the program goes
// without a clear.
const size_t schermatamassima = 16384;

int destinazione = STDOUT_FILENO;
Sequenza cancella = {};
std::string schermata; // what the screen shows since its last clear

bool scrivibyte(const char *da, const char *fine)
{
    while (da < fine) {
        ssize_t scritti = write(destinazione, da, static_cast<size_t>(fine - da));
        if (scritti < 0 && errno == EINTR)
            continue;
        if (scritti <= 0)
            return false;
        da += scritti;
    }
    return true;
}

// Output waits here until a read or a pause needs it on screen, as it
// would in std::cout's own buffer. Its last line is the one the key is read
// on, which the reader draws itself once it has the keys. What leaves since
// the last clear goes into the record.
struct Schermo : std::streambuf {
    char spazio[8192];
    const char *pulito = nullptr; // the last clear ends here, in `spazio`

    Schermo() { azzera(); }

    void azzera()
    {
        setp(spazio, spazio + sizeof spazio);
        pulito = nullptr;
    }

    // Empties the buffer of what waits up to `fine`, which the screen will
    // show: it goes into the record. Where it starts, in the buffer.
    const char *svuota(const char *fine)
    {
        const char *da = pbase();
        // A clear not yet written wipes all that comes before it.
        if (pulito == nullptr)
            suschermo(std::string(da, fine));
        else if (pulito <= fine)
            suschermo(std::string(pulito, fine));
        azzera();
        return da;
    }

    bool scrivi(const char *fine)
    {
        const char *da = svuota(fine);
        return scrivibyte(da, fine);
    }

    int_type overflow(int_type c) override
    {
        if (!scrivi(pptr()))
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }

    int sync() override { return scrivi(pptr()) ? 0 : -1; }

    void prendiriga(std::string &prima, std::string &riga)
    {
        const char *inizio = pptr();
        while (inizio > pbase() && inizio[-1] != '\n')
            inizio--;
        riga.assign(inizio, static_cast<size_t>(pptr() - inizio));
        prima.assign(svuota(inizio), inizio);
    }

    void pulisci()
    {
        sputn(cancella.byte, static_cast<std::streamsize>(cancella.lunghezza));
        schermata.clear();
        pulito = pptr();
    }
};

Schermo *schermo = nullptr;

} // namespace

void aprischermo(int uscita, const Sequenza &pulizia)
{
    // Never destroyed: std::cout is flushed at exit, after static objects
    // are gone.
    if (schermo == nullptr)
        schermo = new Schermo;
    schermo->azzera();
    schermata.clear();
    destinazione = uscita;
    cancella = pulizia;
    std::cout.rdbuf(schermo);
}

void puliscischermo()
{
    if (schermo != nullptr)
        schermo->pulisci();
}

bool scrivitutto(const std::string &byte)
{
    if (scrivibyte(byte.data(), byte.data() + byte.size()))
        return true;
    // As std::cout's own buffer would: the program then ends saying so.
    std::cout.setstate(std::ios::badbit);
    return false;
}

bool prendiriga(std::string &prima, std::string &riga)
{
    prima.clear();
    riga.clear();
    if (schermo == nullptr)
        return static_cast<bool>(std::cout.flush());
    schermo->prendiriga(prima, riga);
    return true;
}

void suschermo(const std::string &testo)
{
    schermata += testo;
    if (schermata.size() <= schermatamassima)
        return;
    const size_t via = schermata.find('\n', schermata.size() - schermatamassima / 2);
    schermata.erase(0, via == std::string::npos ? schermata.size() : via + 1);
}

std::string ridisegno()
{
    if (schermo == nullptr || cancella.lunghezza == 0)
        return "";
    return std::string(cancella.byte, cancella.lunghezza) + schermata;
}
