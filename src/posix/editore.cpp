#include "editore.h"

#include <algorithm>

namespace {

// A search compares the text with every earlier line, at a cost that grows
// with both: those lines are kept to as much as the program takes of one, a
// word and the choice before it.
const size_t ricordomassimo = 64;
const size_t ricordi = 100;

const unsigned tutti = conmaiuscole | conalt | conctrl | conmeta;
const unsigned conaltometa = conalt | conmeta;
// A control character comes with Ctrl, and from some terminals with Shift.
const unsigned dicontrollo = conmaiuscole | conctrl;

// The key `t` is the one the binding names.
bool tiene(const Legame &legame, const Tasto &t)
{
    if (legame.tasto != t.nome)
        return false;
    if (t.nome == Nome::controllo && t.codice != legame.codice)
        return false;
    if (t.nome == Nome::carattere &&
        (t.carattere.lunghezza != 1 || (t.carattere.byte[0] | 0x20) != legame.codice))
        return false;
    // What else a terminal may report (Num Lock, kitty's Super) counts for
    // nothing here.
    const unsigned modificatori = t.modificatori & tutti;
    if (legame.almeno != 0 && (modificatori & legame.almeno) == 0)
        return false;
    return (modificatori & ~(legame.almeno | legame.anche)) == 0;
}

// The user's own characters first, as stty set them; then the bindings.
Comando comando(const Tasto &t, const Caratteri &utente)
{
    const bool alt = (t.modificatori & conaltometa) != 0;
    if (t.nome == Nome::controllo && t.codice != 0) {
        if (t.codice == utente.cancella)
            return alt ? Comando::tagliadietro : Comando::indietro;
        if (!alt && t.codice == utente.uccidi)
            return Comando::tagliainizio;
        if (!alt && t.codice == utente.parola)
            return Comando::tagliaspazi;
        if (!alt && t.codice == utente.fine)
            return Comando::finisci;
    }
    for (const Legame &legame : legami)
        if (tiene(legame, t))
            return legame.comando;
    return Comando::nulla; // Tab among them: there is nothing to complete
}

// Text goes in as typed, unless Alt, Meta or Ctrl make a key of it.
bool ditesto(const Tasto &t)
{
    return t.nome == Nome::carattere && (t.modificatori & (conaltometa | conctrl)) == 0;
}

// Where the character before `k` starts, a combining mark with its letter,
// and where the one at `k` ends.
size_t prima(const Testo &testo, size_t k)
{
    if (k == 0)
        return 0;
    for (k--; k > 0 && testo[k].larghezza == 0; k--)
        ;
    return k;
}

size_t dopo(const Testo &testo, size_t k)
{
    if (k >= testo.size())
        return testo.size();
    for (k++; k < testo.size() && testo[k].larghezza == 0; k++)
        ;
    return k;
}

bool bianco(const Carattere &c)
{
    return c.lunghezza == 1 && c.byte[0] == ' ';
}

bool nonbianco(const Carattere &c)
{
    return !bianco(c);
}

bool diparola(const Carattere &c)
{
    return c.alfanumerico;
}

bool nondiparola(const Carattere &c)
{
    return !c.alfanumerico;
}

// Back from `k` over the characters `salta` takes, then over those `poi`
// takes; forward the same.
size_t dietro(const Testo &testo, size_t k, bool (*salta)(const Carattere &),
              bool (*poi)(const Carattere &))
{
    while (k > 0 && salta(testo[prima(testo, k)]))
        k = prima(testo, k);
    while (k > 0 && poi(testo[prima(testo, k)]))
        k = prima(testo, k);
    return k;
}

size_t avanti(const Testo &testo, size_t k)
{
    while (k < testo.size() && !testo[k].alfanumerico)
        k = dopo(testo, k);
    while (k < testo.size() && testo[k].alfanumerico)
        k = dopo(testo, k);
    return k;
}

size_t contabyte(Testo::const_iterator da, Testo::const_iterator a)
{
    size_t byte = 0;
    for (; da < a; ++da)
        byte += da->lunghezza;
    return byte;
}

void togli(Riga &riga, size_t da, size_t a)
{
    const auto inizio = riga.testo.begin() + static_cast<std::ptrdiff_t>(da);
    const auto fine = riga.testo.begin() + static_cast<std::ptrdiff_t>(a);
    riga.byte -= contabyte(inizio, fine);
    riga.testo.erase(inizio, fine);
    riga.cursore = da;
}

// A cut keeps what it took, for Ctrl-Y.
void taglia(Riga &riga, size_t da, size_t a)
{
    if (da == a)
        return;
    riga.tagliato.assign(riga.testo.begin() + static_cast<std::ptrdiff_t>(da),
                         riga.testo.begin() + static_cast<std::ptrdiff_t>(a));
    togli(riga, da, a);
}

// Puts text in at the cursor, as much of it as the line holds: at its limit
// the rest is refused, a character whole, and the terminal's bell says so.
// A combining mark cannot start the line, with no letter to stand on.
void metti(Riga &riga, const Testo &testo)
{
    auto inizio = testo.begin();
    while (riga.cursore == 0 && inizio < testo.end() && inizio->larghezza == 0)
        ++inizio;
    if (inizio != testo.begin())
        riga.campanello = true;
    auto fine = inizio;
    for (size_t byte = riga.byte;
         fine < testo.end() && byte + fine->lunghezza <= riga.massimo; ++fine)
        byte += fine->lunghezza;
    if (fine < testo.end())
        riga.campanello = true;
    const auto dove = riga.testo.begin() + static_cast<std::ptrdiff_t>(riga.cursore);
    riga.testo.insert(dove, inizio, fine);
    riga.byte += contabyte(inizio, fine);
    riga.cursore += static_cast<size_t>(fine - inizio);
}

void sostituisci(Riga &riga, const Testo &testo)
{
    riga.testo = testo;
    riga.byte = contabyte(testo.begin(), testo.end());
    riga.cursore = testo.size();
}

// The history's line `quale`, 0 the newest, or -1 the one being typed.
void richiama(Riga &riga, const Cronologia &cronologia, int quale)
{
    if (riga.ricordo < 0)
        riga.incorso = riga.testo;
    riga.ricordo = quale;
    sostituisci(
        riga, quale < 0 ? riga.incorso
                        : cronologia[cronologia.size() - 1 - static_cast<size_t>(quale)]);
}

Effetto scorri(Riga &riga, const Cronologia &cronologia, int verso)
{
    const int quale = riga.ricordo + verso;
    if (quale < -1 || quale >= static_cast<int>(cronologia.size())) {
        riga.campanello = true;
        return Effetto::cambiata;
    }
    richiama(riga, cronologia, quale);
    return Effetto::cambiata;
}

// Ctrl-R and Ctrl-S: the last earlier line (or the next later one) that
// holds the text before the cursor, as plain text. Searching again from a
// line found goes on from there with the same text.
Effetto cerca(Riga &riga, const Cronologia &cronologia, int verso, bool cercava)
{
    if (!cercava)
        riga.cercato =
            inbyte(Testo(riga.testo.begin(),
                         riga.testo.begin() + static_cast<std::ptrdiff_t>(riga.cursore)));
    const int quante = static_cast<int>(cronologia.size());
    const int primo = cercava || verso < 0 ? riga.ricordo + verso : 0;
    for (int k = primo; k >= 0 && k < quante; k += verso) {
        const Testo &ricordo = cronologia[static_cast<size_t>(quante - 1 - k)];
        if (inbyte(ricordo).find(riga.cercato) != std::string::npos) {
            richiama(riga, cronologia, k);
            riga.cercando = true;
            return Effetto::cambiata;
        }
    }
    riga.cercando = cercava;
    riga.campanello = true;
    return Effetto::cambiata;
}

// A paste keeps 4095 bytes at most; past them, the rest is dropped, and
// the bell says so.
void aggiungiincollato(Riga &riga, const Carattere &c)
{
    if (riga.byteincollati + c.lunghezza > rigamassima) {
        riga.byteincollati = rigamassima;
        riga.campanello = true;
        return;
    }
    riga.incollato.push_back(c);
    riga.byteincollati += c.lunghezza;
}

// A paste is text: each line end in it a space (CR LF, and LF CR as the
// terminal may turn it round, one), each tab a space, and nothing else that
// is not text. It goes in whole at its end, as far as the paste and the
// line hold it.
Effetto incollando(Riga &riga, const Tasto &tasto)
{
    if (tasto.nome == Nome::incollafine)
        return chiudiincollato(riga);
    const bool semplice = tasto.modificatori == 0;
    const bool fineriga = semplice && tasto.nome == Nome::controllo &&
                          (tasto.codice == '\r' || tasto.codice == '\n');
    if (fineriga && riga.finoriga != (tasto.codice == '\r' ? '\n' : '\r')) {
        aggiungiincollato(riga, Carattere{{' '}, 1, 1, false});
        riga.finoriga = tasto.codice;
        return Effetto::niente;
    }
    if (semplice && tasto.nome == Nome::carattere)
        aggiungiincollato(riga, tasto.carattere);
    else if (semplice && tasto.nome == Nome::controllo && tasto.codice == '\t')
        aggiungiincollato(riga, Carattere{{' '}, 1, 1, false}); // words stay apart
    riga.finoriga = 0;
    return Effetto::niente;
}

} // namespace

// Left and Right move by words with any modifier but Shift; the other keys
// do with modifiers what they do without.
const std::vector<Legame> legami = {
    {"Left", "Freccia sinistra", Nome::sinistra, 0, 0, conmaiuscole, Comando::asinistra},
    {"Right", "Freccia destra", Nome::destra, 0, 0, conmaiuscole, Comando::adestra},
    {"Ctrl-B", "Ctrl+B", Nome::controllo, 0x02, 0, dicontrollo, Comando::asinistra},
    {"Ctrl-F", "Ctrl+F", Nome::controllo, 0x06, 0, dicontrollo, Comando::adestra},
    {"Ctrl-Left", "Ctrl+Freccia sinistra", Nome::sinistra, 0, conctrl, tutti,
     Comando::paroladietro},
    {"Ctrl-Right", "Ctrl+Freccia destra", Nome::destra, 0, conctrl, tutti,
     Comando::parolaavanti},
    {"Alt-Left", "Alt+Freccia sinistra", Nome::sinistra, 0, conaltometa, tutti,
     Comando::paroladietro},
    {"Alt-Right", "Alt+Freccia destra", Nome::destra, 0, conaltometa, tutti,
     Comando::parolaavanti},
    {"Alt-B", "Alt+B", Nome::carattere, 'b', conaltometa | conctrl, tutti,
     Comando::paroladietro},
    {"Alt-F", "Alt+F", Nome::carattere, 'f', conaltometa | conctrl, tutti,
     Comando::parolaavanti},
    {"Home", "Home", Nome::inizio, 0, 0, tutti, Comando::ainizio},
    {"End", "Fine", Nome::fine, 0, 0, tutti, Comando::allafine},
    {"Ctrl-A", "Ctrl+A", Nome::controllo, 0x01, 0, dicontrollo, Comando::ainizio},
    {"Ctrl-E", "Ctrl+E", Nome::controllo, 0x05, 0, dicontrollo, Comando::allafine},
    {"Backspace", "Backspace", Nome::controllo, 0x7f, 0, dicontrollo, Comando::indietro},
    {"Backspace", "Backspace", Nome::controllo, 0x08, 0, dicontrollo, Comando::indietro},
    {"Delete", "Canc", Nome::canc, 0, 0, tutti, Comando::cancella},
    {"Ctrl-U", "Ctrl+U", Nome::controllo, 0x15, 0, dicontrollo, Comando::tagliainizio},
    {"Ctrl-K", "Ctrl+K", Nome::controllo, 0x0b, 0, dicontrollo, Comando::tagliafine},
    {"Ctrl-W", "Ctrl+W", Nome::controllo, 0x17, 0, dicontrollo, Comando::tagliaspazi},
    {"Alt-Backspace", "Alt+Backspace", Nome::controllo, 0x7f, conaltometa, tutti,
     Comando::tagliadietro},
    {"Alt-Backspace", "Alt+Backspace", Nome::controllo, 0x08, conaltometa, tutti,
     Comando::tagliadietro},
    {"Alt-D", "Alt+D", Nome::carattere, 'd', conaltometa | conctrl, tutti,
     Comando::tagliaavanti},
    {"Ctrl-Y", "Ctrl+Y", Nome::controllo, 0x19, 0, dicontrollo, Comando::rimetti},
    {"Esc", "Esc", Nome::esc, 0, 0, tutti, Comando::svuota},
    {"Up", "Freccia su", Nome::su, 0, 0, tutti, Comando::precedente},
    {"Down", "Freccia giù", Nome::giu, 0, 0, tutti, Comando::successiva},
    {"Ctrl-P", "Ctrl+P", Nome::controllo, 0x10, 0, dicontrollo, Comando::precedente},
    {"Ctrl-N", "Ctrl+N", Nome::controllo, 0x0e, 0, dicontrollo, Comando::successiva},
    {"Ctrl-R", "Ctrl+R", Nome::controllo, 0x12, 0, dicontrollo, Comando::cercaindietro},
    {"Ctrl-S", "Ctrl+S", Nome::controllo, 0x13, 0, dicontrollo, Comando::cercaavanti},
    {"Ctrl-L", "Ctrl+L", Nome::controllo, 0x0c, 0, dicontrollo, Comando::ridisegna},
    {"Ctrl-D", "Ctrl+D", Nome::controllo, 0x04, 0, dicontrollo, Comando::finisci},
    {"Enter", "Invio", Nome::controllo, '\r', 0, tutti, Comando::invio},
    {"Enter", "Invio", Nome::controllo, '\n', 0, tutti, Comando::invio},
};

std::string inbyte(const Testo &testo)
{
    std::string byte;
    for (const Carattere &c : testo)
        byte.append(c.byte, c.lunghezza);
    return byte;
}

Effetto chiudiincollato(Riga &riga)
{
    if (!riga.incollando)
        return Effetto::niente;
    riga.incollando = false;
    metti(riga, riga.incollato);
    riga.incollato.clear();
    return Effetto::cambiata;
}

Effetto premi(Riga &riga, Cronologia &cronologia, const Tasto &tasto,
              const Caratteri &caratteri)
{
    if (riga.incollando)
        return incollando(riga, tasto);
    const bool cercava = riga.cercando;
    riga.cercando = false;
    if (tasto.nome == Nome::incollainizio) {
        riga.incollando = true;
        riga.byteincollati = 0;
        riga.finoriga = 0;
        return Effetto::niente;
    }
    if (ditesto(tasto)) {
        metti(riga, Testo(1, tasto.carattere));
        return Effetto::cambiata;
    }
    const Testo &testo = riga.testo;
    const size_t cursore = riga.cursore;
    switch (comando(tasto, caratteri)) {
    case Comando::nulla:
        riga.cercando = cercava;
        return Effetto::niente;
    case Comando::invio:
        return Effetto::accettata;
    case Comando::indietro:
        togli(riga, prima(testo, cursore), cursore);
        break;
    case Comando::cancella:
        togli(riga, cursore, dopo(testo, cursore));
        break;
    case Comando::asinistra:
        riga.cursore = prima(testo, cursore);
        break;
    case Comando::adestra:
        riga.cursore = dopo(testo, cursore);
        break;
    case Comando::paroladietro:
        riga.cursore = dietro(testo, cursore, nondiparola, diparola);
        break;
    case Comando::parolaavanti:
        riga.cursore = avanti(testo, cursore);
        break;
    case Comando::ainizio:
        riga.cursore = 0;
        break;
    case Comando::allafine:
        riga.cursore = testo.size();
        break;
    case Comando::tagliainizio:
        taglia(riga, 0, cursore);
        break;
    case Comando::tagliafine:
        taglia(riga, cursore, testo.size());
        break;
    case Comando::tagliaspazi:
        taglia(riga, dietro(testo, cursore, bianco, nonbianco), cursore);
        break;
    case Comando::tagliadietro:
        taglia(riga, dietro(testo, cursore, nondiparola, diparola), cursore);
        break;
    case Comando::tagliaavanti:
        taglia(riga, cursore, avanti(testo, cursore));
        break;
    case Comando::rimetti:
        metti(riga, riga.tagliato);
        break;
    case Comando::precedente:
        return scorri(riga, cronologia, 1);
    case Comando::successiva:
        return scorri(riga, cronologia, -1);
    case Comando::cercaindietro:
        return cerca(riga, cronologia, 1, cercava);
    case Comando::cercaavanti:
        return cerca(riga, cronologia, -1, cercava);
    case Comando::svuota:
        riga.testo.clear();
        riga.cursore = 0;
        riga.byte = 0;
        riga.ricordo = -1;
        break;
    case Comando::ridisegna:
        return Effetto::ridisegno;
    case Comando::finisci:
        if (testo.empty())
            return Effetto::finita;
        togli(riga, cursore, dopo(testo, cursore));
        break;
    }
    return Effetto::cambiata;
}

void ricorda(Riga &riga, Cronologia &cronologia)
{
    Testo ricordo;
    size_t byte = 0;
    for (const Carattere &c : riga.testo) {
        if (byte + c.lunghezza > ricordomassimo)
            break;
        ricordo.push_back(c);
        byte += c.lunghezza;
    }
    const bool vuota = std::all_of(ricordo.begin(), ricordo.end(), bianco);
    if (!vuota && (cronologia.empty() || inbyte(cronologia.back()) != inbyte(ricordo))) {
        cronologia.push_back(ricordo);
        if (cronologia.size() > ricordi)
            cronologia.erase(cronologia.begin());
    }
    Testo tagliato = std::move(riga.tagliato);
    riga = Riga{};
    riga.tagliato = std::move(tagliato);
}
