// The console the screens draw on, one source file per host.
#ifndef CIFRARIO_CONSOLE_H
#define CIFRARIO_CONSOLE_H

#include <cstddef>

// Readies the standard streams for the console they are attached to. Called
// once, before anything is read or written.
void apriconsole();

// The usage's words for this host: the program's name at its prompt, the
// host's own way of asking for help besides --help ("" for none), and where
// the guide is.
extern const char comando[];
extern const char altroaiuto[];
extern const char guida[];

// Before the program ends with a message and no screens, the console not
// readied: where the console is the program's alone and closes with it, as
// for a file dropped on its icon on Windows, and the message went to it (on
// standard error with `suerrore`, else on standard output), waits for a
// key, so that the message can be read.
void congedo(bool suerrore);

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
