// The terminal's description: how it clears the screen, how the editor
// moves over its line, and how it marks a paste, looked up once at start
// for TERM.
#include "descrizione.h"

#include <cstring>

#include <term.h> // last: it defines macros with common names

namespace {

// The clear as today's terminals take it, for a terminal nobody describes.
const char pulizianota[] = "\x1b[H\x1b[2J\x1b[3J";
// Bracketed paste as today's terminals take it, and the marks around a
// paste that the keys are read with.
const char incollanoto[] = "\x1b[?2004h";
const char nonincollanoto[] = "\x1b[?2004l";
const char inizionoto[] = "\x1b[200~";
const char finenota[] = "\x1b[201~";

// The string is copied out of the description. Its padding marks ($<5>,
// $<1/>) are left out, so that a terminal and a pipe get the same bytes: no
// terminal of today needs the delay.
Sequenza cerca(const char *nome)
{
    Sequenza sequenza = {};
    const char *valore = tigetstr(const_cast<char *>(nome));
    if (valore == nullptr || valore == reinterpret_cast<char *>(-1))
        return sequenza;
    for (const char *c = valore; *c != '\0'; c++) {
        if (c[0] == '$' && c[1] == '<' && std::strchr(c, '>') != nullptr)
            c = std::strchr(c, '>');
        else if (sequenza.lunghezza < sizeof sequenza.byte)
            sequenza.byte[sequenza.lunghezza++] = *c;
    }
    return sequenza;
}

void aggiungi(Sequenza &a, const char *byte, size_t lunghezza)
{
    for (size_t k = 0; k < lunghezza && a.lunghezza < sizeof a.byte; k++)
        a.byte[a.lunghezza++] = byte[k];
}

void aggiungi(Sequenza &a, const Sequenza &b)
{
    aggiungi(a, b.byte, b.lunghezza);
}

Sequenza nota(const char *testo)
{
    Sequenza sequenza = {};
    aggiungi(sequenza, testo, std::strlen(testo));
    return sequenza;
}

bool uguale(const Sequenza &sequenza, const char *testo)
{
    return sequenza.lunghezza == std::strlen(testo) &&
           std::memcmp(sequenza.byte, testo, sequenza.lunghezza) == 0;
}

bool vuota(const Sequenza &sequenza)
{
    return sequenza.lunghezza == 0;
}

// The clear of TERM's entry, then its E3 (clear the scrollback) when it has
// one; an entry without a clear leaves the screen as it is. The keypad's
// mode, in which the entry's keys are what the terminal sends (st sends
// others without it). Bracketed paste with the entry's own strings, marked
// as the keys are read; where it has none, as shells' editors switch it,
// which a terminal without the mode ignores.
bool leggi(int terminale, Descrizione &d)
{
    int esito = 0;
    if (setupterm(nullptr, terminale, &esito) != 0)
        return false;
    d.pulizia = cerca("clear");
    if (!vuota(d.pulizia))
        aggiungi(d.pulizia, cerca("E3"));
    d.mosse.su = cerca("cuu1");
    d.mosse.sotto = cerca("ed");
    const bool am = tigetflag(const_cast<char *>("am")) > 0;
    const bool xenl = tigetflag(const_cast<char *>("xenl")) > 0;
    d.mosse.margine = !am ? Margine::resta : xenl ? Margine::sospende : Margine::avvolge;
    d.tastierinoacceso = cerca("smkx");
    d.tastierinospento = cerca("rmkx");
    d.incollaattiva = cerca("BE");
    d.incollaspenta = cerca("BD");
    const Sequenza inizio = cerca("PS");
    const Sequenza fine = cerca("PE");
    if (vuota(d.incollaattiva) && vuota(d.incollaspenta)) {
        d.incollaattiva = nota(incollanoto);
        d.incollaspenta = nota(nonincollanoto);
    }
    if (vuota(d.incollaattiva) || vuota(d.incollaspenta) ||
        !(vuota(inizio) || uguale(inizio, inizionoto)) ||
        !(vuota(fine) || uguale(fine, finenota)))
        d.incollaattiva = d.incollaspenta = Sequenza{};
    del_curterm(cur_term);
    return true;
}

} // namespace

Descrizione cercadescrizione(int terminale)
{
    Descrizione descrizione = {};
    if (!leggi(terminale, descrizione))
        descrizione.pulizia = nota(pulizianota);
    return descrizione;
}

bool disegnabile(const Descrizione &d)
{
    return !vuota(d.mosse.su) && !vuota(d.mosse.sotto) && !vuota(d.pulizia);
}

Sequenza unione(const Sequenza &prima, const Sequenza &dopo)
{
    Sequenza insieme = prima;
    aggiungi(insieme, dopo);
    return insieme;
}
