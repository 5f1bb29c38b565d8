// Windows host: the command interpreter's own "cls" and "pause". Their
// results are not looked at: without them the screen simply goes on.
#include "console.h"

#include <cstdlib>
#include <iostream>

// The interpreter writes straight to the console, so what the program has
// written must be out first.
void pulisci()
{
    std::cout.flush();
    std::system("cls");
}

void pausa()
{
    std::cout.flush();
    std::system("pause");
}
