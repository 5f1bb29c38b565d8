// The entry, the menu loop, and the invalid-choice and closing screens.
#include <cstdlib>
#include <iostream>

#include "cifratura.h"
#include "console.h"
#include "crediti.h"
#include "schermate.h"

namespace {

// The menu's choice, lowercased; only this unit reads it.
char scelta;

// Ends the process; the status says whether all output was written.
[[noreturn]] void termina()
{
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "cifrario: impossibile scrivere sull'uscita\n";
        std::exit(EXIT_FAILURE);
    }
    std::exit(EXIT_SUCCESS);
}

// No choice could be read. At the end of input the shell's prompt gets a
// fresh line; a read error is not an ordinary end.
[[noreturn]] void finescelte()
{
    if (std::cin.bad()) {
        std::cerr << "cifrario: impossibile leggere l'ingresso\n";
        std::exit(EXIT_FAILURE);
    }
    std::cout << "\n";
    termina();
}

void menu()
{
    pulisci();
    std::cout << "\n\t\tProgramma che esegue una semplice criptatura e decriptatura\n\n";
    std::cout << "\t\t\tdi qualsiasi parola inserita da tastiera\n\n";
    std::cout << "\n\tMenu' : \n\n";
    std::cout << "\t- C - Cripta una parola\n\n";
    std::cout << "\t- D - Decripta una parola\n\n";
    std::cout << "\t- P - Criptatura e decriptatura di prova\n\n";
    std::cout << "\t- E - Esci\n\n";
    std::cout << "\tInserisci una scelta e premi invio : ";
    std::cin >> scelta;
    // The read has just written out the screen: if that failed, nobody can
    // see the program, so going on would only consume input.
    if (!std::cout)
        termina();
    if (!std::cin)
        finescelte();
    restodelcarattere(scelta);
    scelta = minuscola(scelta);
}

void sceltanonvalida()
{
    pulisci();
    std::cout << "\n\n\tLa scelta inserita non e' presente nel menu'!!!\n\n\t";
    pausa();
}

void esci()
{
    pulisci();
    std::cout << "\n\n\t\t\tProgramma terminato\n\n\n\n";
    std::cout << "\t\t";
    scriviutf8(crediti::autore);
    std::cout << ' ';
    scriviutf8(crediti::classe);
    std::cout << ' ';
    scriviutf8(crediti::data);
    std::cout << "\n\n\n";
    std::cout << "\t\t ";
    scriviutf8(crediti::scuola);
    std::cout << " - ";
    scriviutf8(crediti::citta);
    std::cout << "\n\n\n\t\t";
    pausa();
}

} // namespace

int main()
{
    // The streams get buffers of their own: output leaves in one piece when
    // a read or a waiting pause needs it on screen, not line by line.
    std::ios::sync_with_stdio(false);
    apriconsole();
    caricaalfabeto();
    for (;;) {
        menu();
        switch (scelta) {
        case 'c':
            criptatura();
            break;
        case 'd':
            decriptatura();
            break;
        case 'p':
            prova();
            break;
        case 'e':
            esci();
            termina();
        default:
            sceltanonvalida();
            break;
        }
    }
}
