// Lines typed at a terminal, edited with libedit: the cursor keys, the
// usual Ctrl keys and the lines typed earlier in this run. The editor only
// ever hands over whole lines, line end included, so std::cin reads exactly
// what the kernel's own line mode would have given it.
//
// The library is loaded at the first line read from a terminal: a piped run
// never maps it, and starts as fast as without it. Where it cannot be
// loaded, lines are read as the kernel's line mode gives them.
#include "console_posix.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <iostream>
#include <string>

#include <dlfcn.h>
#include <histedit.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

namespace {

// The library's calls, once loaded.
struct {
    EditLine *(*el_init)(const char *, FILE *, FILE *, FILE *);
    int (*el_set)(EditLine *, int, ...);
    int (*el_source)(EditLine *, const char *);
    const char *(*el_gets)(EditLine *, int *);
    void (*el_resize)(EditLine *);
    History *(*history_init)();
    int (*history)(History *, HistEvent *, int, ...);
} libedit;

template <typename Funzione> bool trova(void *biblioteca, Funzione &f, const char *nome)
{
    f = reinterpret_cast<Funzione>(dlsym(biblioteca, nome));
    return f != nullptr;
}

bool caricalibedit()
{
    void *biblioteca = dlopen(CIFRARIO_LIBEDIT, RTLD_NOW | RTLD_LOCAL);
    return biblioteca != nullptr && trova(biblioteca, libedit.el_init, "el_init") &&
           trova(biblioteca, libedit.el_set, "el_set") &&
           trova(biblioteca, libedit.el_source, "el_source") &&
           trova(biblioteca, libedit.el_gets, "el_gets") &&
           trova(biblioteca, libedit.el_resize, "el_resize") &&
           trova(biblioteca, libedit.history_init, "history_init") &&
           trova(biblioteca, libedit.history, "history");
}

enum { dacaricare, caricato, mancante } statolibedit = dacaricare;
EditLine *editor = nullptr;
History *cronologia = nullptr;
locale_t localeutente = nullptr; // for the editor only: the program folds in "C"

std::string riga;      // the line being read by std::cin
std::string richiesta; // the prompt as it looks, tabs expanded

// Output waits here until a read or a pause needs it on screen, as it would
// in std::cout's own buffer. Its last line is the prompt, which the editor
// draws itself once it has the terminal.
struct Schermo : std::streambuf {
    char spazio[8192];

    Schermo() { setp(spazio, spazio + sizeof spazio); }

    // Writes what waits up to `fine` and empties the buffer: what follows
    // `fine`, the prompt, is the editor's to draw.
    bool scrivi(const char *fine)
    {
        const char *da = pbase();
        setp(spazio, spazio + sizeof spazio);
        while (da < fine) {
            ssize_t scritti = write(STDOUT_FILENO, da, static_cast<size_t>(fine - da));
            if (scritti < 0 && errno == EINTR)
                continue;
            if (scritti <= 0)
                return false;
            da += scritti;
        }
        return true;
    }

    int_type overflow(int_type c) override
    {
        if (!scrivi(pptr()))
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }

    int sync() override { return scrivi(pptr()) ? 0 : -1; }

    // Writes all but the last line and hands that over as the prompt.
    bool prendirichiesta()
    {
        const char *inizio = pptr();
        while (inizio > pbase() && inizio[-1] != '\n')
            inizio--;
        richiesta.clear();
        for (const char *c = inizio; c < pptr(); c++) {
            if (*c == '\t')
                richiesta.append(8 - richiesta.size() % 8, ' ');
            else
                richiesta += *c;
        }
        return scrivi(inizio);
    }
};

Schermo *schermo = nullptr;

extern "C" char *mostrarichiesta(EditLine *)
{
    return richiesta.data();
}

// Reads the keys for the editor. After a stop and a continue, or a new
// window size, the line is drawn again and editing goes on.
extern "C" int leggicarattere(EditLine *, wchar_t *carattere)
{
    std::mbstate_t stato = {};
    for (;;) {
        switch (attenditasto()) {
        case ripresa:
            libedit.el_set(editor, EL_REFRESH);
            continue;
        case ridimensionamento:
            libedit.el_resize(editor);
            continue;
        case tasto:
            break;
        }
        char byte;
        ssize_t letti = read(STDIN_FILENO, &byte, 1);
        if (letti < 0 && errno == EINTR)
            continue;
        if (letti <= 0)
            return static_cast<int>(letti);
        size_t esito = std::mbrtowc(carattere, &byte, 1, &stato);
        if (esito == static_cast<size_t>(-1)) {
            // Not a character of the user's locale: what came before is
            // dropped, and this byte may start the next one.
            stato = {};
            esito = std::mbrtowc(carattere, &byte, 1, &stato);
            if (esito == static_cast<size_t>(-1)) {
                stato = {};
                continue;
            }
        }
        if (esito != static_cast<size_t>(-2))
            return 1;
    }
}

void preparaeditor();

// With the signals held: the library sets the terminal as it starts, and
// again for each line.
void preparaterminale()
{
    if (editor == nullptr)
        preparaeditor();
    else
        uselocale(localeutente);
    if (editor != nullptr) {
        libedit.el_resize(editor);
        libedit.el_set(editor, EL_PREP_TERM, 1);
    }
}

const char *const legami[][2] = {
    {"^W", "ed-delete-prev-word"},     {"^U", "vi-kill-line-prev"},
    {"\\e[H", "ed-move-to-beg"},       {"\\eOH", "ed-move-to-beg"},
    {"\\e[1~", "ed-move-to-beg"},      {"\\e[7~", "ed-move-to-beg"},
    {"\\e[F", "ed-move-to-end"},       {"\\eOF", "ed-move-to-end"},
    {"\\e[4~", "ed-move-to-end"},      {"\\e[8~", "ed-move-to-end"},
    {"\\e[3~", "ed-delete-next-char"},
};

bool soloascii(locale_t locale)
{
    const char *codifica = nl_langinfo_l(CODESET, locale);
    return std::strcmp(codifica, "ANSI_X3.4-1968") == 0 ||
           std::strcmp(codifica, "US-ASCII") == 0;
}

void preparaeditor()
{
    localeutente = newlocale(LC_CTYPE_MASK, "", nullptr);
    // A locale that knows only ASCII would drop every other byte typed,
    // which the kernel's line mode passes on; terminals today send UTF-8.
    if (localeutente == nullptr || soloascii(localeutente)) {
        locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
        if (utf8 != nullptr) {
            if (localeutente != nullptr)
                freelocale(localeutente);
            localeutente = utf8;
        }
    }
    if (localeutente == nullptr)
        localeutente = newlocale(LC_CTYPE_MASK, "C", nullptr);
    uselocale(localeutente);

    HistEvent evento;
    cronologia = libedit.history_init();
    if (cronologia == nullptr)
        return;
    libedit.history(cronologia, &evento, H_SETSIZE, 100);
    libedit.history(cronologia, &evento, H_SETUNIQUE, 1);

    editor = libedit.el_init("cifrario", stdin, stdout, stderr);
    if (editor == nullptr)
        return;
    libedit.el_set(editor, EL_EDITOR, "emacs");
    libedit.el_set(editor, EL_SIGNAL, 0); // the console's own handlers do this
    libedit.el_set(editor, EL_PROMPT, mostrarichiesta);
    libedit.el_set(editor, EL_HIST, libedit.history, cronologia);
    libedit.el_set(editor, EL_GETCFN, leggicarattere);
    for (const auto &legame : legami)
        libedit.el_set(editor, EL_BIND, legame[0], legame[1], nullptr);
    libedit.el_source(editor, nullptr); // the user's ~/.editrc, if any
}

bool vuota(const std::string &testo)
{
    return testo.find_first_not_of(" \t\n") == std::string::npos;
}

// Without the library: the prompt, then a line as the kernel gives it.
bool leggisemplice()
{
    if (write(STDOUT_FILENO, richiesta.data(), richiesta.size()) < 0)
        return false;
    char spazio[4096];
    for (;;) {
        ssize_t letti = read(STDIN_FILENO, spazio, sizeof spazio);
        if (letti < 0 && errno == EINTR)
            continue;
        if (letti <= 0)
            return false;
        riga.assign(spazio, static_cast<size_t>(letti));
        return true;
    }
}

// The terminal and the locale as the program has them between lines.
void lasciaterminale()
{
    ripristinaterminale();
    uselocale(LC_GLOBAL_LOCALE);
}

// One edited line, its line end included; false at the end of input.
bool leggiriga()
{
    // The first time, the screen shows while the library loads: the keys
    // are already out of the kernel's line mode and echo, and wait.
    const bool primavolta = statolibedit == dacaricare;
    if (primavolta) {
        tienitasti();
        if (!schermo->prendirichiesta()) {
            ripristinaterminale();
            return false;
        }
        statolibedit = caricalibedit() ? caricato : mancante;
    }
    // The terminal is the editor's before the prompt shows: a key typed at
    // once must not meet the kernel's line mode.
    if (statolibedit == caricato) {
        adottaterminale(preparaterminale);
        if (editor == nullptr)
            statolibedit = mancante;
    }
    if (statolibedit == mancante) {
        lasciaterminale();
        return (primavolta || schermo->prendirichiesta()) && leggisemplice();
    }
    if (!primavolta && !schermo->prendirichiesta()) {
        lasciaterminale();
        return false;
    }
    int lunghezza = 0;
    const char *letta = libedit.el_gets(editor, &lunghezza);
    std::fflush(stdout);
    lasciaterminale();
    if (letta == nullptr || lunghezza <= 0)
        return false;
    riga.assign(letta, static_cast<size_t>(lunghezza));
    std::string ricordo = riga.substr(0, riga.find('\n'));
    if (!vuota(ricordo)) {
        HistEvent evento;
        libedit.history(cronologia, &evento, H_ENTER, ricordo.c_str());
    }
    return true;
}

struct Tastiera : std::streambuf {
    int_type underflow() override
    {
        if (!leggiriga())
            return traits_type::eof();
        setg(riga.data(), riga.data(), riga.data() + riga.size());
        return traits_type::to_int_type(*gptr());
    }
};

} // namespace

void apririghe()
{
    // Never destroyed: std::cout is flushed at exit, after static objects
    // are gone.
    schermo = new Schermo;
    std::cout.rdbuf(schermo);
    std::cin.rdbuf(new Tastiera);
    // The tie would flush the prompt before the editor has the terminal.
    std::cin.tie(nullptr);
}
