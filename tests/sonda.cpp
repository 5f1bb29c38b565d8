// Preloaded into the program by the tests. It makes the program fault for
// real, as a bug in it would, where CIFRARIO_GUASTO says:
//   tasto   as a read takes the key Ctrl-] (0x1d) from the terminal;
// or it throws std::bad_alloc there, as a full memory would, where it says
//   memoria;
// and it writes down in the file CIFRARIO_MODI each mode its standard input,
// the terminal, is given: "canonico" or "noncanonico", a line each.
#include <cstdlib>
#include <cstring>
#include <new>

#include <dlfcn.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool guastoin(const char *dove)
{
    const char *scelto = std::getenv("CIFRARIO_GUASTO");
    return scelto != nullptr && std::strcmp(scelto, dove) == 0;
}

// A store through a null pointer the compiler cannot see: SIGSEGV, from the
// processor.
volatile int *volatile nulla = nullptr;

[[noreturn]] void guasta()
{
    *nulla = 0;
    std::abort();
}

} // namespace

extern "C" ssize_t read(int fd, void *dati, size_t quanti)
{
    static auto vera =
        reinterpret_cast<ssize_t (*)(int, void *, size_t)>(dlsym(RTLD_NEXT, "read"));
    const ssize_t letti = vera(fd, dati, quanti);
    if (letti > 0 && std::memchr(dati, 0x1d, static_cast<size_t>(letti)) != nullptr) {
        if (guastoin("tasto"))
            guasta();
        if (guastoin("memoria"))
            throw std::bad_alloc();
    }
    return letti;
}

// From the program's signal handlers too: only async-signal-safe calls.
extern "C" int tcsetattr(int fd, int quando, const termios *modo)
{
    static auto vera = reinterpret_cast<int (*)(int, int, const termios *)>(
        dlsym(RTLD_NEXT, "tcsetattr"));
    const char *registro = std::getenv("CIFRARIO_MODI");
    if (registro != nullptr && fd == STDIN_FILENO) {
        const int file = open(registro, O_WRONLY | O_APPEND | O_CREAT, 0600);
        const char *riga = (modo->c_lflag & ICANON) ? "canonico\n" : "noncanonico\n";
        if (file >= 0) {
            (void)!write(file, riga, std::strlen(riga));
            close(file);
        }
    }
    return vera(fd, quando, modo);
}
