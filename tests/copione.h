// What the program writes into a pipe or a file, screen by screen, to build
// expected transcripts: the text alone, with no clear of a screen.
#ifndef CIFRARIO_PROVE_COPIONE_H
#define CIFRARIO_PROVE_COPIONE_H

#include <string>

#include "crediti.h"

namespace copione {

const std::string pausa = "Premere un tasto per continuare . . . \n";

const std::string menu =
    "\n\t\tProgramma che esegue una semplice criptatura e decriptatura\n\n"
    "\t\t\tdi qualsiasi parola inserita da tastiera\n\n"
    "\n\tMenu' : \n\n"
    "\t- C - Cripta una parola\n\n"
    "\t- D - Decripta una parola\n\n"
    "\t- P - Criptatura e decriptatura di prova\n\n"
    "\t- E - Esci\n\n"
    "\tInserisci una scelta e premi invio : ";

const std::string intestazionec = "\n\t\tCriptatura di una parola o di una frase\n\n";
const std::string intestazioned = "\n\t\tDecriptatura di una parola o di una frase\n\n";
const std::string richiesta = "\n\n\n\tInserisci una parola : ";
const std::string eco = "\n\n La parola inserita e' : ";

inline std::string criptatura(const std::string &parola, const std::string &criptata)
{
    return intestazionec + richiesta + eco + parola +
           "\n\n Criptata diventa : " + criptata + "\n\n\n\t" + pausa;
}

inline std::string decriptatura(const std::string &parola, const std::string &decriptata)
{
    return intestazioned + richiesta + eco + parola +
           "\n\n Decriptata diventa : " + decriptata + "\n\n\n\t" + pausa;
}

inline std::string prova(const std::string &parola, const std::string &criptata,
                         const std::string &decriptata)
{
    return intestazionec + richiesta + eco + parola +
           "\n\n Criptata diventa :" + criptata +
           "\n\n Decriptata diventa : " + decriptata + "\n\n\n\t" + pausa;
}

const std::string nonvalida =
    "\n\n\tLa scelta inserita non e' presente nel menu'!!!\n\n\t" + pausa;

// The credits are the build's own.
const std::string chiusura = std::string("\n\n\t\t\tProgramma terminato\n\n\n\n\t\t") +
                             crediti::autore + ' ' + crediti::classe + ' ' +
                             crediti::data + "\n\n\n\t\t " + crediti::scuola + " - " +
                             crediti::citta + "\n\n\n\t\t" + pausa;

// The menu met at the end of input: a line end, and the program is gone.
const std::string fine = menu + "\n";

const std::string lettere = "abcdefghijklmnopqrstuvwxyz";
const std::string maiuscole = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The alphabet turned `passo` places: the image of each letter in turn.
inline std::string immagini(int passo)
{
    return lettere.substr(static_cast<size_t>(passo)) +
           lettere.substr(0, static_cast<size_t>(passo));
}

// The same letters in capitals.
inline std::string inmaiuscolo(std::string testo)
{
    for (char &c : testo)
        c = static_cast<char>(c - 'a' + 'A');
    return testo;
}

} // namespace copione

#endif
