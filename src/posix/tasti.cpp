// Keys as terminals send them, each read whole: the grammar of ECMA-48's
// control sequences and strings, with the forms of xterm, rxvt, kitty and
// the Linux console beside it. A key the program knows acts; any other
// sequence is consumed to its end and does nothing, so that no tail of it
// is ever taken for text.
#include "tasti.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

Decodifica adecodificare(locale_t (*locale)())
{
    Decodifica d = {};
    d.locale = locale;
    return d;
}

namespace {

void azzera(Decodifica &d)
{
    d = adecodificare(d.locale);
}

Passo fatto(Decodifica &d, Tasto &t, Nome nome, unsigned modificatori = 0)
{
    t = Tasto{};
    t.nome = nome;
    t.modificatori = modificatori | (d.alt ? conalt : 0);
    azzera(d);
    return Passo::pronto;
}

Passo fattocontrollo(Decodifica &d, Tasto &t, unsigned char byte,
                     unsigned modificatori = 0)
{
    fatto(d, t, Nome::controllo, modificatori);
    t.codice = byte;
    return Passo::pronto;
}

Passo fattoascii(Decodifica &d, Tasto &t, char c, unsigned modificatori = 0)
{
    fatto(d, t, Nome::carattere, modificatori);
    t.carattere.byte[0] = c;
    t.carattere.lunghezza = 1;
    t.carattere.larghezza = 1;
    t.carattere.alfanumerico =
        (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
    return Passo::pronto;
}

// The calls that depend on the user's characters run in the user's locale.
locale_t entra(const Decodifica &d)
{
    return d.locale != nullptr ? uselocale(d.locale()) : nullptr;
}

void esci(locale_t prima)
{
    if (prima != nullptr)
        uselocale(prima);
}

// The character `w`, whose bytes are in `byte`; a control character is no
// text, and one the locale cannot size takes a column.
Passo fattocarattere(Decodifica &d, Tasto &t, wchar_t w, const char *byte,
                     size_t lunghezza, unsigned modificatori)
{
    if (std::iswcntrl(static_cast<wint_t>(w)))
        return fatto(d, t, Nome::nessuno);
    const int larghezza = wcwidth(w);
    const bool alfanumerico = std::iswalnum(static_cast<wint_t>(w));
    char copia[MB_LEN_MAX];
    std::memcpy(copia, byte, lunghezza); // `byte` may be the decoder's own
    fatto(d, t, Nome::carattere, modificatori);
    std::memcpy(t.carattere.byte, copia, lunghezza);
    t.carattere.lunghezza = static_cast<unsigned char>(lunghezza);
    t.carattere.larghezza = static_cast<signed char>(larghezza < 0 ? 1 : larghezza);
    t.carattere.alfanumerico = alfanumerico;
    return Passo::pronto;
}

// One more byte of a character that is not ASCII. A byte that cannot
// belong to it drops what came before, and starts afresh.
Passo continuacarattere(Decodifica &d, unsigned char byte, Tasto &t)
{
    const locale_t prima = entra(d);
    const char c = static_cast<char>(byte);
    wchar_t w = 0;
    const size_t esito = std::mbrtowc(&w, &c, 1, &d.stato);
    Passo passo = Passo::assorbito;
    // Room is always kept for the byte that ends it.
    if (esito == static_cast<size_t>(-2) && d.lunghezza + 1u < sizeof d.byte) {
        d.byte[d.lunghezza++] = c;
        d.fase = Fase::multibyte;
    } else if (esito == static_cast<size_t>(-2) || esito == static_cast<size_t>(-1)) {
        passo = d.fase == Fase::multibyte ? Passo::ripeti : Passo::pronto;
        fatto(d, t, Nome::nessuno);
    } else {
        d.byte[d.lunghezza++] = c;
        passo = fattocarattere(d, t, w, d.byte, d.lunghezza, 0);
    }
    esci(prima);
    return passo;
}

// A key reported by its character: kitty's CSI u, xterm's modifyOtherKeys.
Passo altrachiave(Decodifica &d, Tasto &t, unsigned codice, unsigned modificatori,
                  unsigned alternato)
{
    switch (codice) {
    case 13:
        return fattocontrollo(d, t, '\r', modificatori);
    case 9:
        return fattocontrollo(d, t, '\t', modificatori);
    case 27:
        return fatto(d, t, Nome::esc, modificatori);
    case 127:
    case 8:
        return fattocontrollo(d, t, static_cast<unsigned char>(codice), modificatori);
    default:
        break;
    }
    const bool lettera = (codice | 0x20) >= 'a' && (codice | 0x20) <= 'z';
    if ((modificatori & conctrl) && (lettera || (codice >= '@' && codice <= '_')))
        return fattocontrollo(d, t, static_cast<unsigned char>(codice & 0x1f),
                              modificatori & ~(conctrl | conmaiuscole));
    if ((modificatori & conmaiuscole) && alternato != 0)
        codice = alternato;
    else if ((modificatori & conmaiuscole) && codice >= 'a' && codice <= 'z')
        codice -= 'a' - 'A';
    modificatori &= ~conmaiuscole;
    // Checked after the shifted form, which is the terminal's word too.
    // Kitty's own keys (the keypad, media keys) sit in the private use area.
    if (codice < 0x20 || codice == 0x7f || (codice >= 0xd800 && codice <= 0xdfff) ||
        (codice >= 0xe000 && codice <= 0xf8ff) || codice > 0x10ffff)
        return fatto(d, t, Nome::nessuno);
    if (codice < 0x80)
        return fattoascii(d, t, static_cast<char>(codice), modificatori);
    const locale_t prima = entra(d);
    char byte[MB_LEN_MAX];
    std::mbstate_t stato = {};
    const size_t lunghezza = std::wcrtomb(byte, static_cast<wchar_t>(codice), &stato);
    const Passo passo = lunghezza == static_cast<size_t>(-1)
                            ? fatto(d, t, Nome::nessuno)
                            : fattocarattere(d, t, static_cast<wchar_t>(codice), byte,
                                             lunghezza, modificatori);
    esci(prima);
    return passo;
}

// ESC [ number ~, and rxvt's ^ $ @ after the number for Ctrl, Shift, both.
Passo tilde(Decodifica &d, Tasto &t, unsigned numero, unsigned modificatori)
{
    switch (numero) {
    case 1:
    case 7:
        return fatto(d, t, Nome::inizio, modificatori);
    case 4:
    case 8:
        return fatto(d, t, Nome::fine, modificatori);
    case 3:
        return fatto(d, t, Nome::canc, modificatori);
    case 200:
        return fatto(d, t, Nome::incollainizio);
    case 201:
        return fatto(d, t, Nome::incollafine);
    case 27:
        if (d.quanti >= 3)
            return altrachiave(d, t, d.parametri[2], modificatori, 0);
        return fatto(d, t, Nome::nessuno);
    default:
        return fatto(d, t, Nome::nessuno);
    }
}

// The cursor keys, the same after ESC [ and after ESC O; rxvt sends the
// arrows with a modifier as lowercase finals.
Nome cursore(unsigned char finale)
{
    switch (finale) {
    case 'A':
    case 'a':
        return Nome::su;
    case 'B':
    case 'b':
        return Nome::giu;
    case 'C':
    case 'c':
        return Nome::destra;
    case 'D':
    case 'd':
        return Nome::sinistra;
    case 'H':
        return Nome::inizio;
    case 'F':
        return Nome::fine;
    default:
        return Nome::nessuno;
    }
}

// The modifier in the parameter `k`: xterm's 1 plus a bit for each.
unsigned modificatore(const Decodifica &d, int k)
{
    return d.quanti > k && d.parametri[k] >= 1 ? d.parametri[k] - 1 : 0;
}

// The terminal's device attributes, as it answers when asked who it is:
// the marker, and the first numbers.
Passo attributi(Decodifica &d, Tasto &t)
{
    const Decodifica letta = d;
    fatto(d, t, Nome::attributi);
    t.codice = letta.privato;
    for (int k = 0; k < 3; k++)
        t.numeri[k] = letta.quanti > k ? letta.parametri[k] : 0;
    return Passo::pronto;
}

Passo finalecsi(Decodifica &d, Tasto &t, unsigned char finale)
{
    if (d.segreto)
        return fatto(d, t, Nome::nessuno);
    if (d.privato != 0)
        return finale == 'c' && (d.privato == '>' || d.privato == '?')
                   ? attributi(d, t)
                   : fatto(d, t, Nome::nessuno);
    const unsigned numero = d.quanti >= 1 ? d.parametri[0] : 0;
    const unsigned modificatori = modificatore(d, 1);
    const bool solonumero = d.quanti == 1;
    if (cursore(finale) != Nome::nessuno) // rxvt's lowercase: with Shift
        return fatto(d, t, cursore(finale), finale >= 'a' ? conmaiuscole : modificatori);
    switch (finale) {
    case '~':
        return tilde(d, t, numero, modificatori);
    case '^':
        return solonumero ? tilde(d, t, numero, conctrl) : fatto(d, t, Nome::nessuno);
    case '$': // only after a lone number
        return tilde(d, t, numero, conmaiuscole);
    case '@':
        return solonumero ? tilde(d, t, numero, conctrl | conmaiuscole)
                          : fatto(d, t, Nome::nessuno);
    case 'u':
        return altrachiave(d, t, numero, modificatori, d.alternato);
    default:
        return fatto(d, t, Nome::nessuno);
    }
}

// The keypad's digits and dot in its application mode, ESC O n and ESC O p
// to y. xterm, st, urxvt and mlterm send these only with Num Lock off: with
// it on their keypad types digits in either mode. So each is the key that
// Num Lock off makes of it; a terminal that sends them whatever Num Lock
// says cannot tell the two apart, and then the editing keys win.
Nome tastierino(unsigned char finale)
{
    // With Num Lock off, 0 to 9 are Insert, End, Down, PageDown, Left, the
    // middle key, Right, Home, Up and PageUp.
    const Nome cifre[] = {Nome::nessuno,  Nome::fine,    Nome::giu,    Nome::nessuno,
                          Nome::sinistra, Nome::nessuno, Nome::destra, Nome::inizio,
                          Nome::su,       Nome::nessuno};
    return finale == 'n' ? Nome::canc : cifre[finale - 'p'];
}

// ESC O: application mode's cursor keys and keypad, with a modifier before
// the final in old xterms, and rxvt's Ctrl with an arrow.
Passo finaless3(Decodifica &d, Tasto &t, unsigned char finale)
{
    const unsigned modificatori = d.quanti >= 2 ? modificatore(d, 1) : modificatore(d, 0);
    const char operazioni[] = "*+,-./";   // j to o, where n is taken first
    if (cursore(finale) != Nome::nessuno) // rxvt's lowercase: with Ctrl
        return fatto(d, t, cursore(finale), finale >= 'a' ? conctrl : modificatori);
    if (finale == 'n' || (finale >= 'p' && finale <= 'y'))
        return fatto(d, t, tastierino(finale), modificatori);
    switch (finale) {
    case 'M':
        return fattocontrollo(d, t, '\r', modificatori);
    case 'X':
        return fattoascii(d, t, '=');
    default:
        if (finale >= 'j' && finale <= 'o')
            return fattoascii(d, t, operazioni[finale - 'j']);
        return fatto(d, t, Nome::nessuno);
    }
}

// A parameter byte, 0x30 to 0x3f: digits, separators, private markers.
void parametro(Decodifica &d, unsigned char byte)
{
    if (d.quanti == 0)
        d.quanti = 1;
    if (byte >= '0' && byte <= '9') {
        const unsigned cifra = byte - '0';
        unsigned *valore = nullptr;
        if (d.sotto == 0 && d.quanti <= 4)
            valore = &d.parametri[d.quanti - 1];
        else if (d.sotto == 1 && d.quanti == 1)
            valore = &d.alternato;
        if (valore != nullptr && *valore < 1000000)
            *valore = *valore * 10 + cifra;
    } else if (byte == ';') {
        d.quanti = std::min(d.quanti + 1, 1000); // only the first few count
        d.sotto = 0;
    } else if (byte == ':') {
        d.sotto = std::min(d.sotto + 1, 1000);
    } else {
        d.segreto = true;
    }
}

Passo incsi(Decodifica &d, unsigned char byte, Tasto &t)
{
    const bool appenainiziata = d.quanti == 0 && !d.segreto && d.privato == 0;
    if (appenainiziata && byte == '[') {
        d.fase = Fase::console;
        return Passo::assorbito;
    }
    if (appenainiziata && byte == 'M') {
        d.fase = Fase::topo;
        d.restano = 3;
        return Passo::assorbito;
    }
    if (appenainiziata && byte >= '<' && byte <= '?') {
        d.privato = byte;
        return Passo::assorbito;
    }
    if (byte >= 0x30 && byte <= 0x3f) {
        parametro(d, byte);
        return Passo::assorbito;
    }
    // rxvt ends a key with $ after its number: elsewhere $ is an
    // intermediate, as in a DECRPM reply, which has two parameters.
    if (byte == '$' && d.quanti == 1 && !d.segreto && d.privato == 0 && d.sotto == 0)
        return finalecsi(d, t, byte);
    if (byte >= 0x20 && byte <= 0x2f) {
        d.segreto = true;
        return Passo::assorbito;
    }
    if (byte >= 0x40 && byte <= 0x7e)
        return finalecsi(d, t, byte);
    fatto(d, t, Nome::nessuno); // cut short by a byte that has no place in it
    return Passo::ripeti;
}

Passo inss3(Decodifica &d, unsigned char byte, Tasto &t)
{
    if ((byte >= '0' && byte <= '9') || byte == ';') {
        parametro(d, byte);
        return Passo::assorbito;
    }
    if (byte >= 0x40 && byte <= 0x7e)
        return finaless3(d, t, byte);
    fatto(d, t, Nome::nessuno);
    return Passo::ripeti;
}

Passo dopoescape(Decodifica &d, unsigned char byte, Tasto &t)
{
    switch (byte) {
    case '[':
        d.fase = Fase::csi;
        return Passo::assorbito;
    case 'O':
        d.fase = Fase::ss3;
        return Passo::assorbito;
    case ']':
    case 'P':
    case '_':
    case '^':
    case 'X':
        d.fase = Fase::stringa;
        return Passo::assorbito;
    case 0x1b:
        // ESC ESC: Alt with the key that follows, as rxvt sends it.
        if (!d.alt) {
            d.alt = true;
            return Passo::assorbito;
        }
        fatto(d, t, Nome::esc);
        return Passo::ripeti;
    default:
        // Alt with a key.
        d.alt = true;
        d.fase = Fase::riposo;
        return avanza(d, byte, t);
    }
}

} // namespace

Passo avanza(Decodifica &d, unsigned char byte, Tasto &t)
{
    switch (d.fase) {
    case Fase::dopoesc:
        return dopoescape(d, byte, t);
    case Fase::csi:
        return incsi(d, byte, t);
    case Fase::ss3:
        return inss3(d, byte, t);
    case Fase::console:
        if (byte >= 0x40 && byte <= 0x7e)
            return fatto(d, t, Nome::nessuno);
        fatto(d, t, Nome::nessuno);
        return Passo::ripeti;
    case Fase::topo:
        if (--d.restano > 0)
            return Passo::assorbito;
        return fatto(d, t, Nome::nessuno);
    case Fase::stringa:
        if (byte == 0x1b)
            d.fase = Fase::stringaesc;
        else if (byte == 0x07 || byte == 0x18 || byte == 0x1a) // BEL, CAN, SUB
            return fatto(d, t, Nome::nessuno);
        return Passo::assorbito;
    case Fase::stringaesc:
        if (byte == '\\')
            return fatto(d, t, Nome::nessuno);
        // The string is over, and the ESC starts a key of its own.
        fatto(d, t, Nome::nessuno);
        d.fase = Fase::dopoesc;
        return Passo::ripeti;
    case Fase::multibyte:
        return continuacarattere(d, byte, t);
    default:
        break;
    }
    if (byte == 0x1b) {
        d.fase = Fase::dopoesc;
        return Passo::assorbito;
    }
    if (byte < 0x20 || byte == 0x7f)
        return fattocontrollo(d, t, byte);
    if (byte < 0x80)
        return fattoascii(d, t, static_cast<char>(byte));
    return continuacarattere(d, byte, t);
}

bool scadenza(Decodifica &d, Tasto &t)
{
    if (d.fase == Fase::riposo)
        return false;
    fatto(d, t, d.fase == Fase::dopoesc ? Nome::esc : Nome::nessuno);
    return true;
}

bool aperto(const Decodifica &d)
{
    return d.fase != Fase::riposo;
}

bool instringa(const Decodifica &d)
{
    return d.fase == Fase::stringa || d.fase == Fase::stringaesc;
}
