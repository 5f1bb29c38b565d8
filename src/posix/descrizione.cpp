// The terminal's description: how it clears the screen, how the editor
// moves over its line, and how it marks a paste, looked up once at start
// for TERM.
#include "descrizione.h"

#include <cstring>
#include <string>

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
// The keypad's application codes (DECKPAM) and its digits (DECKPNM), and
// the question that xterm, PuTTY, urxvt and mlterm answer with their type
// and version (secondary device attributes).
const char applicazione[] = "\x1b=";
const char numerico[] = "\x1b>";
const char chichiedo[] = "\x1b[>c";

// A string of the description, or null where it has none.
const char *valore(const char *nome)
{
    const char *trovato = tigetstr(const_cast<char *>(nome));
    return trovato == reinterpret_cast<char *>(-1) ? nullptr : trovato;
}

// The bytes from `da` to `a`, copied. The padding marks ($<5>, $<1/>) are
// left out, so that a terminal and a pipe get the same bytes: no terminal of
// today needs the delay.
Sequenza copia(const char *da, const char *a)
{
    Sequenza sequenza = {};
    for (const char *c = da; c < a; c++) {
        const char *chiusa = c[0] == '$' && c[1] == '<' ? std::strchr(c, '>') : nullptr;
        if (chiusa != nullptr && chiusa < a)
            c = chiusa;
        else if (sequenza.lunghezza < sizeof sequenza.byte)
            sequenza.byte[sequenza.lunghezza++] = *c;
    }
    return sequenza;
}

Sequenza cerca(const char *nome)
{
    const char *trovato = valore(nome);
    return trovato == nullptr ? Sequenza{}
                              : copia(trovato, trovato + std::strlen(trovato));
}

// A move by a count, where the description writes the count in decimal
// between two fixed strings, as every terminal of today does: two counts
// tried must give the same strings around them.
Parametrica cercaparametrica(const char *nome)
{
    const char *modello = valore(nome);
    if (modello == nullptr)
        return {};
    const std::string uno = tiparm(modello, 1234);
    const std::string due = tiparm(modello, 5678);
    const size_t dove = uno.find("1234");
    if (dove == std::string::npos ||
        due != uno.substr(0, dove) + "5678" + uno.substr(dove + 4))
        return {};
    return {copia(uno.data(), uno.data() + dove),
            copia(uno.data() + dove + 4, uno.data() + uno.size())};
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

bool contiene(const Sequenza &sequenza, const char *testo)
{
    const std::string byte(sequenza.byte, sequenza.lunghezza);
    return byte.find(testo) != std::string::npos;
}

bool vuota(const Sequenza &sequenza)
{
    return sequenza.lunghezza == 0;
}

// The clear of TERM's entry, then its E3 (clear the scrollback) when it has
// one; an entry without a clear leaves the screen as it is. The keypad's
// mode, in which the entry's keys are what the terminal sends (st sends
// others without it); where it asks for the keypad's application codes,
// which PuTTY's sends whatever Num Lock says, the terminal is asked who it
// is. Bracketed paste with the entry's own strings, marked as the keys are
// read; where it has none, as shells' editors switch it, which a terminal
// without the mode ignores.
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
    d.mosse.sinistra = cerca("cub1");
    d.mosse.destra = cerca("cuf1");
    d.mosse.finoriga = cerca("el");
    d.mosse.susu = cercaparametrica("cuu");
    d.mosse.asinistra = cercaparametrica("cub");
    d.mosse.adestra = cercaparametrica("cuf");
    d.mosse.inseriscine = cercaparametrica("ich");
    d.mosse.elimina = cerca("dch1");
    d.mosse.eliminane = cercaparametrica("dch");
    const bool am = tigetflag(const_cast<char *>("am")) > 0;
    const bool xenl = tigetflag(const_cast<char *>("xenl")) > 0;
    d.mosse.margine = !am ? Margine::resta : xenl ? Margine::sospende : Margine::avvolge;
    d.tastierinoacceso = cerca("smkx");
    d.tastierinospento = cerca("rmkx");
    if (contiene(d.tastierinoacceso, applicazione)) {
        d.chiedinome = nota(chichiedo);
        d.cifre = nota(numerico);
    }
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
