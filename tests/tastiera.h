// What the tests of the keys, the editor and the drawing share: characters
// read as UTF-8, bytes fed to the decoder as a terminal sends them, and a
// terminal's strings.
#ifndef CIFRARIO_PROVE_TASTIERA_H
#define CIFRARIO_PROVE_TASTIERA_H

#include <string>
#include <vector>

#include <locale.h>

#include "descrizione.h"
#include "tasti.h"
#include "terminale.h"

inline locale_t utf8()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return locale;
}

// Feeds the pieces to the decoder, with a wait that runs out after each;
// calls `tasto` for every key.
template <typename Funzione>
inline void decodifica(const std::vector<std::string> &pezzi, locale_t (*locale)(),
                       Funzione tasto)
{
    Decodifica d = adecodificare(locale);
    for (const std::string &pezzo : pezzi) {
        for (size_t k = 0; k < pezzo.size();) {
            Tasto t;
            const Passo passo = avanza(d, static_cast<unsigned char>(pezzo[k]), t);
            if (passo != Passo::ripeti)
                k++;
            if (passo != Passo::assorbito)
                tasto(t);
        }
        Tasto t;
        if (scadenza(d, t))
            tasto(t);
    }
}

// The editing characters a terminal has until stty changes them: erase,
// kill, werase and eof.
const Caratteri sttypredefiniti = {0x7f, 0x15, 0x17, 0x04};

// A terminal's control string, as its description would give it.
inline Sequenza sequenza(const std::string &byte)
{
    Sequenza fatta = {};
    byte.copy(fatta.byte, sizeof fatta.byte);
    fatta.lunghezza = byte.size();
    return fatta;
}

const std::string sinistra = "\x1b[D";
const std::string destra = "\x1b[C";
const std::string su = "\x1b[A";
const std::string giu = "\x1b[B";
const std::string acuto = "\xcc\x81";   // U+0301, a combining acute accent
const std::string han = "\xe6\xbc\xa2"; // U+6F22, two columns wide

#endif
