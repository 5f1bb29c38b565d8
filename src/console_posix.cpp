// POSIX host: the clear is an escape sequence, the pause reads one key
// straight from the terminal. No shell is ever started.
#include "console.h"

#include <cerrno>
#include <csignal>
#include <iostream>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// How long the rest of a key's bytes may take to follow its first one.
const int attesaseguito = 100; // milliseconds

// Signals that end the process while the terminal is switched.
const int segnalifatali[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

termios originale; // the terminal as found, put back on every way out
struct sigaction precedenti[sizeof segnalifatali / sizeof segnalifatali[0]];

extern "C" void ripristinaemuori(int segnale)
{
    tcsetattr(STDIN_FILENO, TCSANOW, &originale);
    // The handler was reset to the default on entry; the signal is blocked
    // until we return, and then ends the process as it would have.
    raise(segnale);
}

void proteggi()
{
    struct sigaction azione = {};
    azione.sa_handler = ripristinaemuori;
    azione.sa_flags = SA_RESETHAND;
    sigemptyset(&azione.sa_mask);
    for (int segnale : segnalifatali)
        sigaddset(&azione.sa_mask, segnale);
    for (size_t k = 0; k < sizeof segnalifatali / sizeof segnalifatali[0]; k++)
        sigaction(segnalifatali[k], &azione, &precedenti[k]);
}

void smettidiproteggere()
{
    for (size_t k = 0; k < sizeof segnalifatali / sizeof segnalifatali[0]; k++)
        sigaction(segnalifatali[k], &precedenti[k], nullptr);
}

// One byte from the terminal; waits at most `millisecondi` (-1: for ever).
bool leggibyte(unsigned char &c, int millisecondi)
{
    for (;;) {
        pollfd attesa = {STDIN_FILENO, POLLIN, 0};
        int pronti = poll(&attesa, 1, millisecondi);
        if (pronti < 0 && errno == EINTR)
            continue;
        if (pronti <= 0)
            return false;
        ssize_t letti = read(STDIN_FILENO, &c, 1);
        if (letti < 0 && errno == EINTR)
            continue;
        return letti == 1;
    }
}

// Escape sequences: ESC [ parameters final, ESC O final, or ESC and one
// byte (Alt with a key). A lone ESC is the Escape key.
void leggisequenza()
{
    unsigned char c;
    if (!leggibyte(c, attesaseguito))
        return;
    if (c == 'O') {
        leggibyte(c, attesaseguito);
        return;
    }
    if (c != '[')
        return;
    for (int k = 0; k < 32 && leggibyte(c, attesaseguito); k++)
        if (c >= 0x40 && c <= 0x7e)
            return;
}

// Consumes exactly one key press, whatever number of bytes it sends, and
// leaves whatever was typed after it in the terminal's queue.
void leggitasto()
{
    unsigned char c;
    if (!leggibyte(c, -1))
        return;
    int seguito = 0;
    if (c == 0x1b)
        leggisequenza();
    else if (c >= 0xf0)
        seguito = 3;
    else if (c >= 0xe0)
        seguito = 2;
    else if (c >= 0xc0)
        seguito = 1;
    while (seguito-- > 0 && leggibyte(c, attesaseguito))
        ;
}

// Non-canonical and without echo for this one read only: the key is not
// shown, and nothing of it is left for the program's next read.
void aspettatasto()
{
    if (tcgetattr(STDIN_FILENO, &originale) != 0)
        return;
    termios modificata = originale;
    modificata.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    modificata.c_cc[VMIN] = 1;
    modificata.c_cc[VTIME] = 0;
    proteggi();
    // TCSANOW, not TCSAFLUSH: keys typed ahead are not thrown away.
    if (tcsetattr(STDIN_FILENO, TCSANOW, &modificata) == 0)
        leggitasto();
    tcsetattr(STDIN_FILENO, TCSANOW, &originale);
    smettidiproteggere();
}

} // namespace

void pulisci()
{
    std::cout << "\x1b[H\x1b[2J\x1b[3J";
}

void pausa()
{
    std::cout << "Premere un tasto per continuare . . . ";
    // Piped or redirected input has no key to wait for, and its next
    // character belongs to the program.
    if (isatty(STDIN_FILENO)) {
        std::cout.flush();
        aspettatasto();
    }
    std::cout << "\n";
}
