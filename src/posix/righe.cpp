// std::cin's lines. Typed at a terminal: edited by the program's own editor
// where the terminal can draw them, else as the kernel's own line mode gives
// them; either way whole lines, line end included, exactly what the
// kernel's line mode would have given. From a pipe or a file: as they come,
// a CR LF read as a line end, after a UTF-8 byte order mark at the start.
#include "righe.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>

#include <sys/ioctl.h>
#include <unistd.h>

#include "editore.h"
#include "inizio.h"
#include "lettura.h"
#include "modifica.h"
#include "schermo.h"
#include "terminale.h"

namespace {

Lettura lettura = Lettura::tubo;
Mosse mosse = {};
std::string riga; // the line being read by std::cin
Riga modificata;  // the line being edited, and what it keeps between lines
size_t limite = 0;
// Each prompt has its own: the menu's choices are no words. A row with no
// prompt goes on with the read of the prompt above it (an empty line at the
// menu is read again there), and with its history.
std::map<std::string, Cronologia> cronologie;
std::string richiestaincorso;

// Some pseudo-terminals report a size of 0 by 0.
Finestra misura()
{
    winsize dimensioni = {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &dimensioni) != 0 || dimensioni.ws_row == 0 ||
        dimensioni.ws_col == 0)
        return {24, 80};
    return {dimensioni.ws_row, dimensioni.ws_col};
}

// The prompt as it looks, tabs expanded: the editor counts its columns.
std::string espansa(const std::string &richiesta)
{
    std::string colonne;
    for (char c : richiesta) {
        if (c == '\t')
            colonne.append(8 - colonne.size() % 8, ' ');
        else
            colonne += c;
    }
    return colonne;
}

// Without the editor: the prompt, then a line as the kernel gives it, after
// a byte a key gave back.
bool leggisemplice()
{
    std::string prima, richiesta;
    if (!prendiriga(prima, richiesta) || !scrivitutto(prima + richiesta))
        return false;
    riga.clear();
    unsigned char reso = 0;
    if (resobyte(reso)) {
        riga += static_cast<char>(reso);
        if (reso == '\n')
            return true;
    }
    char spazio[4096];
    for (;;) {
        const ssize_t letti = read(STDIN_FILENO, spazio, sizeof spazio);
        if (letti < 0 && errno == EINTR)
            continue;
        if (letti > 0)
            riga.append(spazio, static_cast<size_t>(letti));
        riga = testodelkernel(riga);
        if (letti > 0 && riga.empty())
            continue; // no text, and no line end: an end of input mid-line
        // On screen much as the kernel echoed it, for a pause to draw it again.
        suschermo(richiesta + riga);
        return !riga.empty();
    }
}

// One edited line, its line end included; false at the end of input.
bool leggiedita()
{
    // The terminal is the editor's before the prompt shows: a key typed at
    // once must not meet the kernel's line mode.
    tienitasti(true);
    std::string fuori, ultima;
    if (!prendiriga(fuori, ultima)) {
        ripristinaterminale();
        return false;
    }
    const Canali terminale = {prossimotasto,          scrivitutto, misura,
                              dimensioniannunciate(), ridisegno,   mosse,
                              caratteriutente()};
    std::string letta;
    modificata.massimo = limite > 0 && limite < rigamassima ? limite : rigamassima;
    if (!ultima.empty())
        richiestaincorso = ultima;
    const bool accettata = modifica(terminale, fuori, espansa(ultima), modificata,
                                    cronologie[richiestaincorso], letta);
    riga = letta + "\n";
    suschermo(accettata ? ultima + riga : ultima);
    ripristinaterminale();
    return accettata && std::cout;
}

struct Tastiera : std::streambuf {
    int_type underflow() override
    {
        if (!(lettura == Lettura::editore ? leggiedita() : leggisemplice()))
            return traits_type::eof();
        setg(riga.data(), riga.data(), riga.data() + riga.size());
        return traits_type::to_int_type(*gptr());
    }
};

// Drops each CR right before a LF; the new length.
size_t senzaritorni(char *testo, size_t lunghezza)
{
    char *fine = testo + lunghezza;
    char *scritto = static_cast<char *>(std::memchr(testo, '\r', lunghezza));
    if (scritto == nullptr)
        return lunghezza;
    for (const char *c = scritto; c < fine; c++)
        if (!(*c == '\r' && c + 1 < fine && c[1] == '\n'))
            *scritto++ = *c;
    return static_cast<size_t>(scritto - testo);
}

// A file written on Windows ends its lines with CR LF, which a text stream
// there reads as a line end: so does this. A CR anywhere else stays, and
// one at the end of a read waits for the next byte to say which it is.
struct Tubo : std::streambuf {
    char spazio[65536];
    bool ritorno = false; // a CR held back
    char primi[3];        // the input's first bytes, read to see how it starts
    size_t restanti = 0;  // of them, those still the program's

    // The first bytes come before any others, as one read of their own.
    ssize_t leggi(char *dove, size_t quanti)
    {
        if (restanti == 0)
            return read(STDIN_FILENO, dove, quanti);
        std::memcpy(dove, primi, restanti);
        const size_t dati = restanti;
        restanti = 0;
        return static_cast<ssize_t>(dati);
    }

    int_type underflow() override
    {
        for (;;) {
            const size_t tenuto = ritorno ? 1 : 0;
            spazio[0] = '\r';
            const ssize_t letti = leggi(spazio + tenuto, sizeof spazio - tenuto);
            if (letti < 0 && errno == EINTR)
                continue;
            if (letti < 0) // as std::cin's own buffer would: the program says so
                std::cin.setstate(std::ios::badbit);
            size_t lunghezza = tenuto + static_cast<size_t>(std::max<ssize_t>(letti, 0));
            if (letti > 0) {
                lunghezza = senzaritorni(spazio, lunghezza);
                ritorno = spazio[lunghezza - 1] == '\r';
                lunghezza -= ritorno;
            } else {
                ritorno = false;
            }
            if (lunghezza == 0 && letti > 0)
                continue;
            if (lunghezza == 0)
                return traits_type::eof();
            setg(spazio, spazio, spazio + lunghezza);
            return traits_type::to_int_type(*gptr());
        }
    }
};

// Before the first screen, only the bytes that tell how the input starts:
// a UTF-8 byte order mark is skipped, UTF-16 refused, and anything else
// stays for the reads to come. An error is left to the first of them.
void leggiinizio(Tubo &tubo)
{
    size_t letti = 0;
    for (size_t resta; (resta = mancanti(tubo.primi, letti)) > 0;) {
        const ssize_t dati = read(STDIN_FILENO, tubo.primi + letti, resta);
        if (dati < 0 && errno == EINTR)
            continue;
        if (dati <= 0)
            break;
        letti += static_cast<size_t>(dati);
    }
    rifiutautf16(tubo.primi, letti, "UTF-8");
    // A mark is all that was read: nothing is left after it.
    tubo.restanti = letti - marcautf8(tubo.primi, letti);
}

} // namespace

void apririghe(Lettura come, const Mosse &comesimuove)
{
    lettura = come;
    mosse = comesimuove;
    // Never destroyed, like the screen's buffer.
    if (come == Lettura::tubo) {
        Tubo *tubo = new Tubo;
        leggiinizio(*tubo);
        std::cin.rdbuf(tubo);
        return;
    }
    std::cin.rdbuf(new Tastiera);
    // The tie would flush the prompt before the editor has the terminal.
    std::cin.tie(nullptr);
}

void limitarighe(size_t byte)
{
    limite = byte;
}
