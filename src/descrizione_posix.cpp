// The terminal's description: how it clears the screen, how a line is
// drawn again, and how it marks a paste, looked up once at start for TERM.
#include "console_posix.h"

#include <cstring>
#include <iterator>

#include <unistd.h>

#ifdef CIFRARIO_TERMINFO
#include <term.h> // last: it defines macros with common names
#endif

Sequenza pulizia = {};
Sequenza incollaattiva = {};
Sequenza incollaspenta = {};
Sequenza inizioincollato = {};
Sequenza fineincollato = {};
Sequenza suriga = {};
Sequenza cancellasotto = {};

namespace {

// The clear as today's terminals take it, for a terminal nobody describes.
const char pulizianota[] = "\x1b[H\x1b[2J\x1b[3J";

#ifdef CIFRARIO_TERMINFO
// The string is copied: the line library reads the description again later
// and replaces the current one. Its padding marks ($<5>, $<1/>) are left
// out, so that a terminal and a pipe get the same bytes: no terminal of
// today needs the delay.
void aggiungi(Sequenza &sequenza, const char *nome)
{
    const char *valore = tigetstr(const_cast<char *>(nome));
    if (valore == nullptr || valore == reinterpret_cast<char *>(-1))
        return;
    for (const char *c = valore; *c != '\0'; c++) {
        if (c[0] == '$' && c[1] == '<' && std::strchr(c, '>') != nullptr)
            c = std::strchr(c, '>');
        else if (sequenza.lunghezza < sizeof sequenza.byte)
            sequenza.byte[sequenza.lunghezza++] = *c;
    }
}

// The clear of TERM's entry, then its E3 (clear the scrollback) when it has
// one; an entry without a clear leaves the screen as it is. Bracketed paste
// only where the entry has all four of its strings.
bool cerca()
{
    int esito = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &esito) != 0)
        return false;
    aggiungi(pulizia, "clear");
    if (pulizia.lunghezza > 0)
        aggiungi(pulizia, "E3");
    aggiungi(suriga, "cuu1");
    aggiungi(cancellasotto, "ed");
    aggiungi(incollaattiva, "BE");
    aggiungi(incollaspenta, "BD");
    aggiungi(inizioincollato, "PS");
    aggiungi(fineincollato, "PE");
    if (incollaattiva.lunghezza == 0 || incollaspenta.lunghezza == 0 ||
        inizioincollato.lunghezza == 0 || fineincollato.lunghezza == 0)
        senzaincollati();
    del_curterm(cur_term);
    return true;
}
#else
bool cerca()
{
    return false;
}
#endif

} // namespace

void cercadescrizione()
{
    if (cerca())
        return;
    std::memcpy(pulizia.byte, pulizianota, std::size(pulizianota) - 1);
    pulizia.lunghezza = std::size(pulizianota) - 1;
}

void senzaincollati()
{
    for (Sequenza *sequenza :
         {&incollaattiva, &incollaspenta, &inizioincollato, &fineincollato})
        sequenza->lunghezza = 0;
}
