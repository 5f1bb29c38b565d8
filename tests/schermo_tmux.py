#!/usr/bin/env python3
"""The program in a real terminal, tmux, whose screen is read back: what a
person sees, not just the bytes written. Each row starts a tmux server of
its own, types, and compares the screen. Usage: schermo_tmux.py PROGRAM"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from comuni import Scaduta, salta, terminabile
from tmuxproprio import Tmux

programma = os.path.abspath(sys.argv[1])
attesa = 60  # seconds, for what must show: the machine may be busy
richiesta = "        Inserisci una parola : "


if shutil.which("tmux") is None:
    salta("tmux is not installed (Debian: tmux)")


class Schermo:
    """A tmux server of the test's own, one pane of the given size."""

    def __init__(self, cartella, colonne, righe, *comando):
        self.tmux = Tmux(cartella)
        try:
            # tmux's own description, which has bracketed paste.
            self.tmux("set-option", "-g", "default-terminal", "tmux-256color", ";",
                      "set-option", "-g", "remain-on-exit", "on", ";",
                      "new-session", "-d", "-x", str(colonne), "-y", str(righe),
                      "env", "-u", "TMUX", "HOME=/nonexistent", *comando)
        except BaseException:
            self.tmux.chiudi()
            raise

    def righe(self, unite=False):
        """The rows on screen; with `unite`, each row the terminal wrapped
        itself joined to the next, as a copy of the line would be."""
        return self.tmux("capture-pane", "-p", *(["-J"] if unite else [])).split("\n")

    def cursore(self):
        colonna, riga = self.tmux("display-message", "-p", "#{cursor_x} #{cursor_y}").split()
        return int(colonna), int(riga)

    def testo(self):
        return "\n".join(self.righe())

    def aspetta(self, perche, condizione):
        limite = time.monotonic() + attesa
        while not condizione(self.testo()):
            if time.monotonic() > limite:
                raise Scaduta(f"after {attesa} s still no {perche}:\n{self.testo()}")
            time.sleep(0.1)

    def tasti(self, *quali):
        self.tmux("send-keys", *quali)

    def comando(self):
        return self.tmux("display-message", "-p", "#{pane_current_command}").strip()

    def chiudi(self):
        self.tmux.chiudi()


def margine(schermo):
    """A word edited across the right margin of a 60-column window is drawn
    where it stands: the prompt's tab is counted as the columns it takes."""
    lettere = "abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstu"
    schermo.aspetta("menu", lambda s: "Inserisci una scelta" in s)
    schermo.tasti("c", "Enter")
    schermo.aspetta("word prompt", lambda s: "Inserisci una parola :" in s)
    schermo.tasti("-l", lettere)
    schermo.tasti("Left", "Left", "Left", "X")
    parola = lettere[:45] + "X" + lettere[45:]
    riga = richiesta + parola
    attese = [riga[:60], riga[60:]]
    schermo.aspetta("the edited word", lambda s: "X" in s)
    # Redraws finish after the X shows; wait until the screen is still.
    limite = time.monotonic() + attesa
    while True:
        righe = schermo.righe()
        if any(righe[k:k + 2] == attese for k in range(len(righe) - 1)):
            break
        if time.monotonic() > limite:
            raise Scaduta("the edited word is not drawn where it stands; want\n"
                                 + "\n".join(attese) + "\nsee:\n" + schermo.testo())
        time.sleep(0.1)
    schermo.tasti("Enter")
    schermo.aspetta("echo", lambda s: "La parola inserita e' : " + parola in
                    "\n".join(schermo.righe(True)))


def ridimensionata(schermo):
    """A window made narrower, then wider, while a line of two rows waits:
    the prompt and the line are drawn again once, from the prompt's start."""
    schermo.aspetta("menu", lambda s: "Inserisci una scelta" in s)
    schermo.tasti("c", "Enter")
    schermo.aspetta("word prompt", lambda s: "Inserisci una parola :" in s)
    parola = "".join(chr(ord("a") + k % 26) for k in range(45))
    schermo.tasti("-l", parola)
    schermo.tasti("Left", "Left")
    schermo.aspetta("the line", lambda s: parola[-10:] in s.replace("\n", ""))
    for colonne in (40, 100):
        schermo.tmux("resize-window", "-x", str(colonne), "-y", "24")
        riga = richiesta + parola
        attese = [riga[k:k + colonne] for k in range(0, len(riga), colonne)]
        limite = time.monotonic() + attesa
        while True:
            righe = schermo.righe()
            disegnata = any(righe[k:k + len(attese)] == attese for k in range(len(righe)))
            unita = riga in [r.rstrip() for r in schermo.righe(True)]
            if disegnata and unita and schermo.testo().count("Inserisci una parola") == 1:
                break
            if time.monotonic() > limite:
                raise Scaduta(f"at {colonne} columns the line is not drawn once, "
                                     "from the prompt's start, as one line; want\n"
                                     + "\n".join(attese)
                                     + "\nsee:\n" + schermo.testo())
            time.sleep(0.1)
    schermo.tasti("Enter")
    schermo.aspetta("echo", lambda s: "La parola inserita e' : " + parola[:49] in s)


def unariga(schermo):
    """The prompt and a line longer than the 60-column window are one line
    for the terminal, which wraps it: a copy of it holds no line break, as it
    is typed, shortened, ended exactly at the margin or by a wide character
    that does not fit there, and after Enter."""
    schermo.aspetta("menu", lambda s: "Inserisci una scelta" in s)
    schermo.tasti("c", "Enter")
    schermo.aspetta("word prompt", lambda s: "Inserisci una parola :" in s)

    def unita(perche, parola):
        voluta = richiesta + parola
        schermo.aspetta(f"{perche} as one line",
                        lambda s: voluta in [r.rstrip() for r in schermo.righe(True)])

    lunga = "".join(chr(ord("a") + k % 26) for k in range(49))
    schermo.tasti("-l", lunga)
    unita("a line of two rows", lunga)
    schermo.tasti("C-u")
    schermo.tasti("-l", "abc")
    unita("a line made short again", "abc")
    # 31 columns of prompt and 29 letters end at the margin: the cursor
    # waits at the start of the row below, and a letter more goes there.
    schermo.tasti("C-u")
    schermo.tasti("-l", "x" * 29)
    unita("a line ending at the margin", "x" * 29)
    riga = next(k for k, r in enumerate(schermo.righe()) if r.startswith(richiesta))
    schermo.aspetta("the cursor on the next row's start",
                    lambda s: schermo.cursore() == (0, riga + 1))
    schermo.tasti("-l", "y")
    unita("the letter after the margin", "x" * 29 + "y")
    # Back over the margin and to the end again, the row still wraps.
    schermo.tasti("Left", "Left", "End")
    unita("the cursor back and forth over the margin", "x" * 29 + "y")
    # A wide character that does not fit at the margin starts the next row.
    schermo.tasti("C-u")
    schermo.tasti("-l", "y" * 28 + "\u6f22z")
    unita("a wide character past the margin", "y" * 28 + "\u6f22z")
    schermo.tasti("C-u")
    schermo.tasti("-l", lunga)
    unita("the long line again", lunga)
    schermo.tasti("Enter")
    unita("the line after Enter", lunga)
    schermo.aspetta("echo", lambda s: "La parola inserita e' : " + lunga in
                    "\n".join(schermo.righe(True)))


def piccola(schermo):
    """A line much longer than a 20x4 window: the prompt's row shows the part
    around the cursor, never the last column; the rows above it stay as they
    were, those below it empty."""
    unita = lambda s: s.replace("\n", "")
    schermo.aspetta("menu", lambda s: "Inserisci una scelta" in unita(s))
    schermo.tasti("c", "Enter")
    schermo.aspetta("word prompt", lambda s: "Inserisci una parola :" in unita(s))
    prima = schermo.righe()
    inizio = next(k for k, r in enumerate(prima) if "Inserisci" in r)
    parola = "".join(chr(ord("a") + k % 26) for k in range(49))
    schermo.tasti("-l", parola)
    schermo.aspetta("the line's end", lambda s: parola[-18:] in s)
    for tasti, attesa in ((["Home"], parola[:19]),
                          (["End"] + ["Left"] * 31, parola[18:37])):
        schermo.tasti(*tasti)
        schermo.aspetta(f"'{attesa}' on a row", lambda s: attesa in s.split("\n"))
        # The screen may have scrolled while the line still fitted.
        righe = schermo.righe()
        k = righe.index(attesa)
        if righe[:k] != prima[inizio - k:inizio] or any(r.strip() for r in righe[k + 1:]):
            raise AssertionError("more than the prompt's row changed:\n" + schermo.testo())
    schermo.tasti("Enter")
    schermo.aspetta("the pause", lambda s: "Premere un tasto" in unita(s))


def incollare_in_bash(schermo):
    """Four lines pasted at the word prompt, in bash inside tmux, stay in the
    program as one line: nothing of them reaches the shell."""
    schermo.aspetta("shell prompt", lambda s: "$" in s or "#" in s)
    schermo.tasti("-l", f"'{programma}'")
    schermo.tasti("Enter")
    schermo.aspetta("menu", lambda s: "Inserisci una scelta" in s)
    schermo.tasti("c", "Enter")
    schermo.aspetta("word prompt", lambda s: "Inserisci una parola :" in s)
    schermo.tmux("set-buffer", "-b", "prova", "prima riga\nseconda riga\nd\nterza riga")
    schermo.tmux("paste-buffer", "-p", "-b", "prova")
    unariga = "prima riga seconda riga d terza riga"
    # A key typed after the paste lands on the same line: nothing of the
    # paste acted as Enter.
    schermo.tasti("-l", "!")
    schermo.aspetta("the paste and the key on the prompt's line",
                    lambda s: "Inserisci una parola : " + unariga + "!" in s)
    if "La parola inserita" in schermo.testo():
        raise AssertionError("the paste acted as Enter:\n" + schermo.testo())
    unariga += "!"
    schermo.tasti("Enter")
    schermo.aspetta("echo", lambda s: "La parola inserita e' : " + unariga in s)
    schermo.tasti("k")
    schermo.aspetta("menu", lambda s: "Inserisci una scelta" in s)
    schermo.tasti("e", "Enter")
    schermo.aspetta("closing screen", lambda s: "Programma terminato" in s)
    # The pause takes the k; what is typed before the program has ended is
    # dropped, so the shell's line waits until the shell has the terminal.
    schermo.tasti("k")
    schermo.aspetta("the shell back", lambda s: schermo.comando() == "bash")
    schermo.tasti("-l", "echo finito")
    schermo.tasti("Enter")
    schermo.aspetta("the shell's answer", lambda s: "\nfinito" in s)
    if "command not found" in schermo.testo():
        raise AssertionError("the paste ran in the shell:\n" + schermo.testo())


righe = [
    ("margine", margine, [programma], 60, 24),
    ("unariga", unariga, ["env", "LANG=C.UTF-8", programma], 60, 24),
    ("ridimensionata", ridimensionata, [programma], 80, 24),
    ("piccola", piccola, [programma], 20, 4),
    ("incollare_in_bash", incollare_in_bash,
     ["bash", "--norc", "--noprofile", "-i"], 80, 24),
]

terminabile()
falliti = []
for nome, prova, comando, colonne, altezza in righe:
    with tempfile.TemporaryDirectory(prefix="cifrario-tmux-") as cartella:
        schermo = None
        try:
            schermo = Schermo(cartella, colonne, altezza, *comando)
            prova(schermo)
            print(f"schermo_tmux: {nome}: ok")
        except (AssertionError, subprocess.SubprocessError) as errore:
            print(f"schermo_tmux: {nome}: FAILED: {errore}")
            falliti.append(nome)
            if isinstance(errore, Scaduta):
                print("schermo_tmux: a wait ran out: the rows after it are not run")
                break
        finally:
            if schermo is not None:
                schermo.chiudi()
sys.exit(1 if falliti else 0)
