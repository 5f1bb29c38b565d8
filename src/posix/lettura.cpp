#include "lettura.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <unistd.h>

#include "locali.h"

namespace {

int restituito = -1; // a byte given back, or none
Decodifica decodificatore = adecodificare(localetasti);
// When the string still open started.
std::chrono::steady_clock::time_point iniziostringa;

// One byte: one that came after a key and was given back, or a new one from
// the terminal, waited for at most `millisecondi` (forever if negative).
Risveglio leggibyte(unsigned char &c, int millisecondi)
{
    if (resobyte(c))
        return Risveglio::tasto;
    for (;;) {
        const Risveglio risveglio = attenditasto(millisecondi);
        if (risveglio != Risveglio::tasto)
            return risveglio;
        const ssize_t letti = read(tastiera(), &c, 1);
        if (letti == 1)
            return Risveglio::tasto;
        if (letti < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        return Risveglio::chiuso;
    }
}

// Gives `c` back: the next read gets it first.
void rendibyte(unsigned char c)
{
    restituito = c;
}

// A terminal's reply to who it is: the terminal's to take, never a key.
bool risposta(const Tasto &t)
{
    if (t.nome != Nome::attributi)
        return false;
    identificato(t.codice == '>', t.numeri[0], t.numeri[1], t.numeri[2]);
    return true;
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
        if (risveglio == Risveglio::scaduto)
            return scadenza(d, t) ? Risveglio::tasto : Risveglio::scaduto;
        if (risveglio != Risveglio::tasto)
            return risveglio;
        const bool erastringa = instringa(d);
        const Passo passo = avanza(d, c, t);
        if (!erastringa && instringa(d))
            iniziostringa = std::chrono::steady_clock::now();
        if (passo == Passo::ripeti)
            rendibyte(c);
        if (passo != Passo::assorbito && !risposta(t))
            return Risveglio::tasto;
    }
}

std::string testodelkernel(const std::string &letto)
{
    std::string testo;
    Tasto t;
    auto prendi = [&testo, &t] {
        if (t.nome == Nome::carattere && t.modificatori == 0)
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
        if (passo != Passo::ripeti)
            k++;
        if (passo != Passo::assorbito && !risposta(t))
            prendi();
    }
    if (scadenza(decodificatore, t))
        prendi();
    return testo;
}
