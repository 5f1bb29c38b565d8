#include "cifratura.h"

char alfabeto[lunghezzatesto];
char parola[lunghezzatesto];
char criptata[lunghezzatesto];
char decriptata[lunghezzatesto];
int i;

void caricaalfabeto()
{
    for (i = 0; i < 26; i++)
        alfabeto[i] = static_cast<char>('a' + i);
}

// Moves a letter `passo` places on, wrapping past 'z': a capital becomes
// the capital of its lowercase letter's image. Spaces and every other
// character have no image in the table and are kept as they are, so nothing
// but slots 0 to 25 is ever looked up.
static char immagine(char c, int passo)
{
    const char lettera = minuscola(c);
    if (lettera < 'a' || lettera > 'z')
        return c;
    const char nuova = alfabeto[(lettera - 'a' + passo) % 26];
    return lettera == c ? nuova : maiuscola(nuova);
}

void cripta(char sorgente[], char destinazione[])
{
    for (i = 0; sorgente[i] != '\0'; i++) {
        sorgente[i] = minuscola(sorgente[i]);
        destinazione[i] = immagine(sorgente[i], spostamento);
    }
    destinazione[i] = '\0';
}

// Going back `spostamento` places is going forward 26 - `spostamento`.
void decripta(const char sorgente[], char destinazione[])
{
    for (i = 0; sorgente[i] != '\0'; i++)
        destinazione[i] = immagine(sorgente[i], 26 - spostamento);
    destinazione[i] = '\0';
}
