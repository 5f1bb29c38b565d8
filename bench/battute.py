#!/usr/bin/env python3
"""Types a fixed table of edits, one key at a time, at cifrario's menu prompt
on an 80x24 pseudo-terminal (TERM=xterm) and counts, for each key, the bytes
the program writes and the printable characters among them; beside it bash's
readline on the same keys, when bash is on the machine, and the kernel's own
echo of them in canonical mode, the floor. Then, for a letter typed at the
end, the system calls each program makes (strace -f, where it is on the
machine) and the time from the key written to the pseudo-terminal to its
echo read back, the median of 400 letters typed at the three in turns. Then
it says whether the targets hold. It measures and prints; it asserts
nothing.

What is written before the first key (the menu, the prompt, the switch of
the keypad's mode and of bracketed paste that comes once a read) is not
counted. After each key the output is read until it has been quiet for a
while and, for cifrario and bash, a model of the screen shows the line the
key should leave, with the cursor where it should be.

Usage: battute.py CIFRARIO [QUIET_MS]
"""
import os
import shutil
import statistics
import sys
import tempfile

# The model of a terminal's screen and the program on a pseudo-terminal of
# its own, as the tests use them.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from schermofinto import Schermo  # noqa: E402
from suterminale import Terminale, chiamate, nomechiamata, senzastrace  # noqa: E402

RIGHE, COLONNE = 24, 80
# The menu's prompt as the program shows it, its tab gone out as 8 spaces;
# the other programs are given it so.
RICHIESTA = " " * 8 + "Inserisci una scelta e premi invio : "

# The edits in order, on one line: letters, then the keys by name. The
# first line has spaces so that Ctrl-W has a word to cut; the last one runs
# past the right margin.
TABELLA = [
    ("20 letters typed at the end", list("nel mezzo del cammin")),
    ("Left x5", ["sinistra"] * 5),
    ("a letter put in the middle", ["x"]),
    ("Backspace in the middle", ["indietro"]),
    ("Home", ["inizio"]),
    ("End", ["fine"]),
    ("Backspace at the end", ["indietro"]),
    ("Ctrl-W at the end", ["parola"]),
    ("40 letters past the right margin", list("mi ritrovai per una selva oscura, che la")),
]
MOVIMENTI = {"sinistra", "inizio", "fine"}
FINALI = {"sinistra": "D", "inizio": "H", "fine": "F"}
CONTROLLI = {"indietro": b"\x7f", "parola": b"\x17"}


class Riga:
    """The line as it should be after each key, and where its cursor is."""

    def __init__(self):
        self.testo, self.cursore = "", 0

    def premi(self, tasto):
        t, c = self.testo, self.cursore
        if len(tasto) == 1:
            self.testo, self.cursore = t[:c] + tasto + t[c:], c + 1
        elif tasto == "sinistra":
            self.cursore = max(c - 1, 0)
        elif tasto == "inizio":
            self.cursore = 0
        elif tasto == "fine":
            self.cursore = len(t)
        elif tasto == "indietro" and c:
            self.testo, self.cursore = t[:c - 1] + t[c:], c - 1
        elif tasto == "parola":
            # Back over blanks, then over what is not blank, as readline's
            # unix-word-rubout and the kernel's word erase.
            i = c
            while i and t[i - 1] == " ":
                i -= 1
            while i and t[i - 1] != " ":
                i -= 1
            self.testo, self.cursore = t[:i] + t[c:], i


def codice(tasto, schermo):
    """The bytes an xterm sends for the key: the cursor keys as ESC O x while
    the program has their application mode on, as ESC [ x otherwise."""
    if tasto in FINALI:
        return ("\x1bO" if schermo.applicazione else "\x1b[").encode() + FINALI[tasto].encode()
    return CONTROLLI.get(tasto) or tasto.encode()


def premi(terminale, tasto, quieto, condizione=None):
    """Types one key; returns what `leggi` gives after it."""
    os.write(terminale.padrone, codice(tasto, terminale.schermo))
    return terminale.leggi(quieto, condizione)


def misura(nome, comando, ambiente, fine, quieto, verifica):
    """The table typed at the program: for each row the bytes and the
    printable characters, key by key; with the notes on anything amiss."""
    terminale = Terminale(comando, ambiente, RIGHE, COLONNE, schermo=Schermo(RIGHE, COLONNE))
    note, per_riga = [], []
    try:
        schermo = terminale.schermo
        if not terminale.leggi(quieto, lambda: RICHIESTA in schermo.testo())[2]:
            raise RuntimeError(f"{nome} showed no prompt on the terminal")
        origine = schermo.r + schermo.scorrimenti
        if verifica and schermo.posizione() != schermo.r * COLONNE + len(RICHIESTA):
            note.append(f"{nome}: the cursor was not after the prompt at the start")
        riga = Riga()
        for etichetta, tasti in TABELLA:
            chiavi = []
            for tasto in tasti:
                riga.premi(tasto)
                atteso = RICHIESTA + riga.testo
                condizione = None
                if verifica:
                    condizione = (lambda a=atteso, c=len(RICHIESTA) + riga.cursore:
                                  schermo.mostra(origine, a, c))
                dati, stampabili, soddisfatto = premi(terminale, tasto, quieto, condizione)
                if not soddisfatto:
                    note.append(f"{nome}: after a key of '{etichetta}' the output did not "
                                f"come or the screen did not show the line expected; "
                                f"its figures may be off")
                    verifica = False   # the model is lost; the quiet wait alone from here
                chiavi.append((tasto, len(dati), stampabili))
            per_riga.append(chiavi)
        if schermo.ignote:
            note.append(f"{nome}: sequences the screen's model left alone: "
                        + ", ".join(sorted(schermo.ignote)))
    finally:
        stato = terminale.chiudi([t.encode() for t in fine], quieto)
    if stato != 0:
        note.append(f"{nome} ended with status {stato}")
    return per_riga, note


# What each program writes once its line is ready for keys.
PRONTO = RICHIESTA.strip().encode()
# Letters timed: rows of them typed at the end, each row cut with Ctrl-U
# (not timed) before it reaches the margin.
RIGHETEMPI, PERRIGA = 16, 25
# Letters whose calls are counted, at a program running under strace.
TRACCIATE = list("nelmezzodelc")


def tempi(programmi, ambiente, quieto):
    """For each program, the seconds from each letter written to its echo
    read back: the programs started side by side and typed at in turns, a
    letter each, so that the machine's load weighs on all of them alike."""
    terminali, durate = {}, {}
    try:
        for nome, comando, fine, _ in programmi:
            terminale = Terminale(comando, ambiente, RIGHE, COLONNE)
            terminali[nome] = (terminale, fine)
            visto = b""
            while PRONTO not in visto:
                dati, _, soddisfatto = terminale.leggi(quieto, limite=10)
                visto += dati
                if not soddisfatto:
                    raise RuntimeError(f"{nome} showed no prompt on the terminal")
            durate[nome] = []
        for riga in range(RIGHETEMPI):
            for k in range(PERRIGA):
                lettera = chr(ord("a") + (riga * PERRIGA + k) % 26).encode()
                for nome, (terminale, _) in terminali.items():
                    durata = terminale.batti(lettera)
                    if durata is None:
                        raise RuntimeError(f"{nome} did not echo a letter")
                    durate[nome].append(durata)
            for terminale, _ in terminali.values():
                os.write(terminale.padrone, b"\x15")
                terminale.leggi(quieto)
    finally:
        for terminale, fine in terminali.values():
            terminale.chiudi([t.encode() for t in fine], quieto)
    return durate


def somma(chiavi):
    return sum(k[1] for k in chiavi), sum(k[2] for k in chiavi)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    programma = os.path.abspath(sys.argv[1])
    quieto = (int(sys.argv[2]) if len(sys.argv) == 3 else 200) / 1000
    with tempfile.TemporaryDirectory() as casa:
        # No user's settings: an empty home, no inputrc, the locale and TERM
        # the same for all.
        ambiente = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": casa,
                    "TERM": "xterm", "LANG": "C.UTF-8", "INPUTRC": os.devnull}
        programmi = [("cifrario", [programma], ["\x15", "e", "\r", "\r"], True)]
        bash = shutil.which("bash")
        if bash:
            programmi.append(("bash", [bash, "--norc", "--noprofile", "-c",
                                       'read -e -p "$1" x', "bash", RICHIESTA],
                              ["\x15", "\r"], True))
        programmi.append(("echo", ["/bin/sh", "-c", 'printf "%s" "$1"; read x', "sh",
                                   RICHIESTA], ["\x15", "\r"], False))
        risultati, note = {}, []
        for nome, comando, fine, verifica in programmi:
            try:
                risultati[nome], n = misura(nome, comando, ambiente, fine, quieto, verifica)
                note += n
            except (OSError, RuntimeError) as errore:
                if nome == "cifrario":
                    sys.exit(str(errore))
                note.append(f"{nome}: {errore}")
        misurati = [p for p in programmi if p[0] in risultati]
        try:
            durate = tempi(misurati, ambiente, 0.05)
        except (OSError, RuntimeError) as errore:
            durate = {}
            note.append(f"the time per letter: {errore}")
        # The kernel echoes by itself: the shell's read makes no call a key.
        senza = senzastrace()
        contate = {}
        for nome, comando, fine, _ in [] if senza else misurati:
            if nome == "echo":
                continue
            perlettera, _, stato = chiamate(comando, ambiente, PRONTO, TRACCIATE, fine)
            if len(perlettera) == len(TRACCIATE) and stato == 0:
                contate[nome] = perlettera
            else:
                note.append(f"{nome}: the trace shows {len(perlettera)} of "
                            f"{len(TRACCIATE)} letters, status {stato}")

    def colonne(nome, i=None):
        if nome not in risultati:
            return f"{'–':>7} {'':>5}"
        righe = risultati[nome] if i is None else [risultati[nome][i]]
        scritti, stampabili = somma([k for chiavi in righe for k in chiavi])
        return f"{scritti:>7} {stampabili:>5}"

    print(f"bytes written per row of keys at the menu's prompt, {COLONNE}x{RIGHE}, TERM=xterm"
          f" (B: bytes, P: printable characters)")
    print(f"{'keys':<34} {'cifrario':>13} {'bash readline':>13} {'kernel echo':>13}")
    print(f"{'':<34} " + " ".join(f"{'B':>7} {'P':>5}" for _ in range(3)))
    for i, (etichetta, _) in enumerate(TABELLA):
        print(f"{etichetta:<34} {colonne('cifrario', i)} {colonne('bash', i)} "
              f"{colonne('echo', i)}")
    print(f"{'all of it':<34} {colonne('cifrario')} {colonne('bash')} {colonne('echo')}")
    print("  (bash and sh get the prompt as cifrario shows it, its tab as 8 spaces; the cursor\n"
          "   keys go as xterm sends them: ESC O x in the keypad's mode, which cifrario\n"
          "   switches on, ESC [ x otherwise)")
    if not bash:
        print("  (bash is not on this machine: its column is left empty)")

    def chiamatedi(nome):
        if nome == "echo":
            return "0 (the kernel echoes)"
        if nome not in contate:
            return "–"
        piu = max(contate[nome], key=len)
        return f"{len(piu)} ({' '.join(nomechiamata(c) for c in piu)})"

    def tempodi(nome):
        return f"{statistics.median(durate[nome]) * 1e6:.0f}" if nome in durate else "–"

    print(f"a letter typed at the end: its system calls (strace -f, the most of "
          f"{len(TRACCIATE)} letters)\nand the time from the key to its echo (µs, the "
          f"median of {RIGHETEMPI * PERRIGA}, the three typed at in turns)")
    print(f"{'':<16} {'calls':<34} {'time (µs)':>9}")
    for nome, etichetta in (("cifrario", "cifrario"), ("bash", "bash readline"),
                            ("echo", "kernel echo")):
        print(f"{etichetta:<16} {chiamatedi(nome):<34} {tempodi(nome):>9}")
    if senza:
        print(f"  (the calls need strace: {senza}; ./dipendenze.sh misure)")
    for nota in note:
        print("  " + nota)

    print("targets, for cifrario:")
    chiavi = [k for righe in risultati["cifrario"] for k in righe]
    lettere = [k for k in chiavi if len(k[0]) == 1]
    in_fondo = [k for i in (0, len(TABELLA) - 1) for k in risultati["cifrario"][i]]
    esatte = sum(1 for k in in_fondo if k[1] == len(k[0].encode()))
    # Where a letter reaches the margin, the terminal's wrap takes 5 bytes
    # more: a space to move the cursor on, ESC [ J and a return.
    almargine = sum(1 for k in in_fondo if k[1] == len(k[0].encode()) + 5)
    print(f"  a letter typed at the end writes its bytes: {esatte} of {len(in_fondo)} "
          f"letters, and {almargine} at the margin its bytes and the wrap's 5 "
          f"-> {'holds' if esatte + almargine == len(in_fondo) and almargine <= 1 else 'does not hold'}")
    passi = [k[1] for k in chiavi if k[0] == "sinistra"]
    estremi = {k[0]: k[1] for k in chiavi if k[0] in ("inizio", "fine")}
    print(f"  a move by a character writes at most 4 bytes: the most was {max(passi)} "
          f"-> {'holds' if max(passi) <= 4 else 'does not hold'} (Home and End, a count "
          f"of columns away: {estremi.get('inizio')} and {estremi.get('fine')})")
    totale = somma(chiavi)[0]
    if "bash" in risultati:
        di_bash = somma([k for righe in risultati["bash"] for k in righe])[0]
        print(f"  the whole table within bash's total: {totale} against {di_bash} "
              f"-> {'holds' if totale <= di_bash else 'does not hold'}")
    else:
        print(f"  the whole table within bash's total: {totale}, no bash to compare with")
    una = sum(1 for k in lettere if k[2] == 1)
    print(f"  one printable character per letter typed: {una} of {len(lettere)} letters, "
          f"{sum(k[2] for k in lettere)} printable in all (the wrap's space among them) "
          f"-> {'holds' if una == len(lettere) else 'does not hold'}")
    if "cifrario" in contate:
        piu = max(len(f) for f in contate["cifrario"])
        print(f"  a letter makes at most readline's 4 system calls: the most was {piu} "
              f"-> {'holds' if piu <= 4 else 'does not hold'}")
    else:
        print("  a letter makes at most readline's 4 system calls: not counted (see above)")
    if "cifrario" in durate and "bash" in durate:
        rapporto = statistics.median(durate["cifrario"]) / statistics.median(durate["bash"])
        print(f"  the time from a letter to its echo, against readline's: {rapporto:.2f} "
              f"times (reported, not a target)")


if __name__ == "__main__":
    main()
