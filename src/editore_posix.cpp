// A line being edited and what each key does to it. No terminal here: the
// keys come decoded, and the drawing is another unit's.
#include "console_posix.h"

#include <algorithm>
#include <cstring>

namespace {

// A search compares the text with every earlier line, at a cost that grows
// with both: those lines are kept to as much as the program takes of one, a
// word and the choice before it.
const size_t ricordomassimo = 64;
const size_t ricordi = 100;

enum Comando {
    nulla,
    inserisci,
    invio,
    indietro, // Backspace
    cancella, // Delete
    asinistra,
    adestra,
    paroladietro, // Alt-b
    parolaavanti, // Alt-f
    ainizio,
    allafine,
    tagliainizio, // Ctrl-U
    tagliafine,   // Ctrl-K
    tagliaspazi,  // Ctrl-W: back to a blank
    tagliadietro, // Alt-Backspace: back to a word's start
    tagliaavanti, // Alt-d
    rimetti,      // Ctrl-Y
    precedente,
    successiva,
    cercaindietro, // Ctrl-R
    cercaavanti,   // Ctrl-S
    svuota,        // Esc
    ridisegna,     // Ctrl-L
    finisci,       // Ctrl-D
    incolla,
};

Comando dicontrollo(unsigned char c, unsigned modificatori, const Caratteri &utente)
{
    const bool alt = (modificatori & (conalt | conmeta)) != 0;
    const bool cancellazione = c == 0x7f || c == 0x08 || (c != 0 && c == utente.cancella);
    if (alt)
        return cancellazione ? tagliadietro : c == '\r' || c == '\n' ? invio : nulla;
    // The user's own characters first, as stty set them.
    if (c != 0) {
        if (c == utente.cancella)
            return indietro;
        if (c == utente.uccidi)
            return tagliainizio;
        if (c == utente.parola)
            return tagliaspazi;
        if (c == utente.fine)
            return finisci;
    }
    switch (c) {
    case 0x01:
        return ainizio;
    case 0x02:
        return asinistra;
    case 0x04:
        return finisci;
    case 0x05:
        return allafine;
    case 0x06:
        return adestra;
    case 0x08:
    case 0x7f:
        return indietro;
    case '\n':
    case '\r':
        return invio;
    case 0x0b:
        return tagliafine;
    case 0x0c:
        return ridisegna;
    case 0x0e:
        return successiva;
    case 0x10:
        return precedente;
    case 0x12:
        return cercaindietro;
    case 0x13:
        return cercaavanti;
    case 0x15:
        return tagliainizio;
    case 0x17:
        return tagliaspazi;
    case 0x19:
        return rimetti;
    default:
        return nulla; // Tab among them: there is nothing to complete
    }
}

Comando dialt(const Carattere &c)
{
    switch (c.lunghezza == 1 ? c.byte[0] | 0x20 : 0) {
    case 'b':
        return paroladietro;
    case 'f':
        return parolaavanti;
    case 'd':
        return tagliaavanti;
    default:
        return nulla;
    }
}

Comando comando(const Tasto &t, const Caratteri &utente)
{
    // Left and Right move by words with any modifier but Shift; the other
    // keys do with modifiers what they do without.
    const bool perparole = (t.modificatori & ~conmaiuscole) != 0;
    switch (t.nome) {
    case carattere:
        if (t.modificatori & (conalt | conmeta | conctrl))
            return dialt(t.carattere);
        return inserisci;
    case controllo:
        return dicontrollo(t.codice, t.modificatori, utente);
    case esc:
        return svuota;
    case su:
        return precedente;
    case giu:
        return successiva;
    case sinistra:
        return perparole ? paroladietro : asinistra;
    case destra:
        return perparole ? parolaavanti : adestra;
    case inizio:
        return ainizio;
    case fine:
        return allafine;
    case canc:
        return cancella;
    case incollainizio:
        return incolla;
    default:
        return nulla;
    }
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
// the rest is refused, and the terminal's bell says so. A combining mark
// cannot start the line, with no letter to stand on.
void metti(Riga &riga, const Testo &testo)
{
    auto inizio = testo.begin();
    while (riga.cursore == 0 && inizio < testo.end() && inizio->larghezza == 0)
        ++inizio;
    if (inizio != testo.begin())
        riga.campanello = true;
    auto fine = inizio;
    for (size_t byte = riga.byte;
         fine < testo.end() && byte + fine->lunghezza <= rigamassima; ++fine)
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
        return cambiata;
    }
    richiama(riga, cronologia, quale);
    return cambiata;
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
            return cambiata;
        }
    }
    riga.cercando = cercava;
    riga.campanello = true;
    return cambiata;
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
    if (tasto.nome == incollafine)
        return chiudiincollato(riga);
    const bool semplice = tasto.modificatori == 0;
    const bool fineriga = semplice && tasto.nome == controllo &&
                          (tasto.codice == '\r' || tasto.codice == '\n');
    if (fineriga && riga.finoriga != (tasto.codice == '\r' ? '\n' : '\r')) {
        aggiungiincollato(riga, Carattere{{' '}, 1, 1, false});
        riga.finoriga = tasto.codice;
        return niente;
    }
    if (semplice && tasto.nome == carattere)
        aggiungiincollato(riga, tasto.carattere);
    else if (semplice && tasto.nome == controllo && tasto.codice == '\t')
        aggiungiincollato(riga, Carattere{{' '}, 1, 1, false}); // words stay apart
    riga.finoriga = 0;
    return niente;
}

} // namespace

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
        return niente;
    riga.incollando = false;
    metti(riga, riga.incollato);
    riga.incollato.clear();
    return cambiata;
}

Effetto premi(Riga &riga, Cronologia &cronologia, const Tasto &tasto,
              const Caratteri &caratteri)
{
    if (riga.incollando)
        return incollando(riga, tasto);
    const bool cercava = riga.cercando;
    riga.cercando = false;
    const Testo &testo = riga.testo;
    const size_t cursore = riga.cursore;
    switch (comando(tasto, caratteri)) {
    case nulla:
        riga.cercando = cercava;
        return niente;
    case inserisci:
        metti(riga, Testo(1, tasto.carattere));
        break;
    case invio:
        return accettata;
    case indietro:
        togli(riga, prima(testo, cursore), cursore);
        break;
    case cancella:
        togli(riga, cursore, dopo(testo, cursore));
        break;
    case asinistra:
        riga.cursore = prima(testo, cursore);
        break;
    case adestra:
        riga.cursore = dopo(testo, cursore);
        break;
    case paroladietro:
        riga.cursore = dietro(testo, cursore, nondiparola, diparola);
        break;
    case parolaavanti:
        riga.cursore = avanti(testo, cursore);
        break;
    case ainizio:
        riga.cursore = 0;
        break;
    case allafine:
        riga.cursore = testo.size();
        break;
    case tagliainizio:
        taglia(riga, 0, cursore);
        break;
    case tagliafine:
        taglia(riga, cursore, testo.size());
        break;
    case tagliaspazi:
        taglia(riga, dietro(testo, cursore, bianco, nonbianco), cursore);
        break;
    case tagliadietro:
        taglia(riga, dietro(testo, cursore, nondiparola, diparola), cursore);
        break;
    case tagliaavanti:
        taglia(riga, cursore, avanti(testo, cursore));
        break;
    case rimetti:
        metti(riga, riga.tagliato);
        break;
    case precedente:
        return scorri(riga, cronologia, 1);
    case successiva:
        return scorri(riga, cronologia, -1);
    case cercaindietro:
        return cerca(riga, cronologia, 1, cercava);
    case cercaavanti:
        return cerca(riga, cronologia, -1, cercava);
    case svuota:
        riga.testo.clear();
        riga.cursore = 0;
        riga.byte = 0;
        riga.ricordo = -1;
        break;
    case ridisegna:
        return ridisegno;
    case finisci:
        if (testo.empty())
            return finita;
        togli(riga, cursore, dopo(testo, cursore));
        break;
    case incolla:
        riga.incollando = true;
        riga.byteincollati = 0;
        riga.finoriga = 0;
        return niente;
    }
    return cambiata;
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
