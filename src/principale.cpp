// The entry, the menu loop, and the invalid-choice and closing screens.
#include <cstdlib>
#include <cstring>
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

bool uguale(const char argomento[], const char testo[])
{
    return testo[0] != '\0' && std::strcmp(argomento, testo) == 0;
}

bool chiedeaiuto(const char argomento[])
{
    return uguale(argomento, "--help") || uguale(argomento, altroaiuto);
}

// How far the letters move, in words.
const char *const posti = spostamento == 1 ? " posto" : " posti";

void aiuto()
{
    std::cout << "Uso: " << comando << " [" << altroaiuto << (altroaiuto[0] ? " | " : "")
              << "--help | --version]\n\n";
    std::cout << "Cripta e decripta una parola o una frase: ogni lettera si sposta di "
              << spostamento << posti << "\n";
    std::cout << "nell'alfabeto. Senza argomenti mostra il menu: C cripta, D decripta,\n";
    std::cout << "P fa una prova, E esce.\n\n";
    std::cout
        << "Le scelte e le parole possono venire da un file di testo, una per riga:\n";
    std::cout << "    " << comando << " < parole.txt > risultati.txt\n\n";
    std::cout << "    --help     mostra questo aiuto\n";
    std::cout << "    --version  mostra la versione e lo spostamento\n\n";
    std::cout << "La guida: " << guida << "\n";
}

// Only --help and --version (or the host's own word for help), alone. With
// any other argument the program would seem to do what it does not, as to
// read a file named there: it says so, and ends.
[[noreturn]] void argomenti(int quanti, char *valori[])
{
    const char *primo = valori[1];
    const bool versione = uguale(primo, "--version");
    if (quanti == 2 && chiedeaiuto(primo)) {
        aiuto();
    } else if (quanti == 2 && versione) {
        std::cout << "cifrario " << CIFRARIO_VERSIONE << ", spostamento di "
                  << spostamento << posti << "\n";
    } else {
        // The first that has no place: an unknown one, or one after the one allowed.
        const char *fuoriposto = chiedeaiuto(primo) || versione ? valori[2] : primo;
        std::cerr << "cifrario: argomento non previsto: '" << fuoriposto
                  << "'; un file di parole si legge con " << comando
                  << " < parole.txt, l'aiuto con " << comando << " --help\n";
        congedo(true);
        std::exit(2);
    }
    congedo(false);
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

int main(int quanti, char *valori[])
{
    // Before the console is touched: no clear, no terminal mode, and keys
    // typed ahead stay the shell's.
    if (quanti > 1)
        argomenti(quanti, valori);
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
