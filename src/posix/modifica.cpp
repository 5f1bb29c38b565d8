#include "modifica.h"

namespace {

// What the next key does to the line, or what woke the wait for it.
Effetto tastosuccessivo(const Canali &canali, Riga &riga, Cronologia &cronologia)
{
    Tasto letto;
    switch (canali.leggi(riga.incollando, letto)) {
    case Risveglio::tasto:
        return premi(riga, cronologia, letto, canali.caratteri);
    case Risveglio::scaduto:
        return chiudiincollato(riga); // it lost its end mark
    case Risveglio::chiuso:
        return Effetto::finita;
    default:
        return Effetto::ridisegno;
    }
}

} // namespace

bool modifica(const Canali &canali, std::string fuori, const std::string &richiesta,
              Riga &riga, Cronologia &cronologia, std::string &letta)
{
    Disegnata disegnata;
    Finestra finestra = canali.misura();
    Effetto effetto = Effetto::cambiata;
    bool misurata = true; // `finestra` is the size as it stands
    while (effetto != Effetto::accettata && effetto != Effetto::finita) {
        // A window that changed size unannounced is drawn again as well.
        if (!misurata) {
            const Finestra ora = canali.misura();
            if (ora.righe != finestra.righe || ora.colonne != finestra.colonne)
                effetto = Effetto::ridisegno;
            finestra = ora;
        }
        if (effetto == Effetto::ridisegno) {
            disegnata = Disegnata{};
            fuori = canali.schermata();
        }
        if (effetto != Effetto::niente) {
            fuori += disegna(richiesta, riga, finestra, canali.mosse, disegnata, false);
            riga.campanello = false;
        }
        if (!fuori.empty() && !canali.scrivi(fuori))
            effetto = Effetto::finita;
        else
            effetto = tastosuccessivo(canali, riga, cronologia);
        fuori.clear();
        // A new size that was announced woke the wait, which draws again.
        misurata = canali.annunciate && effetto != Effetto::ridisegno;
    }
    if (effetto != Effetto::accettata ||
        !canali.scrivi(disegna(richiesta, riga, finestra, canali.mosse, disegnata, true)))
        return false;
    letta = inbyte(riga.testo);
    ricorda(riga, cronologia);
    return true;
}
