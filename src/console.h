// The two console commands every screen uses, one source file per host.
#ifndef CIFRARIO_CONSOLE_H
#define CIFRARIO_CONSOLE_H

// Empties the console and puts the cursor at the top-left corner.
void pulisci();

// Shows the press-any-key message and waits for one key, which the program's
// own reads never see.
void pausa();

#endif
