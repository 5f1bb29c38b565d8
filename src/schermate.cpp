#include "schermate.h"

#include <cstring>
#include <iostream>
#include <limits>

#include "cifratura.h"
#include "console.h"

namespace {

// In UTF-8 a character's first byte says how many bytes it has: one that
// the cut left without all of them is left out whole.
void interi(char testo[])
{
    const size_t fine = std::strlen(testo);
    size_t primo = fine;
    while (primo > 0 && fine - primo < 3 &&
           (static_cast<unsigned char>(testo[primo - 1]) & 0xc0) == 0x80)
        primo--;
    if (primo == 0)
        return;
    const unsigned char inizio = static_cast<unsigned char>(testo[primo - 1]);
    const size_t lunghezza = inizio >= 0xf0   ? 4
                             : inizio >= 0xe0 ? 3
                             : inizio >= 0xc0 ? 2
                                              : 1;
    if (fine - (primo - 1) < lunghezza)
        testo[primo - 1] = '\0';
}

const char intestazionecriptatura[] = "\n\t\tCriptatura di una parola o di una frase\n\n";
const char intestazionedecriptatura[] =
    "\n\t\tDecriptatura di una parola o di una frase\n\n";

// The part every word screen shares: its header, the prompt, and the word
// read into `parola` and echoed as typed.
void leggiparola(const char intestazione[])
{
    pulisci();
    std::cout << intestazione;
    std::cout << "\n\n\n\tInserisci una parola : ";
    std::cin.ignore(); // the line end the menu's choice left pending
    std::cin.getline(parola, lunghezzatesto);
    // Failing with nothing else wrong means 49 characters were stored before
    // the line ended: the rest is dropped as it streams past, however long.
    if (std::cin.rdstate() == std::ios::failbit) {
        std::cin.clear();
        std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        if (testoutf8())
            interi(parola);
    }
    std::cout << "\n\n La parola inserita e' : ";
    std::cout << parola;
}

} // namespace

void criptatura()
{
    leggiparola(intestazionecriptatura);
    cripta(parola, criptata);
    std::cout << "\n\n Criptata diventa : ";
    std::cout << criptata;
    std::cout << "\n\n\n\t";
    pausa();
}

void decriptatura()
{
    leggiparola(intestazionedecriptatura);
    decripta(parola, decriptata);
    std::cout << "\n\n Decriptata diventa : ";
    std::cout << decriptata;
    std::cout << "\n\n\n\t";
    pausa();
}

void prova()
{
    leggiparola(intestazionecriptatura);
    cripta(parola, criptata);
    decripta(criptata, decriptata);
    std::cout << "\n\n Criptata diventa :";
    std::cout << criptata;
    std::cout << "\n\n Decriptata diventa : ";
    std::cout << decriptata;
    std::cout << "\n\n\n\t";
    pausa();
}
