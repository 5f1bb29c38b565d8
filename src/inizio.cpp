#include "inizio.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

const char marca[] = "\xef\xbb\xbf";
const size_t lunghezzamarca = sizeof marca - 1;

bool byte(const char inizio[], size_t k, unsigned char atteso)
{
    // Where char is signed, 0xff would compare as -1 and never match without the cast.
    return static_cast<unsigned char>(inizio[k]) == atteso;
}

bool stampabile(char c)
{
    return c >= ' ' && c <= '~';
}

// Either mark, or a character of ASCII as UTF-16 writes it without one:
// little-endian puts the NUL after it, big-endian before.
bool sedici(const char inizio[], size_t letti)
{
    if (letti < 2)
        return false;
    return (byte(inizio, 0, 0xff) && byte(inizio, 1, 0xfe)) ||
           (byte(inizio, 0, 0xfe) && byte(inizio, 1, 0xff)) ||
           (stampabile(inizio[0]) && inizio[1] == '\0') ||
           (inizio[0] == '\0' && stampabile(inizio[1]));
}

} // namespace

size_t mancanti(const char inizio[], size_t letti)
{
    if (letti == 0)
        return 2; // either mark's first two, or a character and its NUL
    if (letti < lunghezzamarca && std::memcmp(inizio, marca, letti) == 0)
        return lunghezzamarca - letti;
    // Either mark's second byte, or the NUL that would follow or precede a
    // character of ASCII in UTF-16.
    if (letti == 1 && (byte(inizio, 0, 0xff) || byte(inizio, 0, 0xfe) ||
                       stampabile(inizio[0]) || inizio[0] == '\0'))
        return 1;
    return 0;
}

size_t marcautf8(const char inizio[], size_t letti)
{
    return letti >= lunghezzamarca && std::memcmp(inizio, marca, lunghezzamarca) == 0
               ? lunghezzamarca
               : 0;
}

void rifiutautf16(const char inizio[], size_t letti, const char codifiche[])
{
    if (!sedici(inizio, letti))
        return;
    std::cerr << "cifrario: l'ingresso e' in UTF-16 (Unicode), che il programma non "
                 "legge: salvare il file come "
              << codifiche << "\n";
    std::exit(EXIT_FAILURE);
}
