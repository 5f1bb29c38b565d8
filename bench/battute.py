#!/usr/bin/env python3
"""Types a fixed table of edits, one key at a time, at cifrario's menu prompt
on an 80x24 pseudo-terminal (TERM=xterm) and counts, for each key, the bytes
the program writes and the printable characters among them; beside it bash's
readline on the same keys, when bash is on the machine, and the kernel's own
echo of them in canonical mode, the floor. Then it says whether the targets
hold. It measures and prints; it asserts nothing.

What is written before the first key (the menu, the prompt, the switch of
the keypad's mode and of bracketed paste that comes once a read) is not
counted. After each key the output is read until it has been quiet for a
while and, for cifrario and bash, a model of the screen shows the line the
key should leave, with the cursor where it should be.

Usage: battute.py CIFRARIO [QUIET_MS]
"""
import fcntl
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time

# The model of a terminal's screen the tests use too.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from schermofinto import Schermo  # noqa: E402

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


class Terminale:
    """A program on a pseudo-terminal of its own, its controlling terminal,
    80x24, with the environment given."""

    def __init__(self, comando, ambiente):
        padrone, schiavo = os.openpty()
        fcntl.ioctl(schiavo, termios.TIOCSWINSZ, struct.pack("HHHH", RIGHE, COLONNE, 0, 0))
        try:
            # The new session takes the terminal, as a shell's job would
            # have it, so that the program can open /dev/tty.
            self.figlio = subprocess.Popen(
                comando, stdin=schiavo, stdout=schiavo, stderr=schiavo, env=ambiente,
                start_new_session=True,
                preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        except BaseException:
            os.close(padrone)
            raise
        finally:
            os.close(schiavo)
        self.padrone = padrone
        self.schermo = Schermo(RIGHE, COLONNE)
        self.chiuso = False

    def leggi(self, quieto, condizione=None, minimo=1, limite=10.0):
        """Reads until the output has been quiet for `quieto` seconds with at
        least `minimo` bytes out and `condizione` true, or until `limite`
        seconds have gone or the program has closed the terminal. Returns
        the bytes, the printable characters among them and whether the wait
        was met."""
        dati, stampabili = bytearray(), 0
        fine = time.monotonic() + limite
        while True:
            pronti, _, _ = select.select([self.padrone], [], [], quieto)
            if pronti:
                try:
                    pezzo = os.read(self.padrone, 65536)
                except OSError:        # EIO: the program closed the terminal
                    pezzo = b""
                if not pezzo:
                    self.chiuso = True
                    return bytes(dati), stampabili, False
                dati += pezzo
                stampabili += self.schermo.scrivi(pezzo)
                if time.monotonic() < fine:
                    continue
            soddisfatto = len(dati) >= minimo and (condizione is None or condizione())
            if soddisfatto or time.monotonic() >= fine:
                return bytes(dati), stampabili, soddisfatto

    def premi(self, tasto, quieto, condizione=None):
        """Types one key; returns what `leggi` gives after it."""
        os.write(self.padrone, codice(tasto, self.schermo))
        return self.leggi(quieto, condizione)

    def chiudi(self, tasti, quieto):
        """Types the keys that end the program, waits for it and reaps it;
        kills it only when it will not end. Returns its exit status."""
        try:
            for tasto in tasti:
                if self.figlio.poll() is not None:
                    break
                self.premi(tasto, quieto)
            fine = time.monotonic() + 10
            while (self.figlio.poll() is None and not self.chiuso
                   and time.monotonic() < fine):
                self.leggi(0.05, minimo=0, limite=0.1)   # drained, so it never blocks
            self.figlio.wait(timeout=max(fine - time.monotonic(), 0.1))
        except subprocess.TimeoutExpired:
            pass
        finally:
            if self.figlio.poll() is None:
                self.figlio.kill()
            stato = self.figlio.wait()
            os.close(self.padrone)
        return stato


def misura(nome, comando, ambiente, fine, quieto, verifica):
    """The table typed at the program: for each row the bytes and the
    printable characters, key by key; with the notes on anything amiss."""
    terminale = Terminale(comando, ambiente)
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
                dati, stampabili, soddisfatto = terminale.premi(tasto, quieto, condizione)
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
        stato = terminale.chiudi(fine, quieto)
    if stato != 0:
        note.append(f"{nome} ended with status {stato}")
    return per_riga, note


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


if __name__ == "__main__":
    main()
