// The screens of the commands that work on a typed word: C, D and P.
#ifndef CIFRARIO_SCHERMATE_H
#define CIFRARIO_SCHERMATE_H

void criptatura();
void decriptatura();
void prova();

// Reads the rest of the character whose first byte, `primo`, was just read,
// as far as standard input holds it: in UTF-8 a character is never taken in
// part, so that none is left cut in two.
void restodelcarattere(char primo);

#endif
