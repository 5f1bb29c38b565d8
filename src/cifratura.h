// Cipher core: the alphabet table, the program-wide text buffers and the
// two shift transforms.
#ifndef CIFRARIO_CIFRATURA_H
#define CIFRARIO_CIFRATURA_H

#include <cctype>

#ifndef CIFRARIO_SPOSTAMENTO
#define CIFRARIO_SPOSTAMENTO 3
#endif

// Places each letter moves; fixed when the program is built.
constexpr int spostamento = CIFRARIO_SPOSTAMENTO;
static_assert(spostamento >= 1 && spostamento <= 25,
              "CIFRARIO_SPOSTAMENTO must be a whole number from 1 to 25");

constexpr int lunghezzatesto = 50; // 49 characters and the closing NUL

extern char alfabeto[lunghezzatesto];
extern char parola[lunghezzatesto];
extern char criptata[lunghezzatesto];
extern char decriptata[lunghezzatesto];
extern int i;

void caricaalfabeto();
void cripta(char sorgente[], char destinazione[]);
void decripta(const char sorgente[], char destinazione[]);

// tolower takes only unsigned char values: a byte above 127 held in a signed
// char would be negative, which is undefined behaviour.
inline char minuscola(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

inline char maiuscola(char c)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

#endif
