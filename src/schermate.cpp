#include "schermate.h"

#include <cstdio>
#include <iostream>
#include <limits>

#include "cifratura.h"
#include "console.h"

namespace {

bool diseguito(unsigned char c)
{
    return (c & 0xc0) == 0x80;
}

// The bytes of the character a UTF-8 lead byte starts; 0 for a byte that
// starts none.
size_t byteutf8(unsigned char c)
{
    return c >= 0xc2 && c <= 0xdf   ? 2
           : c >= 0xe0 && c <= 0xef ? 3
           : c >= 0xf0 && c <= 0xf4 ? 4
                                    : 0;
}

// Whether `c` can be the byte after the lead byte `testa`: some leads take
// fewer, so that no character is written long, none is a surrogate, and
// none lies past U+10FFFF.
bool secondo(unsigned char testa, unsigned char c)
{
    const unsigned char minimo = testa == 0xe0 ? 0xa0 : testa == 0xf0 ? 0x90 : 0x80;
    const unsigned char massimo = testa == 0xed ? 0x9f : testa == 0xf4 ? 0x8f : 0xbf;
    return c >= minimo && c <= massimo;
}

// A UTF-8 character the cut at 49 bytes would split is left out whole, in
// any locale: its lead byte, and the rest of it, which the line still holds.
// Half a letter is no one's text. Every other byte is the user's, and stays.
void interi(char testo[])
{
    const size_t fine = lunghezzatesto - 1; // the cut, whatever NUL the line holds
    size_t primo = fine;
    while (primo > 0 && fine - primo < 3 && diseguito(testo[primo - 1]))
        primo--;
    if (primo == 0)
        return;
    const size_t inizio = primo - 1;
    const unsigned char testa = static_cast<unsigned char>(testo[inizio]);
    const size_t lunghezza = byteutf8(testa);
    if (lunghezza <= fine - inizio)
        return;
    // The character's bytes, those before the cut and those after it.
    unsigned char byte[4] = {testa};
    size_t presenti = fine - inizio;
    for (size_t k = 1; k < presenti; k++)
        byte[k] = static_cast<unsigned char>(testo[inizio + k]);
    while (presenti < lunghezza && diseguito(static_cast<unsigned char>(std::cin.peek())))
        byte[presenti++] = static_cast<unsigned char>(std::cin.get());
    if (presenti == lunghezza && secondo(testa, byte[1]))
        testo[inizio] = '\0';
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
    // Where the console edits the line, it holds no more than the word: the
    // screen then shows the word whole, as typed.
    limitariga(lunghezzatesto - 1);
    // The line end the menu's choice left pending, or whatever character
    // stands there instead.
    const int scartato = std::cin.peek();
    std::cin.ignore();
    if (scartato != EOF)
        restodelcarattere(static_cast<char>(scartato));
    std::cin.getline(parola, lunghezzatesto);
    limitariga(0);
    // Failing with nothing else wrong means 49 characters were stored before
    // the line ended: the rest is dropped as it streams past, however long.
    if (std::cin.rdstate() == std::ios::failbit) {
        std::cin.clear();
        interi(parola);
        std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    std::cout << "\n\n La parola inserita e' : ";
    std::cout << parola;
}

} // namespace

void restodelcarattere(char primo)
{
    const unsigned char testa = static_cast<unsigned char>(primo);
    const size_t lunghezza = testoutf8() ? byteutf8(testa) : 0;
    for (size_t k = 1; k < lunghezza; k++) {
        const int c = std::cin.peek();
        if (c == EOF || !(k == 1 ? secondo(testa, c) : diseguito(c)))
            return;
        std::cin.ignore();
    }
}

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
