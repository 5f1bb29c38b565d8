// POSIX host: the screen the program writes to, its clear, and the pause.
// No shell is ever started.
#include "console_posix.h"
#include "console.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

std::string schermata;

namespace {

const char testopausa[] = "Premere un tasto per continuare . . . ";
// The screen's record keeps this much, whole lines, however long the
// program goes without a clear.
const size_t schermatamassima = 16384;

bool interminale = false;     // keys are read from a terminal
bool uscitaterminale = false; // standard output is a terminal

} // namespace

bool scrivitutto(const char *da, const char *fine)
{
    while (da < fine) {
        ssize_t scritti = write(STDOUT_FILENO, da, static_cast<size_t>(fine - da));
        if (scritti < 0 && errno == EINTR)
            continue;
        if (scritti <= 0)
            return false;
        da += scritti;
    }
    return true;
}

namespace {

// On a terminal, output waits here until a read or a pause needs it on
// screen, as it would in std::cout's own buffer. Its last line is the one
// the key is read on, which the reader draws itself once it has the keys.
// What leaves since the last clear is kept, to be drawn again.
struct Schermo : std::streambuf {
    char spazio[8192];
    const char *pulito = nullptr; // the last clear ends here, in `spazio`

    Schermo() { setp(spazio, spazio + sizeof spazio); }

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
        pulito = nullptr;
        setp(spazio, spazio + sizeof spazio);
        return da;
    }

    bool scrivi(const char *fine)
    {
        const char *da = svuota(fine);
        return scrivitutto(da, fine);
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
        schermata.clear();
        pulito = pptr();
    }
};

Schermo *schermo = nullptr;

} // namespace

void suschermo(const std::string &testo)
{
    schermata += testo;
    if (schermata.size() <= schermatamassima)
        return;
    const size_t via = schermata.find('\n', schermata.size() - schermatamassima / 2);
    schermata.erase(0, via == std::string::npos ? schermata.size() : via + 1);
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

bool scrivitutto(const std::string &byte)
{
    if (scrivitutto(byte.data(), byte.data() + byte.size()))
        return true;
    // As std::cout's own buffer would: the program then ends saying so.
    std::cout.setstate(std::ios::badbit);
    return false;
}

// The terminal a pause takes its key from: standard input, or, where that is
// a pipe or a file and a person watches the output, the controlling
// terminal; the input stays the program's. None without either.
int terminaletasti()
{
    if (isatty(STDIN_FILENO))
        return STDIN_FILENO;
    if (!uscitaterminale)
        return -1;
    return open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

void apriconsole()
{
    // Only a terminal is cleared: a file or a pipe gets the text alone.
    uscitaterminale = isatty(STDOUT_FILENO);
    if (uscitaterminale)
        cercadescrizione();
    const int tasti = terminaletasti();
    interminale = tasti >= 0 && apriterminale(tasti);
    if (tasti > STDERR_FILENO && !interminale)
        close(tasti);
    if (interminale)
        std::atexit(congedaterminale); // whatever was typed and never read
                                       // is not the shell's to run
    const bool scrivibile = interminale && uscitaterminale;
    if (!scrivibile || !disegnabile())
        senzaincollati(); // the marks belong where the editor draws
    if (scrivibile) {
        // Never destroyed: std::cout is flushed at exit, after static
        // objects are gone.
        schermo = new Schermo;
        std::cout.rdbuf(schermo);
    }
    // The reader's echo belongs on a screen, not in a redirected output.
    if (!isatty(STDIN_FILENO))
        apririghe(Lettura::tubo);
    else if (scrivibile && disegnabile())
        apririghe(Lettura::editore);
    else
        apririghe(Lettura::kernel);
}

bool testoutf8()
{
    static const bool utf8 =
        std::strcmp(nl_langinfo_l(CODESET, localeutente()), "UTF-8") == 0;
    return utf8;
}

void pulisci()
{
    std::cout.write(pulizia.byte, static_cast<std::streamsize>(pulizia.lunghezza));
    if (schermo != nullptr)
        schermo->pulisci();
}

void pausa()
{
    std::cout << testopausa;
    // With no terminal to take a key from, nobody waits, and the input's
    // next character belongs to the program. On a terminal the key must not
    // meet the kernel's line mode: the terminal changes before the message
    // shows.
    if (interminale) {
        tienitasti(false);
        std::string prima, riga;
        if (prendiriga(prima, riga))
            scrivitutto(prima + riga);
        // After a stop or a new window size, the screen as it stood since its
        // clear, where the terminal can clear it; else the line alone again.
        if (schermo != nullptr && pulizia.lunghezza > 0) {
            const std::string tutto =
                std::string(pulizia.byte, pulizia.lunghezza) + schermata + riga;
            leggitasto(tutto, tutto);
        } else {
            leggitasto(riga, "");
        }
        ripristinaterminale();
    }
    std::cout << "\n";
}
