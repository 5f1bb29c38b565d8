// Keys read from the terminal: bytes as they come, the waits that tell a
// key cut short from one still coming, a whole key at the pause, and the
// locale the keys are read in.
#include "console_posix.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <langinfo.h>
#include <unistd.h>

namespace {

int restituito = -1; // a byte given back, or none
// One for the pause and the editor alike: a key that one of them left half
// read, as an ESC after a string cut short, is the other's to finish.
Decodifica decodificatore = adecodificare(localetasti);
// When the string still open started.
std::chrono::steady_clock::time_point iniziostringa;

bool soloascii(locale_t locale)
{
    const char *codifica = nl_langinfo_l(CODESET, locale);
    return std::strcmp(codifica, "ANSI_X3.4-1968") == 0 ||
           std::strcmp(codifica, "US-ASCII") == 0;
}

// One byte: one that came after a key and was given back, or a new one from
// the terminal, waited for at most `millisecondi` (forever if negative).
Risveglio leggibyte(unsigned char &c, int millisecondi)
{
    if (resobyte(c))
        return tasto;
    for (;;) {
        const Risveglio risveglio = attenditasto(millisecondi);
        if (risveglio != tasto)
            return risveglio;
        const ssize_t letti = read(tastiera(), &c, 1);
        if (letti == 1)
            return tasto;
        if (letti < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        return chiuso;
    }
}

// Gives `c` back: the next read gets it first.
void rendibyte(unsigned char c)
{
    restituito = c;
}

} // namespace

bool resobyte(unsigned char &c)
{
    if (restituito < 0)
        return false;
    c = static_cast<unsigned char>(restituito);
    restituito = -1;
    return true;
}

Risveglio prossimotasto(bool incollando, Tasto &t)
{
    Decodifica &d = decodificatore;
    for (;;) {
        int attesa = incollando ? attesaincollato : -1;
        if (instringa(d)) {
            const auto passati = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - iniziostringa);
            attesa =
                static_cast<int>(std::max<long long>(0, attesaseguito - passati.count()));
        } else if (aperto(d)) {
            attesa = attesaseguito;
        }
        unsigned char c = 0;
        const Risveglio risveglio = leggibyte(c, attesa);
        if (risveglio == scaduto)
            return scadenza(d, t) ? tasto : scaduto;
        if (risveglio != tasto)
            return risveglio;
        const bool erastringa = instringa(d);
        const Passo passo = avanza(d, c, t);
        if (!erastringa && instringa(d))
            iniziostringa = std::chrono::steady_clock::now();
        if (passo == ripeti)
            rendibyte(c);
        if (passo != assorbito)
            return tasto;
    }
}

std::string testodelkernel(const std::string &letto)
{
    std::string testo;
    Tasto t;
    auto prendi = [&testo, &t] {
        if (t.nome == carattere && t.modificatori == 0)
            testo.append(t.carattere.byte, t.carattere.lunghezza);
    };
    for (size_t k = 0; k < letto.size();) {
        // Lines the pause let pile up come in one read.
        if (letto[k] == '\n') {
            if (scadenza(decodificatore, t))
                prendi();
            testo += '\n';
            k++;
            continue;
        }
        const Passo passo =
            avanza(decodificatore, static_cast<unsigned char>(letto[k]), t);
        if (passo != ripeti)
            k++;
        if (passo != assorbito)
            prendi();
    }
    if (scadenza(decodificatore, t))
        prendi();
    return testo;
}

void leggitasto(const std::string &dopofermo, const std::string &dopomisura)
{
    bool incollando = false;
    for (;;) {
        Tasto t;
        const Risveglio risveglio = prossimotasto(incollando, t);
        // After a stop and a continue the shell has written over the
        // screen, and a new size may have moved what it shows.
        if (risveglio == ripresa || risveglio == ridimensionamento) {
            const std::string &disegno = risveglio == ripresa ? dopofermo : dopomisura;
            scrivitutto(disegno.data(), disegno.data() + disegno.size());
            continue;
        }
        if (risveglio != tasto)
            return; // the terminal's end, or a paste that lost its end mark
        // A whole paste is one key.
        if (t.nome == incollainizio)
            incollando = true;
        else if (!incollando || t.nome == incollafine)
            return;
    }
}

locale_t localeutente()
{
    static locale_t utente = nullptr;
    if (utente == nullptr)
        utente = newlocale(LC_CTYPE_MASK, "", nullptr);
    if (utente == nullptr)
        utente = newlocale(LC_CTYPE_MASK, "C", nullptr);
    return utente;
}

locale_t localetasti()
{
    static locale_t tasti = nullptr;
    if (tasti != nullptr)
        return tasti;
    tasti = localeutente();
    // A locale that knows only ASCII would drop every other byte typed,
    // which the kernel's line mode passes on.
    if (tasti == nullptr || soloascii(tasti)) {
        const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
        if (utf8 != nullptr)
            tasti = utf8;
    }
    return tasti;
}
