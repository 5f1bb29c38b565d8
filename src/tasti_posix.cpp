// Keys read from the terminal one at a time, as the pause and a paste need
// them: whole keys, whatever number of bytes each sends.
#include "console_posix.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace {

// How long the rest of a key's bytes may take to follow its first one.
const int attesaseguito = 100; // milliseconds
// How long a paste may pause before it counts as ended without its mark.
const int attesaincollato = 1000; // milliseconds

// One more byte of a key; waits at most `millisecondi`.
bool leggibyte(unsigned char &c, int millisecondi)
{
    for (;;) {
        pollfd attesa = {STDIN_FILENO, POLLIN, 0};
        int pronti = poll(&attesa, 1, millisecondi);
        if (pronti < 0 && errno == EINTR)
            continue;
        if (pronti <= 0)
            return false;
        ssize_t letti = read(STDIN_FILENO, &c, 1);
        if (letti < 0 && errno == EINTR)
            continue;
        return letti == 1;
    }
}

// The key's first byte, waited for as long as it takes. After a stop and
// a continue the shell has written over the screen: the line shows again.
bool leggiprimobyte(unsigned char &c, const std::string &riga)
{
    for (;;) {
        const Risveglio risveglio = attenditasto();
        if (risveglio == ripresa)
            (void)!write(STDOUT_FILENO, riga.data(), riga.size());
        if (risveglio != tasto)
            continue;
        ssize_t letti = read(STDIN_FILENO, &c, 1);
        if (letti < 0 && errno == EINTR)
            continue;
        return letti == 1;
    }
}

// Escape sequences: ESC [ parameters final, ESC O final, or ESC and one
// byte (Alt with a key). A lone ESC is the Escape key. Its bytes, ESC
// included, are kept in `sequenza`.
void leggisequenza(std::string &sequenza)
{
    unsigned char c;
    if (!leggibyte(c, attesaseguito))
        return;
    sequenza += static_cast<char>(c);
    if (c == 'O') {
        if (leggibyte(c, attesaseguito))
            sequenza += static_cast<char>(c);
        return;
    }
    if (c != '[')
        return;
    for (int k = 0; k < 32 && leggibyte(c, attesaseguito); k++) {
        sequenza += static_cast<char>(c);
        if (c >= 0x40 && c <= 0x7e)
            return;
    }
}

bool uguale(const std::string &byte, const Sequenza &sequenza)
{
    return sequenza.lunghezza > 0 && byte.size() == sequenza.lunghezza &&
           std::memcmp(byte.data(), sequenza.byte, sequenza.lunghezza) == 0;
}

bool finiscecon(const std::string &byte, const Sequenza &sequenza)
{
    return byte.size() >= sequenza.lunghezza &&
           std::memcmp(byte.data() + byte.size() - sequenza.lunghezza, sequenza.byte,
                       sequenza.lunghezza) == 0;
}

} // namespace

void leggitasto(const std::string &riga)
{
    unsigned char c;
    if (!leggiprimobyte(c, riga))
        return;
    int seguito = 0;
    if (c == 0x1b) {
        std::string sequenza(1, '\x1b');
        leggisequenza(sequenza);
        if (uguale(sequenza, inizioincollato)) {
            std::string scartato;
            leggiincollato(scartato, 0);
        }
    } else if (c >= 0xf0) {
        seguito = 3;
    } else if (c >= 0xe0) {
        seguito = 2;
    } else if (c >= 0xc0) {
        seguito = 1;
    }
    while (seguito-- > 0 && leggibyte(c, attesaseguito))
        ;
}

void leggiincollato(std::string &testo, size_t massimo)
{
    // The last bytes read, to find the end mark in; the text is kept apart,
    // up to its limit.
    std::string coda;
    unsigned char c;
    while (leggibyte(c, attesaincollato)) {
        coda += static_cast<char>(c);
        if (finiscecon(coda, fineincollato)) {
            coda.resize(coda.size() - fineincollato.lunghezza);
            break;
        }
        if (coda.size() > fineincollato.lunghezza) {
            if (testo.size() < massimo)
                testo += coda.front();
            coda.erase(0, 1);
        }
    }
    // A paste cut short without its end mark: what came is text.
    for (char rimasto : coda)
        if (testo.size() < massimo)
            testo += rimasto;
}
