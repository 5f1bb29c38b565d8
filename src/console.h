// The console the screens draw on, one source file per host.
#ifndef CIFRARIO_CONSOLE_H
#define CIFRARIO_CONSOLE_H

#include <cstddef>

// Readies the standard streams for the console they are attached to. Called
// once, before anything is read or written.
void apriconsole();

// Empties the console and puts the cursor at the top-left corner.
void pulisci();

// Writes a text of the build's own in UTF-8, such as a credit, as the
// console can show it.
void scriviutf8(const char testo[]);

// Whether the user's characters are encoded in UTF-8, for a pipe as for a
// terminal: where they are, a character is never cut in two.
bool testoutf8();

// The next lines typed hold at most `byte` bytes, where the console edits
// them itself and can refuse what goes past as it is typed; 0 for as many as
// the console takes. Input from a pipe or a file is never limited.
void limitariga(size_t byte);

// Shows the press-any-key message and waits for one key, which the program's
// own reads never see.
void pausa();

#endif
