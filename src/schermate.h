// The screens of the commands that work on a typed word: C, D and P.
#ifndef CIFRARIO_SCHERMATE_H
#define CIFRARIO_SCHERMATE_H

void criptatura();
void decriptatura();
void prova();

#endif
