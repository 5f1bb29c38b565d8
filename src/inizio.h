// How an input read from a file or a pipe starts, on either host. Editors on
// Windows begin a UTF-8 file with a byte order mark, which is none of the
// user's characters; a file saved in UTF-16, with its mark or without,
// holds no text the program reads.
#ifndef CIFRARIO_INIZIO_H
#define CIFRARIO_INIZIO_H

#include <cstddef>

// How many bytes after the `letti` read so far tell how the input starts;
// 0 once they do. The first three are the most ever needed.
size_t mancanti(const char inizio[], size_t letti);

// The bytes of a UTF-8 byte order mark at the start, 3 or 0, to be skipped.
size_t marcautf8(const char inizio[], size_t letti);

// Where the input starts as UTF-16 (its mark, or a printable ASCII
// character and a NUL in either order), ends the program with status 1 and a
// message that says to save the file in `codifiche` instead, the host's
// words for what it reads. Called before the first screen, so that nothing
// is shown and nothing more is read.
void rifiutautf16(const char inizio[], size_t letti, const char codifiche[]);

#endif
