// The user's characters: the locale the environment gives, and the one the
// keys are read in. The program itself folds in "C".
#ifndef CIFRARIO_LOCALI_H
#define CIFRARIO_LOCALI_H

#include <locale.h>

// Looked up when first needed, and kept.
locale_t localeutente();
// The same, unless it knows only ASCII, when terminals send UTF-8.
locale_t localetasti();
// Whether the user's characters are UTF-8.
bool utenteutf8();

#endif
