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
#include <iterator>
#include <streambuf>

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

// A line from a file or a pipe is shown in the console's code page from the
// one it is in: UTF-8 where all its bytes are, the ANSI code page otherwise,
// as Notepad saves either. Only the screen changes: the program's data stay
// the bytes read. The line is checked as it is handed out, one character at
// a time, so that a character split between two pieces of a long line is
// checked whole.
struct Riga {
    bool utf8;         // so far
    char carattere[4]; // the bytes of the one going by
    size_t lunghezza;
};
Riga riga = {true, {}, 0};

bool continua(char c)
{
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

// The system's own conversion says what is UTF-8. A character's bytes are
// its first, which is no continuation byte, and the continuation bytes
// after it, four at most.
void chiudicarattere()
{
    if (riga.lunghezza > 0 &&
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, riga.carattere,
                            static_cast<int>(riga.lunghezza), nullptr, 0) == 0)
        riga.utf8 = false;
    riga.lunghezza = 0;
}

void controlla(const char *da, const char *a)
{
    for (; da < a && riga.utf8; da++) {
        if (!continua(*da) || riga.lunghezza == sizeof riga.carattere)
            chiudicarattere();
        if (static_cast<unsigned char>(*da) >= 0x80)
            riga.carattere[riga.lunghezza++] = *da;
    }
}

// The credits are being written, in UTF-8 as the build has them.
bool crediti = false;

// The code page of what the program writes now. Typed lines are in the
// console's own, and so is the program's text, which is ASCII; a line from
// a file or a pipe is in its own (ASCII reads the same in either).
UINT originescritta()
{
    if (crediti)
        return CP_UTF8;
    if (ingressoconsole)
        return GetConsoleOutputCP();
    return riga.utf8 ? CP_UTF8 : GetACP();
}

// What goes to a console leaves through WriteFile, in the console's code
// page: the C runtime's text mode passes bytes through the C locale, where a
// byte above 127 can be lost. Output waits here until a read, a clear or a
// pause needs it on screen, or the program ends.
struct Console : std::streambuf {
    HANDLE uscita;
    char spazio[8192];
    wchar_t larghi[sizeof spazio]; // never more UTF-16 units than bytes
    // What waits converted, each line end CR LF: no byte written becomes
    // more than four, in any code page.
    char righe[4 * sizeof spazio];
    DWORD pronte = 0;

    explicit Console(HANDLE destinazione) : uscita(destinazione)
    {
        setp(spazio, spazio + sizeof spazio);
    }

    // All that waits converted, in one write where the console takes it
    // whole.
    bool scrivi()
    {
        const char *da = righe;
        while (pronte > 0) {
            DWORD scritti = 0;
            if (!WriteFile(uscita, da, pronte, &scritti, nullptr) || scritti == 0) {
                pronte = 0;
                return false;
            }
            da += scritti;
            pronte -= scritti;
        }
        return true;
    }

    // Part of a line, from the code page `origine` into the console's,
    // `pagina`: there a letter it lacks is its plain letter or a '?', never
    // a broken byte.
    void aggiungi(const char *da, const char *a, UINT origine, UINT pagina)
    {
        const int quanti = static_cast<int>(a - da);
        char *dove = righe + pronte;
        if (quanti == 0)
            return;
        if (origine == pagina) {
            std::memcpy(dove, da, quanti);
            pronte += quanti;
            return;
        }
        const int unita = MultiByteToWideChar(origine, 0, da, quanti, larghi,
                                              static_cast<int>(std::size(larghi)));
        const int scritti =
            unita > 0 ? WideCharToMultiByte(pagina, 0, larghi, unita, dove,
                                            static_cast<int>(sizeof righe - pronte),
                                            nullptr, nullptr)
                      : 0;
        if (scritti > 0) {
            pronte += scritti;
            return;
        }
        // A code page the system cannot convert: ASCII stays, and each other
        // character is one '?'.
        for (; da < a; da++) {
            if (static_cast<unsigned char>(*da) < 0x80)
                righe[pronte++] = *da;
            else if (origine != CP_UTF8 || !continua(*da))
                righe[pronte++] = '?';
        }
    }

    // Where the buffer's end may cut a character in two, where that
    // character begins: it waits there for the rest. In UTF-8 a character
    // begins at each byte that is no continuation byte; in any ANSI code
    // page one ends after each byte below 0x80.
    const char *interi(UINT origine) const
    {
        const char *fine = pptr();
        if (origine == CP_UTF8) {
            while (fine > pbase() && pptr() - fine < 3 && continua(fine[-1]))
                fine--;
            return fine > pbase() && static_cast<unsigned char>(fine[-1]) >= 0xc0
                       ? fine - 1
                       : pptr();
        }
        while (fine > pbase() && static_cast<unsigned char>(fine[-1]) >= 0x80)
            fine--;
        return fine > pbase() ? fine : pptr();
    }

    // What was written, converted after what waits; with `pieno`, the
    // buffer full, but for a character it may cut.
    bool converti(bool pieno = false)
    {
        const UINT origine = originescritta();
        const UINT pagina = GetConsoleOutputCP();
        const char *fine = pieno ? interi(origine) : pptr();
        if (sizeof righe - pronte < 4 * static_cast<size_t>(fine - pbase()) && !scrivi())
            return false;
        for (const char *c = pbase(); c < fine;) {
            const char *a = std::find(c, fine, '\n');
            aggiungi(c, a, origine, pagina);
            if (a < fine) {
                righe[pronte++] = '\r';
                righe[pronte++] = '\n';
                a++;
            }
            c = a;
        }
        const int restano = static_cast<int>(pptr() - fine);
        std::memmove(spazio, fine, restano);
        setp(spazio, spazio + sizeof spazio);
        pbump(restano);
        return true;
    }

    int_type overflow(int_type c) override
    {
        if (!converti(true))
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }

    int sync() override { return converti() && scrivi() ? 0 : -1; }
};

// Null where the output is no console.
Console *schermo = nullptr;

// What the program wrote is converted from the code page it was written in,
// before it writes in another.
void convertiscritto()
{
    if (schermo != nullptr && !schermo->converti())
        std::cout.setstate(std::ios::badbit);
}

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

// Input from a file or a pipe: what the runtime holds, a line at a time,
// each checked as it is handed out. Before a line's first byte, what the
// program wrote while the last one was read is converted in that one's code
// page. The input's first bytes, read through the runtime to see how the
// input starts, come first.
struct Righe : std::streambuf {
    std::streambuf *resto;
    char spazio[512];
    char *letti;       // the end of what was read, the line handed out and after
    bool nuova = true; // the next byte starts a line

    Righe(std::streambuf *poi, const char primi[], size_t quanti)
        : resto(poi), letti(spazio + quanti)
    {
        std::memcpy(spazio, primi, quanti);
        setg(spazio, spazio, spazio);
    }

    // A read waits for one byte only where the runtime holds none.
    int_type underflow() override
    {
        char *da = egptr();
        if (da == letti) {
            const std::streamsize pronti =
                std::max<std::streamsize>(resto->in_avail(), 1);
            const std::streamsize quanti =
                resto->sgetn(spazio, std::min<std::streamsize>(pronti, sizeof spazio));
            if (quanti <= 0) {
                chiudicarattere(); // a line that the input's end ends
                return traits_type::eof();
            }
            da = spazio;
            letti = spazio + quanti;
        }
        if (nuova) {
            convertiscritto();
            riga = {true, {}, 0};
        }
        char *a = std::find(da, letti, '\n');
        nuova = a < letti;
        if (nuova)
            a++;
        controlla(da, a);
        setg(spazio, da, a);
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
    // Notepad saves either, and a console reads either.
    rifiutautf16(primi, letti, "UTF-8 o ANSI");
    const size_t marca = marcautf8(primi, letti);
    if (!std::cin.bad())
        std::cin.rdbuf(new Righe(std::cin.rdbuf(), primi + marca, letti - marca));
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
    if (uscitaconsole) {
        schermo = new Console(GetStdHandle(STD_OUTPUT_HANDLE));
        std::cout.rdbuf(schermo);
    }
    if (!ingressoconsole)
        leggiinizio();
}

// A console shows its code page, the credits converted as the lines are. A
// file or a pipe gets UTF-8.
void scriviutf8(const char testo[])
{
    convertiscritto();
    crediti = true;
    std::cout << testo;
    convertiscritto();
    crediti = false;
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
// someone else holds it and the message stays. A message that went into a
// file or a pipe is not on screen to wait for.
void congedo(bool suerrore)
{
    std::ostream &flusso = suerrore ? std::cerr : std::cout;
    DWORD processi[2];
    if (!console(STD_INPUT_HANDLE) ||
        !console(suerrore ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE) ||
        GetConsoleProcessList(processi, 2) != 1)
        return;
    flusso << testopausa;
    flusso.flush();
    tastiera = GetStdHandle(STD_INPUT_HANDLE);
    attenditasto();
    flusso << "\n";
}
