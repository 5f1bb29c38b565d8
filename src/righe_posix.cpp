// Lines typed at a terminal, edited with libedit: the cursor keys, the
// usual Ctrl keys, a paste, and the lines typed earlier in this run. The
// editor only ever hands over whole lines, line end included, so std::cin
// reads exactly what the kernel's own line mode would have given it.
//
// The library is loaded at the first line read from a terminal: a piped run
// never maps it, and starts as fast as without it. Where it cannot be
// loaded, lines are read as the kernel's line mode gives them.
#include "console_posix.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <histedit.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

namespace {

// A paste keeps as much as the kernel's own line would hold.
const size_t incollatomassimo = 4095;
// A search in the history compares the text with every line, at a cost that
// grows with both: lines are kept to as much as the program takes of one, a
// word and the choice before it.
const size_t ricordomassimo = 64;
const int ricordi = 100;

// The library's calls, once loaded.
struct {
    EditLine *(*el_init)(const char *, FILE *, FILE *, FILE *);
    EditLine *(*el_init_fd)(const char *, FILE *, FILE *, FILE *, int, int, int);
    int (*el_set)(EditLine *, int, ...);
    int (*el_wset)(EditLine *, int, ...);
    int (*el_get)(EditLine *, int, ...);
    int (*el_source)(EditLine *, const char *);
    const wchar_t *(*el_wgets)(EditLine *, int *);
    void (*el_resize)(EditLine *);
    const LineInfoW *(*el_wline)(EditLine *);
    int (*el_winsertstr)(EditLine *, const wchar_t *);
    int (*el_wreplacestr)(EditLine *, const wchar_t *);
    int (*el_cursor)(EditLine *, int);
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
           trova(biblioteca, libedit.el_init_fd, "el_init_fd") &&
           trova(biblioteca, libedit.el_set, "el_set") &&
           trova(biblioteca, libedit.el_wset, "el_wset") &&
           trova(biblioteca, libedit.el_get, "el_get") &&
           trova(biblioteca, libedit.el_source, "el_source") &&
           trova(biblioteca, libedit.el_wgets, "el_wgets") &&
           trova(biblioteca, libedit.el_resize, "el_resize") &&
           trova(biblioteca, libedit.el_wline, "el_wline") &&
           trova(biblioteca, libedit.el_winsertstr, "el_winsertstr") &&
           trova(biblioteca, libedit.el_wreplacestr, "el_wreplacestr") &&
           trova(biblioteca, libedit.el_cursor, "el_cursor") &&
           trova(biblioteca, libedit.history_init, "history_init") &&
           trova(biblioteca, libedit.history, "history");
}

enum { dacaricare, caricato, mancante } statolibedit = dacaricare;
EditLine *editor = nullptr;
History *cronologia = nullptr;
bool configurato = false;
locale_t localeutente = nullptr; // for the editor only: the program folds in "C"

std::string riga;      // the line being read by std::cin
std::string richiesta; // the prompt as it looks, tabs expanded

// The most cells one character of the line can take on screen, as the
// library draws it: a tab up to 8, a double-width one 2 and the gap before
// it at a margin, a line end the rest of its row, any other character that
// does not print up to 8 (as \U+XXXXX).
size_t cellemassime(wchar_t c, size_t colonne)
{
    if (c == L'\n')
        return colonne;
    if (c != L'\t' && std::iswprint(static_cast<wint_t>(c))) {
        const int larghezza = wcwidth(c);
        return larghezza > 1 ? 3 : 1;
    }
    return 8;
}

// libedit draws a line taller than the window it knows by a scroll of its
// own, which it gets wrong and crashes on. So it is told of as many rows as
// the prompt and the line could fill, with `piu` more cells for the next
// key: in a window too small for them the screen scrolls by itself, and
// rows gone past its top are not drawn again.
void tieniinvista(size_t piu)
{
    int colonne = 0;
    int righe = 0;
    libedit.el_get(editor, EL_GETTC, "co", &colonne, nullptr);
    libedit.el_get(editor, EL_GETTC, "li", &righe, nullptr);
    if (colonne <= 0 || righe <= 0)
        return;
    const LineInfoW *linea = libedit.el_wline(editor);
    size_t celle = richiesta.size() + piu;
    for (const wchar_t *c = linea->buffer; c < linea->lastchar; c++)
        celle += cellemassime(*c, static_cast<size_t>(colonne));
    const size_t servono = celle / static_cast<size_t>(colonne) + 2;
    if (servono <= static_cast<size_t>(righe))
        return;
    wchar_t numero[24];
    std::swprintf(numero, std::size(numero), L"%zu", servono);
    libedit.el_wset(editor, EL_SETTC, L"li", numero, nullptr);
}

// Back to the start of the prompt, as many rows up as the prompt and the line
// before the cursor fill at `colonne` columns, and the rest of the screen
// cleared: terminals today reflow wrapped rows to the window's new width.
void tornaallinizio(int colonne)
{
    const LineInfoW *linea = libedit.el_wline(editor);
    size_t colonna = richiesta.size();
    for (const wchar_t *c = linea->buffer; c < linea->cursor; c++) {
        if (*c == L'\t')
            colonna += 8 - colonna % 8;
        else if (std::iswprint(static_cast<wint_t>(*c)))
            colonna += static_cast<size_t>(std::max(wcwidth(*c), 0));
        else
            colonna += 2;
    }
    std::string mossa = "\r";
    if (suriga.lunghezza > 0 && cancellasotto.lunghezza > 0 && colonne > 0) {
        for (size_t sopra = colonna / static_cast<size_t>(colonne); sopra > 0; sopra--)
            mossa.append(suriga.byte, suriga.lunghezza);
        mossa.append(cancellasotto.byte, cancellasotto.lunghezza);
    }
    (void)!write(STDOUT_FILENO, mossa.data(), mossa.size());
}

// Called before each drawing of the line, after the key before has changed
// it however much: a yank, a recalled line or a repeat count.
extern "C" char *mostrarichiesta(EditLine *)
{
    tieniinvista(0);
    return richiesta.data();
}

// Reads the keys for the editor. After a stop and a continue, or a new
// window size, the line is drawn again.
extern "C" int leggicarattere(EditLine *, wchar_t *carattere)
{
    std::mbstate_t stato = {};
    for (;;) {
        int colonne = 80;
        libedit.el_get(editor, EL_GETTC, "co", &colonne, nullptr);
        tieniinvista(static_cast<size_t>(colonne) + 8);
        const Risveglio risveglio = attenditasto();
        if (risveglio != tasto) {
            // libedit keeps its cursor where it was in the window before, and
            // would write past the new one's rows: the line is drawn again
            // from its start, at the window's size now. After a continue the
            // shell has written below it, where it goes.
            libedit.el_resize(editor);
            if (risveglio == ridimensionamento) {
                libedit.el_get(editor, EL_GETTC, "co", &colonne, nullptr);
                tornaallinizio(colonne);
            } else {
                (void)!write(STDOUT_FILENO, "\r", 1);
            }
            tieniinvista(0);
            libedit.el_set(editor, EL_REFRESH);
            continue;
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

// A paste goes into the line at the cursor as text, never as keys: each
// line end in it is a space, and no other control character is kept.
extern "C" unsigned char incolla(EditLine *, int)
{
    std::string byte;
    leggiincollato(byte, incollatomassimo);
    std::wstring testo;
    std::mbstate_t stato = {};
    for (size_t k = 0; k < byte.size(); k++) {
        wchar_t c;
        const size_t fatto = std::mbrtowc(&c, &byte[k], 1, &stato);
        if (fatto == static_cast<size_t>(-2))
            continue;
        if (fatto == static_cast<size_t>(-1)) {
            stato = {};
            continue;
        }
        if (c == L'\r' || c == L'\n') {
            // CR LF is one line end; the terminal may have turned it into
            // LF CR on the way in.
            const char altro = c == L'\r' ? '\n' : '\r';
            if (k + 1 < byte.size() && byte[k + 1] == altro)
                k++;
            testo += L' ';
        } else if (!std::iswcntrl(static_cast<wint_t>(c))) {
            testo += c;
        }
    }
    if (!testo.empty())
        libedit.el_winsertstr(editor, testo.c_str());
    return CC_REFRESH;
}

// Ctrl-R and Ctrl-S: the last (or next) earlier line that holds the text
// before the cursor, as plain text. The library's own searches take that
// text as a regular expression, where back-references can keep them busy
// for minutes, and its incremental one goes through every position of the
// line at each key typed.
std::string cercato;   // what the last search looked for
std::wstring mostrato; // and the line it put in
int trovato = -1;      // where that was in the history, 0 the newest

std::string inbyte(const wchar_t *da, const wchar_t *a)
{
    std::string byte;
    std::mbstate_t stato = {};
    for (; da < a; da++) {
        char carattere[MB_LEN_MAX];
        const size_t fatti = std::wcrtomb(carattere, *da, &stato);
        if (fatti != static_cast<size_t>(-1))
            byte.append(carattere, fatti);
    }
    return byte;
}

unsigned char cerca(int verso)
{
    const LineInfoW *linea = libedit.el_wline(editor);
    // Searching again from the line found goes on with the same text.
    if (trovato < 0 || std::wstring(linea->buffer, linea->lastchar) != mostrato) {
        cercato = inbyte(linea->buffer, linea->cursor);
        trovato = -1;
    }
    std::vector<std::string> righe;
    HistEvent evento;
    for (int fatto = libedit.history(cronologia, &evento, H_FIRST); fatto != -1;
         fatto = libedit.history(cronologia, &evento, H_NEXT))
        righe.emplace_back(evento.str);
    for (int k = trovato + verso; k >= 0 && k < static_cast<int>(righe.size());
         k += verso) {
        const std::string &riga = righe[static_cast<size_t>(k)];
        if (riga.find(cercato) == std::string::npos)
            continue;
        mostrato.assign(riga.size() + 1, L'\0');
        const size_t lunghezza =
            std::mbstowcs(mostrato.data(), riga.c_str(), riga.size() + 1);
        if (lunghezza == static_cast<size_t>(-1))
            continue;
        mostrato.resize(lunghezza);
        trovato = k;
        libedit.el_wreplacestr(editor, mostrato.c_str());
        libedit.el_cursor(editor, static_cast<int>(mostrato.size()));
        return CC_REFRESH;
    }
    return CC_REFRESH_BEEP;
}

extern "C" unsigned char cercaindietro(EditLine *, int)
{
    return cerca(1);
}

extern "C" unsigned char cercaavanti(EditLine *, int)
{
    return cerca(-1);
}

const char *const legami[][2] = {
    {"^W", "ed-delete-prev-word"},     {"^U", "vi-kill-line-prev"},
    {"^R", "cifrario-cerca-indietro"}, {"^S", "cifrario-cerca-avanti"},
    {"\\e[H", "ed-move-to-beg"},       {"\\eOH", "ed-move-to-beg"},
    {"\\e[1~", "ed-move-to-beg"},      {"\\e[7~", "ed-move-to-beg"},
    {"\\e[F", "ed-move-to-end"},       {"\\eOF", "ed-move-to-end"},
    {"\\e[4~", "ed-move-to-end"},      {"\\e[8~", "ed-move-to-end"},
    {"\\e[3~", "ed-delete-next-char"},
};

extern "C" unsigned char niente(EditLine *, int)
{
    return CC_NORM;
}

// The editing keys as terminals send them with Shift, Ctrl, Alt or Meta
// held, and the keys the editor has no use for (Insert, PageUp, the
// function keys): the library would read their sequences only in part and
// leave the tail in the line (PageUp's "~", Ctrl-Left's "5D"). Each does
// what the key does alone, or nothing; Left and Right with any but Shift
// move by words. ~/.editrc, read after, may give any of them another use.
void legatastiestesi()
{
    const char *const inutile = "cifrario-niente";
    libedit.el_set(editor, EL_ADDFN, inutile, "Do nothing", niente);
    auto lega = [](const char *tasto, const char *funzione) {
        libedit.el_set(editor, EL_BIND, tasto, funzione, nullptr);
    };
    // ESC [ 1 ; modifier letter: the arrows, Home, End, F1 to F4.
    const char *const lettere[][2] = {{"A", "ed-prev-history"}, {"B", "ed-next-history"},
                                      {"C", "ed-next-char"},    {"D", "ed-prev-char"},
                                      {"H", "ed-move-to-beg"},  {"F", "ed-move-to-end"},
                                      {"P", inutile},           {"Q", inutile},
                                      {"R", inutile},           {"S", inutile}};
    // ESC [ number ; modifier ~: Home, End and Delete; any other number is
    // a key of no use, with or without a modifier. Without one, these three
    // are the library's or the program's own.
    const struct {
        int numero;
        const char *funzione;
    } numeri[] = {{1, "ed-move-to-beg"},
                  {7, "ed-move-to-beg"},
                  {4, "ed-move-to-end"},
                  {8, "ed-move-to-end"},
                  {3, "ed-delete-next-char"}};
    auto funzionedel = [&](int numero) -> const char * {
        for (const auto &voce : numeri)
            if (voce.numero == numero)
                return voce.funzione;
        return inutile;
    };
    char tasto[16];
    // The modifier is 1 plus a bit each for Shift, Alt, Ctrl and Meta.
    for (int modificatore = 2; modificatore <= 16; modificatore++) {
        const bool perparole = ((modificatore - 1) & ~1) != 0;
        for (const auto &lettera : lettere) {
            const char *funzione = lettera[1];
            if (perparole && lettera[0][0] == 'C')
                funzione = "em-next-word";
            else if (perparole && lettera[0][0] == 'D')
                funzione = "ed-prev-word";
            std::snprintf(tasto, sizeof tasto, "\\e[1;%d%s", modificatore, lettera[0]);
            lega(tasto, funzione);
        }
    }
    for (int numero = 1; numero <= 34; numero++) {
        const char *funzione = funzionedel(numero);
        if (funzione == inutile) {
            std::snprintf(tasto, sizeof tasto, "\\e[%d~", numero);
            lega(tasto, funzione);
        }
        for (int modificatore = 2; modificatore <= 16; modificatore++) {
            std::snprintf(tasto, sizeof tasto, "\\e[%d;%d~", numero, modificatore);
            lega(tasto, funzione);
        }
    }
    // The Linux console's F1 to F5.
    for (const char *fn : {"\\e[[A", "\\e[[B", "\\e[[C", "\\e[[D", "\\e[[E"})
        lega(fn, inutile);
}

bool soloascii(locale_t locale)
{
    const char *codifica = nl_langinfo_l(CODESET, locale);
    return std::strcmp(codifica, "ANSI_X3.4-1968") == 0 ||
           std::strcmp(codifica, "US-ASCII") == 0;
}

void sceglilocale()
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
}

bool imparato = false; // the library has the user's settings

// The library starts on a terminal of the program's own, set as the user's
// was found: it reads the user's settings from there, and its switch to a
// cooked mode of its own as it starts lands there too. On the user's
// terminal, keys typed meanwhile would meet the kernel's line mode.
EditLine *iniziasuunaltro()
{
    EditLine *nuovo = nullptr;
    const int padrone = posix_openpt(O_RDWR | O_NOCTTY);
    if (padrone < 0)
        return nullptr;
    const char *nome =
        grantpt(padrone) == 0 && unlockpt(padrone) == 0 ? ptsname(padrone) : nullptr;
    const int specchio = nome != nullptr ? open(nome, O_RDWR | O_NOCTTY) : -1;
    if (specchio >= 0 && copiaoriginale(specchio)) {
        nuovo = libedit.el_init_fd("cifrario", stdin, stdout, stderr, specchio,
                                   STDOUT_FILENO, STDERR_FILENO);
        if (nuovo != nullptr)
            libedit.el_set(nuovo, EL_SETFP, 0, stdin);
    }
    if (specchio >= 0)
        close(specchio);
    close(padrone);
    return nuovo;
}

// The editor and its history, made while the keys are held. Where no
// terminal of the program's own can be had, the library starts on the
// user's, and learns the user's settings at the first line instead.
void creaeditor()
{
    sceglilocale();
    uselocale(localeutente);
    HistEvent evento;
    cronologia = libedit.history_init();
    if (cronologia == nullptr)
        return;
    libedit.history(cronologia, &evento, H_SETSIZE, ricordi);
    libedit.history(cronologia, &evento, H_SETUNIQUE, 1);
    editor = iniziasuunaltro();
    imparato = editor != nullptr;
    if (editor == nullptr)
        editor = libedit.el_init("cifrario", stdin, stdout, stderr);
}

// The keys the program binds, and then the user's ~/.editrc, read with the
// terminal already the editor's so that nothing typed meanwhile is lost.
// Last, what no ~/.editrc may take away: a paste is text, and the library's
// command line (M-x, or : in vi), which crashes it on an unclosed quote and
// can change the terminal behind the program's back, is not reached.
void configura()
{
    libedit.el_set(editor, EL_EDITOR, "emacs");
    libedit.el_set(editor, EL_SIGNAL, 0); // the console's own handlers do this
    libedit.el_set(editor, EL_PROMPT, mostrarichiesta);
    libedit.el_set(editor, EL_HIST, libedit.history, cronologia);
    libedit.el_set(editor, EL_GETCFN, leggicarattere);
    libedit.el_set(editor, EL_ADDFN, "cifrario-cerca-indietro",
                   "The last earlier line holding the text before the cursor",
                   cercaindietro);
    libedit.el_set(editor, EL_ADDFN, "cifrario-cerca-avanti",
                   "The next later line holding the text before the cursor", cercaavanti);
    legatastiestesi();
    for (const auto &legame : legami)
        libedit.el_set(editor, EL_BIND, legame[0], legame[1], nullptr);
    libedit.el_source(editor, nullptr);
    const char *modo = "";
    libedit.el_get(editor, EL_EDITOR, &modo);
    if (std::strcmp(modo, "emacs") == 0)
        for (const char *tasto : {"\\ex", "\\eX"})
            libedit.el_set(editor, EL_BIND, tasto, "ed-unassigned", nullptr);
    libedit.el_set(editor, EL_BIND, "-a", ":", "ed-unassigned", nullptr);
    if (inizioincollato.lunghezza > 0) {
        std::string tasti;
        for (size_t k = 0; k < inizioincollato.lunghezza; k++) {
            if (inizioincollato.byte[k] == '\\' || inizioincollato.byte[k] == '^')
                tasti += '\\';
            tasti += inizioincollato.byte[k];
        }
        libedit.el_set(editor, EL_ADDFN, "cifrario-incolla", "Insert a paste as text",
                       incolla);
        libedit.el_set(editor, EL_BIND, tasti.c_str(), "cifrario-incolla", nullptr);
        libedit.el_set(editor, EL_BIND, "-a", tasti.c_str(), "cifrario-incolla", nullptr);
    }
}

// With the signals held and the terminal as found, which the library learns
// the user's settings from, at the first line as at every other.
void preparaterminale()
{
    uselocale(localeutente);
    libedit.el_set(editor, EL_PREP_TERM, 1);
    if (!configurato) {
        configura();
        configurato = true;
    }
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

// Writes out all but the prompt, which is kept to be drawn by whoever reads
// the line, as it looks: tabs expanded, for the editor counts columns.
bool prendirichiesta()
{
    std::string ultima;
    const bool scritto = prendiriga(ultima);
    richiesta.clear();
    for (char c : ultima) {
        if (c == '\t')
            richiesta.append(8 - richiesta.size() % 8, ' ');
        else
            richiesta += c;
    }
    return scritto;
}

// A line goes into the history as far as a search through it stays quick,
// cut where a character starts.
void ricorda(const std::string &letta)
{
    std::string ricordo = letta.substr(0, letta.find('\n'));
    if (vuota(ricordo))
        return;
    if (ricordo.size() > ricordomassimo) {
        size_t taglio = ricordomassimo;
        while (taglio > 0 && (static_cast<unsigned char>(ricordo[taglio]) & 0xc0) == 0x80)
            taglio--;
        ricordo.resize(taglio);
    }
    HistEvent evento;
    libedit.history(cronologia, &evento, H_ENTER, ricordo.c_str());
}

// One edited line, its line end included; false at the end of input.
bool leggiriga()
{
    // The first time, the screen shows while the library loads: the keys
    // are already out of the kernel's line mode and echo, and wait.
    const bool primavolta = statolibedit == dacaricare;
    if (primavolta) {
        tienitasti();
        if (!prendirichiesta()) {
            ripristinaterminale();
            return false;
        }
        statolibedit = caricalibedit() ? caricato : mancante;
        if (statolibedit == caricato)
            creaeditor();
        if (editor == nullptr)
            statolibedit = mancante;
    }
    if (statolibedit == mancante) {
        lasciaterminale();
        return (primavolta || prendirichiesta()) && leggisemplice();
    }
    // The terminal is the editor's before the prompt shows: a key typed at
    // once must not meet the kernel's line mode.
    adottaterminale(preparaterminale, !imparato);
    imparato = true;
    if (!primavolta && !prendirichiesta()) {
        lasciaterminale();
        return false;
    }
    int lunghezza = 0;
    const wchar_t *letta = libedit.el_wgets(editor, &lunghezza);
    std::fflush(stdout);
    // The line's bytes, in the user's locale as it was typed: the library's
    // own narrow copy can be shorter than the length it gives.
    const bool letto = letta != nullptr && lunghezza > 0;
    if (letto)
        riga = inbyte(letta, letta + lunghezza);
    lasciaterminale();
    trovato = -1;
    if (!letto)
        return false;
    ricorda(riga);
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
    // Never destroyed, like the screen's buffer.
    std::cin.rdbuf(new Tastiera);
    // The tie would flush the prompt before the editor has the terminal.
    std::cin.tie(nullptr);
}
