// Windows host: the command interpreter's own "cls" and "pause", but only on
// a console. With piped input "pause" would take its key from the program's
// own input, and a redirected "cls" has no screen to clear.
#include "console.h"

#include <cstdlib>
#include <iostream>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

// Only a console has a mode: _isatty is also true for the NUL device.
bool console(DWORD flusso)
{
    DWORD modo;
    return GetConsoleMode(GetStdHandle(flusso), &modo) != 0;
}

bool ingressoconsole = false;
bool uscitaconsole = false;

// The interpreter writes straight to the console, so what the program has
// written must be out first. Its result is not looked at: without it the
// screen simply goes on.
void interprete(const char comando[])
{
    std::cout.flush();
    std::system(comando);
}

} // namespace

void apriconsole()
{
    ingressoconsole = console(STD_INPUT_HANDLE);
    uscitaconsole = console(STD_OUTPUT_HANDLE);
}

void pulisci()
{
    if (uscitaconsole)
        interprete("cls");
}

void pausa()
{
    if (ingressoconsole) {
        interprete("pause");
        return;
    }
    // No key to wait for, and the input's next character belongs to the
    // program: the same text the POSIX host writes in this case.
    std::cout << "Premere un tasto per continuare . . . ";
    std::cout << "\n";
}
