// The prompt and the line as bytes for the terminal. They are drawn whole
// the first time, and again wherever what the screen shows cannot be
// trusted; from then on only what turns the screen into the new line goes
// out: a letter typed at the end is that letter, a move of the cursor a
// move, a change from the first character that differs. Where the terminal
// wraps a row itself and keeps a letter with its accent at the margin, the
// prompt and the line are one run of characters it wraps, which stays one
// line for selection, copy and reflow; elsewhere each row is ended by the
// program. Where they would be taller than the window, one row shows them
// scrolled sideways around the cursor instead, never touching the last
// column, drawn whole at each key. Nothing is ever written above the
// prompt's row or left of it below.
#include "disegno.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A character of the prompt or of the line, as it is drawn.
struct Pezzo {
    const char *byte;
    size_t lunghezza;
    int larghezza;
};

// The prompt's bytes, a column each (its tabs came expanded), then the
// line's characters; the cursor is at the piece `cursore`.
std::vector<Pezzo> pezzi(const std::string &richiesta, const Riga &riga, size_t &cursore)
{
    std::vector<Pezzo> tutti;
    tutti.reserve(richiesta.size() + riga.testo.size());
    for (const char &c : richiesta)
        tutti.push_back({&c, 1, 1});
    for (const Carattere &c : riga.testo)
        tutti.push_back({c.byte, c.lunghezza, c.larghezza});
    cursore = richiesta.size() + riga.cursore;
    return tutti;
}

void aggiungi(std::string &fuori, const Sequenza &sequenza)
{
    fuori.append(sequenza.byte, sequenza.lunghezza);
}

void tantevolte(std::string &fuori, const Sequenza &sequenza, int volte)
{
    for (; volte > 0; volte--)
        aggiungi(fuori, sequenza);
}

// The pieces in rows of `colonne` columns: where each stands, each row's
// bytes, and the cursor.
struct Pagina {
    std::vector<Posato> posati;
    std::vector<std::string> testo;
    std::vector<int> vuote; // columns left at each row's end, where a wide
                            // character did not fit
    int rigacursore = 0;
    int colonnacursore = 0;
    size_t bytecursore = 0;
};

// A wide character that would cross the margin starts the next row. A row
// that fills up ends there, and the next begins, even the cursor's row
// after the last character. False when there are more rows than the window
// has.
bool impagina(const std::vector<Pezzo> &tutti, size_t cursore, Finestra finestra,
              Pagina &pagina)
{
    pagina.posati.clear();
    pagina.posati.reserve(tutti.size());
    pagina.testo.assign(1, std::string());
    pagina.vuote.assign(1, 0);
    int colonna = 0;
    for (size_t k = 0; k <= tutti.size(); k++) {
        // Past the last piece the cursor takes a column too.
        const int larghezza = k < tutti.size() ? tutti[k].larghezza : 1;
        if (larghezza > 0 && colonna + larghezza > finestra.colonne) {
            pagina.vuote.back() = finestra.colonne - colonna;
            pagina.testo.emplace_back();
            pagina.vuote.push_back(0);
            colonna = 0;
        }
        const int riga = static_cast<int>(pagina.testo.size()) - 1;
        if (k == cursore) {
            pagina.rigacursore = riga;
            pagina.colonnacursore = colonna;
            pagina.bytecursore = pagina.testo.back().size();
        }
        if (k < tutti.size()) {
            Posato posato = {};
            std::memcpy(posato.byte, tutti[k].byte, tutti[k].lunghezza);
            posato.lunghezza = static_cast<unsigned char>(tutti[k].lunghezza);
            posato.larghezza = static_cast<signed char>(larghezza);
            posato.riga = riga;
            posato.colonna = colonna;
            pagina.posati.push_back(posato);
            pagina.testo.back().append(tutti[k].byte, tutti[k].lunghezza);
            colonna += larghezza;
        }
    }
    return static_cast<int>(pagina.testo.size()) <= finestra.righe;
}

// From the last row up to the cursor's, and along it.
void alcursore(std::string &fuori, const Pagina &pagina, int dalla, const Mosse &mosse)
{
    tantevolte(fuori, mosse.su, dalla - pagina.rigacursore);
    fuori += '\r';
    fuori.append(pagina.testo[static_cast<size_t>(pagina.rigacursore)], 0,
                 pagina.bytecursore);
}

// Each row ended by the program.
std::string inpiurighe(const Pagina &pagina, const Mosse &mosse, bool finale)
{
    std::string fuori;
    const std::vector<std::string> &righe = pagina.testo;
    for (size_t k = 0; k < righe.size(); k++) {
        if (k > 0)
            fuori += "\r\n";
        fuori += righe[k];
        if (k + 1 < righe.size())
            fuori.append(static_cast<size_t>(pagina.vuote[k]), ' ');
    }
    const int ultima = static_cast<int>(righe.size()) - 1;
    if (finale) {
        // Where the last row filled up, the cursor is on a row of its own.
        if (righe.size() == 1 || !righe.back().empty())
            fuori += "\r\n";
    } else if (pagina.rigacursore != ultima ||
               pagina.bytecursore != righe.back().size()) {
        alcursore(fuori, pagina, ultima, mosse);
    }
    return fuori;
}

// Where the run ends exactly at the margin, the terminal keeps the cursor in
// the last column: a space takes it on to the next row, where the rest is
// erased, and a return to that row's start. An erase from a row's first
// column would take the wrap off the row above, in tmux.
void almargine(std::string &fuori, const Mosse &mosse)
{
    fuori += ' ';
    aggiungi(fuori, mosse.sotto);
    fuori += '\r';
}

// One run of characters, wrapped by the terminal.
std::string avvolte(const Pagina &pagina, const Mosse &mosse, bool finale)
{
    std::string fuori;
    for (const std::string &riga : pagina.testo)
        fuori += riga;
    if (finale)
        return fuori + "\r\n";
    const std::vector<std::string> &righe = pagina.testo;
    const int ultima = static_cast<int>(righe.size()) - 1;
    const bool finita = ultima > 0 && righe.back().empty(); // at the margin
    if (pagina.rigacursore == ultima && pagina.bytecursore == righe.back().size()) {
        if (finita)
            almargine(fuori, mosse);
        return fuori;
    }
    alcursore(fuori, pagina, finita ? ultima - 1 : ultima, mosse);
    return fuori;
}

// One row, `colonne` - 1 columns wide, from the column `inizio` of the
// prompt and the line laid end to end: the cursor in view, and the start in
// view whenever the cursor allows it.
std::string dilato(const std::vector<Pezzo> &tutti, size_t cursore, Finestra finestra,
                   Disegnata &disegnata, bool finale)
{
    const size_t visibili = static_cast<size_t>(finestra.colonne - 1);
    std::vector<size_t> dove(tutti.size() + 1, 0);
    for (size_t k = 0; k < tutti.size(); k++)
        dove[k + 1] = dove[k] + static_cast<size_t>(tutti[k].larghezza);
    const size_t colonnacursore = dove[cursore];
    // The character under the cursor in view, a wide one whole where it fits.
    const size_t sotto =
        cursore < tutti.size() && tutti[cursore].larghezza == 2 && visibili >= 2 ? 2 : 1;
    size_t inizio = disegnata.inizio;
    if (colonnacursore + sotto <= visibili)
        inizio = 0;
    else if (colonnacursore < inizio)
        inizio = colonnacursore;
    else if (colonnacursore + sotto > inizio + visibili)
        inizio = colonnacursore + sotto - visibili;
    // Never half a wide character at the left edge.
    for (size_t k = 0; k < tutti.size(); k++)
        if (dove[k] < inizio && dove[k + 1] > inizio)
            inizio = dove[k + 1];
    std::string fuori, primadelcursore;
    bool scritto = false; // the last character that takes columns is in view
    for (size_t k = 0; k < tutti.size(); k++) {
        if (tutti[k].larghezza > 0)
            scritto = dove[k] >= inizio && dove[k + 1] <= inizio + visibili;
        if (!scritto)
            continue;
        fuori.append(tutti[k].byte, tutti[k].lunghezza);
        if (k < cursore)
            primadelcursore = fuori;
    }
    if (finale)
        fuori += "\r\n";
    else if (primadelcursore.size() != fuori.size())
        fuori += '\r' + primadelcursore;
    disegnata.inizio = inizio;
    return fuori;
}

// A place on the screen: a row below the prompt's first, and a column,
// which is the row's width where a character written in the last column
// left the terminal waiting to wrap.
struct Posto {
    int riga;
    int colonna;
};

bool primadi(Posto a, Posto b)
{
    return a.riga < b.riga || (a.riga == b.riga && a.colonna < b.colonna);
}

// Just after the last character.
Posto finetesto(const std::vector<Posato> &posati)
{
    if (posati.empty())
        return {0, 0};
    const Posato &ultimo = posati.back();
    return {ultimo.riga, ultimo.colonna + ultimo.larghezza};
}

bool uguali(const Posato &a, const Posato &b)
{
    return a.lunghezza == b.lunghezza && a.riga == b.riga && a.colonna == b.colonna &&
           std::memcmp(a.byte, b.byte, a.lunghezza) == 0;
}

// The first character that differs, or shows elsewhere. A letter and its
// accents are written together: a mark written alone lands wherever the
// terminal thinks the last letter was.
size_t primadiversa(const std::vector<Posato> &vecchi, const std::vector<Posato> &nuovi)
{
    size_t k = 0;
    while (k < vecchi.size() && k < nuovi.size() && uguali(vecchi[k], nuovi[k]))
        k++;
    while (k > 0 && ((k < nuovi.size() && nuovi[k].larghezza == 0) ||
                     (k < vecchi.size() && vecchi[k].larghezza == 0)))
        k--;
    return k;
}

// The rows the terminal wraps itself, as the whole drawing leaves them:
// each but the last of the run, and the last too where the cursor went on
// to a row of its own.
std::vector<bool> avvolgimenti(const Pagina &pagina, Margine margine, bool finale)
{
    std::vector<bool> continua(pagina.testo.size(), false);
    if (margine != Margine::sospende)
        return continua;
    const int ultima = pagina.posati.empty() ? 0 : pagina.posati.back().riga;
    for (int r = 0; r < ultima; r++)
        continua[static_cast<size_t>(r)] = true;
    if (!finale && pagina.rigacursore > ultima)
        continua[static_cast<size_t>(ultima)] = true;
    return continua;
}

bool avvolta(const std::vector<bool> &continua, int riga)
{
    return riga < static_cast<int>(continua.size()) &&
           continua[static_cast<size_t>(riga)];
}

// The last character that takes columns on the row `riga`: what the
// terminal must see written there again to wrap the row itself.
size_t ultimosu(const std::vector<Posato> &posati, int riga)
{
    size_t k = posati.size();
    while (k > 0 && posati[k - 1].riga > riga)
        k--;
    while (k > 1 && posati[k - 1].larghezza == 0)
        k--;
    return k > 0 ? k - 1 : 0;
}

bool presente(const Parametrica &parametrica)
{
    return parametrica.prima.lunghezza + parametrica.dopo.lunghezza > 0;
}

// The fewer bytes of a move repeated and a move by a count; empty where
// the terminal has neither.
std::string spostamento(const Sequenza &una, const Parametrica &tante, int volte)
{
    std::string ripetuta, contata;
    tantevolte(ripetuta, una, volte);
    if (presente(tante)) {
        aggiungi(contata, tante.prima);
        contata += std::to_string(volte);
        aggiungi(contata, tante.dopo);
    }
    if (ripetuta.empty() || (!contata.empty() && contata.size() < ripetuta.size()))
        return contata;
    return ripetuta;
}

// The terminal moves the cursor either way along a row.
bool mobile(const Mosse &mosse)
{
    return (mosse.sinistra.lunghezza > 0 || presente(mosse.asinistra)) &&
           (mosse.destra.lunghezza > 0 || presente(mosse.adestra));
}

// Along a row: back, or to its start and on, whichever is fewer bytes.
void lungo(std::string &fuori, int da, int a, const Mosse &mosse)
{
    if (a > da) {
        fuori += spostamento(mosse.destra, mosse.adestra, a - da);
    } else if (a < da) {
        const std::string indietro = spostamento(mosse.sinistra, mosse.asinistra, da - a);
        const std::string daccapo =
            '\r' + (a > 0 ? spostamento(mosse.destra, mosse.adestra, a) : "");
        fuori +=
            indietro.empty() || daccapo.size() < indietro.size() ? daccapo : indietro;
    }
}

// From `da` to `a`, where the rows between were drawn. A wrap pending at
// the margin is settled first: a move or an erase from there starts from
// the last column, and some terminals erase that column too.
void muovi(std::string &fuori, Posto da, Posto a, int colonne, const Mosse &mosse)
{
    if (da.colonna >= colonne) {
        fuori += '\r';
        da.colonna = 0;
    }
    if (a.riga < da.riga) {
        fuori += spostamento(mosse.su, mosse.susu, da.riga - a.riga);
    } else if (a.riga > da.riga) {
        for (int r = da.riga; r < a.riga; r++)
            fuori += "\r\n";
        da.colonna = 0;
    }
    lungo(fuori, da.colonna, a.colonna, mosse);
}

// The pieces from `k` on as the whole drawing writes them, starting at
// `da`: one run the terminal wraps, or rows the program ends.
std::string daqui(const Pagina &pagina, size_t k, Posto da, const Mosse &mosse)
{
    std::string corsa;
    const std::vector<Posato> &posati = pagina.posati;
    if (mosse.margine == Margine::sospende) {
        for (; k < posati.size(); k++)
            corsa.append(posati[k].byte, posati[k].lunghezza);
        return corsa;
    }
    size_t byte = 0;
    for (size_t j = 0; j < k; j++)
        if (posati[j].riga == da.riga)
            byte += posati[j].lunghezza;
    const std::vector<std::string> &righe = pagina.testo;
    corsa = righe[static_cast<size_t>(da.riga)].substr(byte);
    for (size_t r = static_cast<size_t>(da.riga) + 1; r < righe.size(); r++)
        corsa += std::string(static_cast<size_t>(pagina.vuote[r - 1]), ' ') + "\r\n" +
                 righe[r];
    return corsa;
}

// What turns the screen `prima` shows into `dopo`, rows `colonne` wide:
// from the first character that differs, the rest of the line, an erase
// where it got shorter, and a move back to the cursor. The terminal's own
// wraps must come out as the whole drawing leaves them: where a row must
// now wrap, its last character is written again for the terminal to wrap
// it; only an erase of the screen below takes a wrap off, in every
// terminal, so where one must go the rest is erased before it is written.
// False where the line must be drawn whole instead.
bool differenza(std::string &fuori, const Disegnata &prima, const Pagina &dopo,
                int colonne, const Mosse &mosse, bool finale)
{
    const std::vector<Posato> &vecchi = prima.posati;
    const std::vector<Posato> &nuovi = dopo.posati;
    const std::vector<bool> continua = avvolgimenti(dopo, mosse.margine, finale);
    const int ultima = nuovi.empty() ? 0 : nuovi.back().riga;
    const bool sospende = mosse.margine == Margine::sospende;
    // Where the run starts, and whether the screen is erased from there first.
    size_t k = primadiversa(vecchi, nuovi);
    bool spiana = false;
    for (int r = 0; r <= ultima; r++) {
        if (avvolta(continua, r) == avvolta(prima.continua, r))
            continue;
        k = std::min(k, ultimosu(nuovi, r));
        spiana = spiana || !avvolta(continua, r);
    }
    // The run ends where the line ends, or on the next row's start where the
    // program ends a row that filled up.
    Posto fine = finetesto(nuovi);
    if (!sospende && fine.colonna >= colonne)
        fine = {fine.riga + 1, 0};
    const bool avanza = primadi(fine, finetesto(vecchi)); // the old line was longer
    const bool aparte = !finale && dopo.rigacursore > ultima && sospende;
    // A wrap pending at the margin is reached only by writing there.
    if (k == nuovi.size() && fine.colonna >= colonne && avanza)
        k = ultimosu(nuovi, ultima);
    Posto da = fine;
    if (k < nuovi.size()) {
        da = {nuovi[k].riga, nuovi[k].colonna};
        const bool acapo = k > 0 && nuovi[k].riga > nuovi[k - 1].riga;
        // After a row left short by a wide character, from its end, where
        // the program ends rows: the columns it leaves are written blank.
        const Posto dopoprima =
            acapo
                ? Posto{nuovi[k - 1].riga, nuovi[k - 1].colonna + nuovi[k - 1].larghezza}
                : da;
        if (!sospende && dopoprima.colonna < colonne)
            da = dopoprima;
        // What the terminal skips when it wraps a wide character itself it
        // leaves as it was, and only an erase from a row above clears it for
        // tmux: a copy would hold a space there. Drawn whole.
        for (int r = dopoprima.riga; sospende && r < ultima; r++)
            if (dopo.vuote[static_cast<size_t>(r)] > 0)
                return false;
    }
    // An erase from a row's first column takes the wrap off the row above, in
    // tmux: from that row's last character, then.
    while (spiana && sospende && da.colonna == 0 && da.riga > 0) {
        k = ultimosu(nuovi, da.riga - 1);
        da = {nuovi[k].riga, nuovi[k].colonna};
    }
    Posto ora = {prima.rigacursore, prima.colonnacursore};
    bool cancellato = false; // all below the run is blank
    if (k < nuovi.size() || spiana) {
        muovi(fuori, ora, da, colonne, mosse);
        if (spiana)
            aggiungi(fuori, mosse.sotto);
        cancellato = spiana;
        fuori += daqui(dopo, k, da, mosse);
        ora = k < nuovi.size() ? fine : da;
        if (aparte && k < nuovi.size()) {
            almargine(fuori, mosse);
            ora = {ultima + 1, 0};
            cancellato = true;
        }
    }
    // What the old line had past the new one's end. The end is never a wrap
    // pending here: a run was written up to it, and `ora` is there already.
    if (avanza && !cancellato) {
        muovi(fuori, ora, fine, colonne, mosse);
        ora = fine;
        const bool righesotto =
            finetesto(vecchi).riga > ora.riga || mosse.finoriga.lunghezza == 0;
        aggiungi(fuori, righesotto ? mosse.sotto : mosse.finoriga);
    }
    if (!finale) {
        muovi(fuori, ora, {dopo.rigacursore, dopo.colonnacursore}, colonne, mosse);
        return true;
    }
    // Enter: the cursor to the start of the row after the line.
    if (ora.riga > ultima + 1 || (ora.riga == ultima + 1 && ora.colonna > 0))
        muovi(fuori, ora, {ultima + 1, 0}, colonne, mosse);
    for (int r = ora.riga; r <= ultima; r++)
        fuori += "\r\n";
    return true;
}

// Where the change keeps to the line's last row, the terminal moves the
// rest of the row along it: cells opened before what is written, or closed
// after it. Insert and delete character would cut a row that wraps. False
// where it cannot be done so.
bool sullariga(std::string &fuori, const Disegnata &prima, const Pagina &dopo,
               int colonne, const Mosse &mosse)
{
    const std::vector<Posato> &vecchi = prima.posati;
    const std::vector<Posato> &nuovi = dopo.posati;
    size_t k = primadiversa(vecchi, nuovi);
    // The rest that stays the same, from the end, whole characters.
    size_t resto = 0;
    while (resto < vecchi.size() - k && resto < nuovi.size() - k) {
        const Posato &a = vecchi[vecchi.size() - 1 - resto];
        const Posato &b = nuovi[nuovi.size() - 1 - resto];
        if (a.lunghezza != b.lunghezza || std::memcmp(a.byte, b.byte, a.lunghezza) != 0)
            break;
        resto++;
    }
    while (resto > 0 && nuovi[nuovi.size() - resto].larghezza == 0)
        resto--;
    if (resto == 0 || k == 0)
        return false;
    const Posto da = {nuovi[k - 1].riga, nuovi[k - 1].colonna + nuovi[k - 1].larghezza};
    const Posto finevecchia = finetesto(vecchi), finenuova = finetesto(nuovi);
    const int riga = da.riga;
    // The last row both before and after, with the cursor, and every row
    // wrapped as it was: not the last because the cursor went on after it.
    if (finevecchia.riga != riga || finenuova.riga != riga || dopo.rigacursore != riga ||
        prima.continua != avvolgimenti(dopo, mosse.margine, false))
        return false;
    const int spostate = finenuova.colonna - finevecchia.colonna;
    std::string cambiato;
    muovi(cambiato, {prima.rigacursore, prima.colonnacursore}, da, colonne, mosse);
    if (spostate > 0) {
        // The count's form: where the description also has an insert mode,
        // ich1 alone may not open a cell.
        const std::string apre = spostamento(Sequenza{}, mosse.inseriscine, spostate);
        if (apre.empty())
            return false;
        cambiato += apre;
    }
    Posto ora = da;
    for (size_t j = k; j < nuovi.size() - resto; j++) {
        cambiato.append(nuovi[j].byte, nuovi[j].lunghezza);
        ora.colonna += nuovi[j].larghezza;
    }
    if (spostate < 0) {
        const std::string chiude = spostamento(mosse.elimina, mosse.eliminane, -spostate);
        if (chiude.empty())
            return false;
        cambiato += chiude;
    }
    muovi(cambiato, ora, {dopo.rigacursore, dopo.colonnacursore}, colonne, mosse);
    fuori = cambiato;
    return true;
}

// What the screen shows once `pagina` is drawn.
void ricorda(Disegnata &disegnata, Pagina &pagina, Finestra finestra, Margine margine,
             bool finale)
{
    disegnata.fidata = !finale;
    disegnata.finestra = finestra;
    disegnata.rigacursore = finale ? 0 : pagina.rigacursore;
    disegnata.colonnacursore = pagina.colonnacursore;
    disegnata.inizio = 0;
    disegnata.continua = avvolgimenti(pagina, margine, finale);
    disegnata.posati.swap(pagina.posati);
}

} // namespace

std::string disegna(const std::string &richiesta, const Riga &riga, Finestra finestra,
                    const Mosse &mosse, Disegnata &disegnata, bool finale)
{
    std::string fuori;
    if (riga.campanello)
        fuori += '\a';
    Riga allafine;
    const Riga *mostrata = &riga;
    if (finale && riga.cursore != riga.testo.size()) {
        allafine.testo = riga.testo;
        allafine.cursore = riga.testo.size();
        mostrata = &allafine;
    }
    size_t cursore = 0;
    const std::vector<Pezzo> tutti = pezzi(richiesta, *mostrata, cursore);
    // A terminal that wraps as soon as the last column is written would part
    // a letter from its accent there: its rows leave that column out.
    Finestra perrighe = finestra;
    if (mosse.margine == Margine::avvolge)
        perrighe.colonne--;
    Pagina pagina;
    const bool inrighe =
        perrighe.colonne >= 2 && impagina(tutti, cursore, perrighe, pagina);
    const bool stessa = disegnata.finestra.righe == finestra.righe &&
                        disegnata.finestra.colonne == finestra.colonne;
    std::string cambiato, lungoriga;
    if (inrighe && disegnata.fidata && stessa && mobile(mosse) &&
        differenza(cambiato, disegnata, pagina, perrighe.colonne, mosse, finale)) {
        // The fewer bytes, and of as many the fewer characters drawn again.
        if (!finale && sullariga(lungoriga, disegnata, pagina, perrighe.colonne, mosse) &&
            lungoriga.size() <= cambiato.size())
            cambiato = lungoriga;
        ricorda(disegnata, pagina, finestra, mosse.margine, finale);
        return fuori + cambiato;
    }
    fuori += '\r';
    tantevolte(fuori, mosse.su, disegnata.rigacursore);
    aggiungi(fuori, mosse.sotto);
    if (inrighe) {
        fuori += mosse.margine == Margine::sospende ? avvolte(pagina, mosse, finale)
                                                    : inpiurighe(pagina, mosse, finale);
        ricorda(disegnata, pagina, finestra, mosse.margine, finale);
    } else {
        fuori += dilato(tutti, cursore, finestra, disegnata, finale);
        disegnata.rigacursore = 0;
        disegnata.fidata = false;
    }
    return fuori;
}
