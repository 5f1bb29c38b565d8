// The prompt and the line as bytes for the terminal, drawn whole at every
// key from the prompt's start. Where the terminal wraps a row itself and
// keeps a letter with its accent at the margin, they are one run of
// characters it wraps, which stays one line for selection, copy and
// reflow; elsewhere each row is ended by the program. Where they would be
// taller than the window, one row shows them scrolled sideways around the
// cursor instead, never touching the last column. Nothing is ever written
// above the prompt's row or left of it below.
#include "disegno.h"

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

void tantevolte(std::string &fuori, const Sequenza &sequenza, int volte)
{
    for (; volte > 0; volte--)
        fuori.append(sequenza.byte, sequenza.lunghezza);
}

// The rows the pieces take at `colonne` columns.
struct Righe {
    std::vector<std::string> testo;
    std::vector<int> vuote; // columns left at each row's end, where a wide
                            // character did not fit
    int rigacursore = 0;
    size_t bytecursore = 0;
};

// The pieces in rows of `colonne` columns: a wide character that would
// cross the margin starts the next row. A row that fills up ends there, and
// the next begins, even the cursor's row after the last character. False
// when there are more rows than the window has.
bool inrighe(const std::vector<Pezzo> &tutti, size_t cursore, Finestra finestra,
             Righe &righe)
{
    righe.testo.assign(1, std::string());
    righe.vuote.assign(1, 0);
    int colonna = 0;
    for (size_t k = 0; k <= tutti.size(); k++) {
        // Past the last piece the cursor takes a column too.
        const int larghezza = k < tutti.size() ? tutti[k].larghezza : 1;
        if (larghezza > 0 && colonna + larghezza > finestra.colonne) {
            righe.vuote.back() = finestra.colonne - colonna;
            righe.testo.emplace_back();
            righe.vuote.push_back(0);
            colonna = 0;
        }
        if (k == cursore) {
            righe.rigacursore = static_cast<int>(righe.testo.size()) - 1;
            righe.bytecursore = righe.testo.back().size();
        }
        if (k < tutti.size()) {
            righe.testo.back().append(tutti[k].byte, tutti[k].lunghezza);
            colonna += larghezza;
        }
    }
    return static_cast<int>(righe.testo.size()) <= finestra.righe;
}

// From the last row up to the cursor's, and along it.
void alcursore(std::string &fuori, const Righe &righe, int dalla, const Mosse &mosse)
{
    tantevolte(fuori, mosse.su, dalla - righe.rigacursore);
    fuori += '\r';
    fuori.append(righe.testo[static_cast<size_t>(righe.rigacursore)], 0,
                 righe.bytecursore);
}

// Each row ended by the program.
std::string inpiurighe(const Righe &righe, const Mosse &mosse, bool finale)
{
    std::string fuori;
    for (size_t k = 0; k < righe.testo.size(); k++) {
        if (k > 0)
            fuori += "\r\n";
        fuori += righe.testo[k];
        if (k + 1 < righe.testo.size())
            fuori.append(static_cast<size_t>(righe.vuote[k]), ' ');
    }
    const int ultima = static_cast<int>(righe.testo.size()) - 1;
    if (finale) {
        // Where the last row filled up, the cursor is on a row of its own.
        if (righe.testo.size() == 1 || !righe.testo.back().empty())
            fuori += "\r\n";
    } else if (righe.rigacursore != ultima ||
               righe.bytecursore != righe.testo.back().size()) {
        alcursore(fuori, righe, ultima, mosse);
    }
    return fuori;
}

// One run of characters, wrapped by the terminal. Where it ends exactly at
// the margin, the terminal keeps the cursor in the last column: a space
// takes it on to the next row, a return to that row's start, and the space
// is cleared again.
std::string avvolte(const Righe &righe, const Mosse &mosse, bool finale)
{
    std::string fuori;
    for (const std::string &riga : righe.testo)
        fuori += riga;
    if (finale)
        return fuori + "\r\n";
    const int ultima = static_cast<int>(righe.testo.size()) - 1;
    const bool almargine = ultima > 0 && righe.testo.back().empty();
    if (righe.rigacursore == ultima && righe.bytecursore == righe.testo.back().size()) {
        if (almargine) {
            fuori += " \r";
            fuori.append(mosse.sotto.byte, mosse.sotto.lunghezza);
        }
        return fuori;
    }
    alcursore(fuori, righe, almargine ? ultima - 1 : ultima, mosse);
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

} // namespace

std::string disegna(const std::string &richiesta, const Riga &riga, Finestra finestra,
                    const Mosse &mosse, Disegnata &disegnata, bool finale)
{
    std::string fuori;
    if (riga.campanello)
        fuori += '\a';
    fuori += '\r';
    tantevolte(fuori, mosse.su, disegnata.rigacursore);
    fuori.append(mosse.sotto.byte, mosse.sotto.lunghezza);
    Riga allafine;
    const Riga *mostrata = &riga;
    if (finale && riga.cursore != riga.testo.size()) {
        allafine.testo = riga.testo;
        allafine.cursore = riga.testo.size();
        mostrata = &allafine;
    }
    size_t cursore = 0;
    const std::vector<Pezzo> tutti = pezzi(richiesta, *mostrata, cursore);
    Righe righe;
    // A terminal that wraps as soon as the last column is written would part
    // a letter from its accent there: its rows leave that column out.
    Finestra perrighe = finestra;
    if (mosse.margine == Margine::avvolge)
        perrighe.colonne--;
    if (perrighe.colonne >= 2 && inrighe(tutti, cursore, perrighe, righe)) {
        fuori += mosse.margine == Margine::sospende ? avvolte(righe, mosse, finale)
                                                    : inpiurighe(righe, mosse, finale);
        disegnata.rigacursore = finale ? 0 : righe.rigacursore;
        disegnata.inizio = 0;
    } else {
        fuori += dilato(tutti, cursore, finestra, disegnata, finale);
        disegnata.rigacursore = 0;
    }
    return fuori;
}
