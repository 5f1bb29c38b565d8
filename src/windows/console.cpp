// Windows host: the command interpreter's own "cls" and "pause", but only on
// a console. A redirected "cls" has no screen to clear. With piped input
// "pause" would take its key from the program's own input: then the key
// comes from the console's own, which the pipe never sees. Typed lines are
// the console's own: it edits them, with its keys and its history.
#include "console.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "inizio.h"

namespace {

// Only a console has a mode: _isatty is also true for the NUL device.
bool console(DWORD flusso)
{
    DWORD modo;
    return GetConsoleMode(GetStdHandle(flusso), &modo) != 0;
}

bool ingressoconsole = false;
bool uscitaconsole = false;

// The same text the POSIX host writes.
const char testopausa[] = "Premere un tasto per continuare . . . ";

// What goes to a console leaves through WriteFile, the bytes as they are, in
// the console's code page: the C runtime's text mode passes them through the
// C locale, where a byte above 127 can be lost. Output waits here until a
// read, a clear or a pause needs it on screen, or the program ends.
struct Console : std::streambuf {
    HANDLE uscita;
    char spazio[8192];
    char righe[2 * sizeof spazio]; // the same, each line end written CR LF

    explicit Console(HANDLE destinazione) : uscita(destinazione)
    {
        setp(spazio, spazio + sizeof spazio);
    }

    // All that waits, in one write where the console takes it whole.
    bool scrivi()
    {
        DWORD lunghezza = 0;
        for (const char *c = pbase(); c < pptr(); c++) {
            if (*c == '\n')
                righe[lunghezza++] = '\r';
            righe[lunghezza++] = *c;
        }
        setp(spazio, spazio + sizeof spazio);
        const char *da = righe;
        while (lunghezza > 0) {
            DWORD scritti = 0;
            if (!WriteFile(uscita, da, lunghezza, &scritti, nullptr) || scritti == 0)
                return false;
            da += scritti;
            lunghezza -= scritti;
        }
        return true;
    }

    int_type overflow(int_type c) override
    {
        if (!scrivi())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }

    int sync() override { return scrivi() ? 0 : -1; }
};

// The interpreter writes straight to the console, so what the program has
// written must be out first. Its result is not looked at: without it the
// screen simply goes on.
void interprete(const char comando[])
{
    std::cout.flush();
    std::system(comando);
}

// The console's own input, whatever standard input is; null without one.
HANDLE tastiera = nullptr;
DWORD modotastiera = 0; // as found, put back after each key

HANDLE apritastiera()
{
    const HANDLE aperta = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    return aperta == INVALID_HANDLE_VALUE ? nullptr : aperta;
}

// Keys typed and never read are not the command interpreter's to run.
void svuotaingresso()
{
    FlushConsoleInputBuffer(tastiera != nullptr ? tastiera
                                                : GetStdHandle(STD_INPUT_HANDLE));
}

// Ctrl+C while a key is awaited: the console's mode as found, then the
// default, which ends the program.
BOOL WINAPI interrotto(DWORD)
{
    SetConsoleMode(tastiera, modotastiera);
    return FALSE;
}

// Shift, Ctrl, Alt and the locks alone are no key to go on with, as for
// "pause".
bool tastovero(const KEY_EVENT_RECORD &tasto)
{
    switch (tasto.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
        return false;
    default:
        return tasto.bKeyDown != 0;
    }
}

// One key from the console, unechoed, without waiting for a line.
void attenditasto()
{
    if (!GetConsoleMode(tastiera, &modotastiera))
        return;
    SetConsoleCtrlHandler(interrotto, TRUE);
    // Each key one event: in the terminal's own input mode an arrow comes
    // as the several characters of its sequence.
    SetConsoleMode(tastiera, (modotastiera & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                               ENABLE_VIRTUAL_TERMINAL_INPUT)) |
                                 ENABLE_PROCESSED_INPUT);
    for (;;) {
        INPUT_RECORD evento;
        DWORD letti = 0;
        if (!ReadConsoleInputW(tastiera, &evento, 1, &letti) || letti == 0)
            break;
        if (evento.EventType == KEY_EVENT && tastovero(evento.Event.KeyEvent))
            break;
    }
    SetConsoleMode(tastiera, modotastiera);
    SetConsoleCtrlHandler(interrotto, FALSE);
}

// The input's first bytes, read through the runtime to see how the input
// starts, then given back before the rest, which the runtime reads with its
// own line ends.
struct Inizio : std::streambuf {
    std::streambuf *resto;
    char spazio[512];

    Inizio(std::streambuf *poi, const char primi[], size_t quanti) : resto(poi)
    {
        std::memcpy(spazio, primi, quanti);
        setg(spazio, spazio, spazio + quanti);
    }

    // What the runtime holds, waiting for one byte only where it holds none.
    int_type underflow() override
    {
        const std::streamsize pronti = std::max<std::streamsize>(resto->in_avail(), 1);
        const std::streamsize letti =
            resto->sgetn(spazio, std::min<std::streamsize>(pronti, sizeof spazio));
        if (letti <= 0)
            return traits_type::eof();
        setg(spazio, spazio, spazio + letti);
        return traits_type::to_int_type(*gptr());
    }
};

// A UTF-8 byte order mark at the start of a file or a pipe is skipped, and
// UTF-16 refused, before the first screen. The stream's own reads turn an
// error into its bad state, which the first choice then reports; a new
// buffer clears an end they met, which comes again after the bytes.
void leggiinizio()
{
    char primi[3];
    size_t letti = 0;
    while (mancanti(primi, letti) > 0) {
        const int c = std::cin.get();
        if (c == EOF)
            break;
        primi[letti++] = static_cast<char>(c);
    }
    rifiutautf16(primi, letti);
    const size_t marca = marcautf8(primi, letti);
    if (letti > marca && !std::cin.bad())
        std::cin.rdbuf(new Inizio(std::cin.rdbuf(), primi + marca, letti - marca));
}

} // namespace

void apriconsole()
{
    ingressoconsole = console(STD_INPUT_HANDLE);
    uscitaconsole = console(STD_OUTPUT_HANDLE);
    // Piped input, a console on screen: someone watches, and a pause waits
    // for their key.
    if (!ingressoconsole && uscitaconsole)
        tastiera = apritastiera();
    if (ingressoconsole || tastiera != nullptr)
        std::atexit(svuotaingresso);
    // Never destroyed: std::cout is flushed at exit, after static objects
    // are gone. A pipe or a file keeps the runtime's own buffer, and its
    // bytes stay what they are.
    if (uscitaconsole)
        std::cout.rdbuf(new Console(GetStdHandle(STD_OUTPUT_HANDLE)));
    if (!ingressoconsole)
        leggiinizio();
}

// A console shows its code page: there each character is written as the
// code page has it, a letter it lacks as the plain letter or a '?', never
// a broken byte. A file or a pipe gets UTF-8.
void scriviutf8(const char testo[])
{
    if (!uscitaconsole) {
        std::cout << testo;
        return;
    }
    // Never more UTF-16 units than bytes, nor more than four bytes a unit in
    // any code page.
    std::wstring largo(std::strlen(testo) + 1, L'\0');
    std::string stretto(4 * largo.size(), '\0');
    const int larghi = MultiByteToWideChar(CP_UTF8, 0, testo, -1, largo.data(),
                                           static_cast<int>(largo.size()));
    if (larghi > 0 &&
        WideCharToMultiByte(GetConsoleOutputCP(), 0, largo.data(), -1, stretto.data(),
                            static_cast<int>(stretto.size()), nullptr, nullptr) > 0) {
        std::cout << stretto.c_str();
        return;
    }
    // A code page the system cannot convert to: ASCII stays, and each other
    // character is one '?'.
    for (const char *c = testo; *c != '\0'; c++) {
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (byte < 0x80)
            std::cout << *c;
        else if (byte >= 0xc0)
            std::cout << '?';
    }
}

// The console's code page says how typed characters are encoded, and it
// is the same one whether the input is the console or a pipe.
bool testoutf8()
{
    return GetConsoleCP() == CP_UTF8;
}

void pulisci()
{
    if (uscitaconsole)
        interprete("cls");
}

// The console edits the line itself, with no limit of the program's: the
// word takes what it holds, and the rest is dropped.
void limitariga(size_t) {}

void pausa()
{
    if (ingressoconsole) {
        interprete("pause");
        return;
    }
    // The input's next character belongs to the program: the key, if
    // anyone waits for it, is the console's.
    std::cout << testopausa;
    if (tastiera != nullptr) {
        std::cout.flush();
        attenditasto();
    }
    std::cout << "\n";
}

const char comando[] = "cifrario.exe";
const char altroaiuto[] = "/?";
const char guida[] = "il file LEGGIMI.txt, accanto al programma";

// A console that holds the program alone was opened for it, as for a file
// dropped on its icon, and closes as it ends; in cmd, or from a script,
// someone else holds it and the message stays.
void congedo()
{
    DWORD processi[2];
    if (!console(STD_INPUT_HANDLE) || GetConsoleProcessList(processi, 2) != 1)
        return;
    std::cout << testopausa;
    std::cout.flush();
    tastiera = GetStdHandle(STD_INPUT_HANDLE);
    attenditasto();
    std::cout << "\n";
}
