#!/usr/bin/env python3
"""The program in real terminal emulators on a virtual X display: keys go in
as X key events, as a person types them, and pastes through the X
selection; the words come back from the log that script(1) keeps of the
terminal's session. Each terminal runs the program once for all its rows,
and again after a row that failed. Usage: terminali_x.py PROGRAM [TERMINAL]
for one of the terminals, all of them without it."""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from comuni import Scaduta, salta, terminabile
from schermofinto import Schermo

programma = os.path.abspath(sys.argv[1])
attesa = 60  # seconds, for what must show: the machine may be busy
eco = b"La parola inserita e' : "
menu = b"Inserisci una scelta e premi invio : "
pausa = b"Premere un tasto per continuare . . . "
richiesta = " " * 8 + "Inserisci una parola : "  # as it shows, its tab 8 columns


# Alt sends ESC before the key, as most people set xterm up; without it
# xterm sets the character's eighth bit instead.
xterm = ["xterm", "-xrm", "XTerm*metaSendsEscape: true"]
terminali = [
    ("xterm", xterm),
    ("xterm_modifyotherkeys", xterm + ["-xrm", "XTerm*modifyOtherKeys: 2"]),
    ("xterm_vt220", xterm + ["-kt", "vt220"]),
    ("st", ["st"]),
    # Its own extension would ask before pasting several lines.
    ("urxvt", ["urxvt", "-pe", "-confirm-paste"]),
    # Its Alt, too, sets the eighth bit unless told otherwise.
    ("mlterm", ["mlterm", "--meta=esc"]),
    # PuTTY's own terminal, without a session: the same keys as PuTTY's.
    ("pterm", ["pterm"]),
]
# Rows whose keys a terminal sends otherwise, whatever the program does:
# the word they make there, or None where the row is not run, and why.
altrove = {
    "pterm": {"ctrl_canc": (None, "PuTTY sends DEL for Ctrl-Delete, as for Backspace"),
              "inizio_e_fine_con_i_modificatori":
                  (None, "PuTTY sends nothing for Ctrl-Home and Ctrl-End")},
    "xterm_vt220": {
        riga: ("a,-*/", "a VT220's keypad has its comma where + is, and xterm sends it")
        for riga in ["operazioni_del_tastierino",
                     "operazioni_del_tastierino_senza_bloc_num"]},
}
if len(sys.argv) > 2:
    terminali = [t for t in terminali if t[0] == sys.argv[2]]
    if not terminali:
        sys.exit(f"terminali_x: no terminal {sys.argv[2]}")
# What is run, and its Debian package.
debian = {"xterm": "xterm", "st": "stterm", "urxvt": "rxvt-unicode", "mlterm": "mlterm",
          "pterm": "pterm"}
pacchetti = dict({"Xvfb": "xvfb", "xdotool": "xdotool", "xsel": "xsel", "script": "bsdutils",
                  "setxkbmap": "x11-xkb-utils", "xset": "x11-xserver-utils",
                  "xmodmap": "x11-xserver-utils"},
                 **{comando[0]: debian[comando[0]] for _, comando in terminali})
mancanti = [f"{p} (Debian: {d})" for p, d in pacchetti.items() if shutil.which(p) is None]
if mancanti:
    salta("not installed: " + ", ".join(mancanti))

# What each row does at the word prompt, and the word it must make. A step
# is ("type", text), ("key", X keys...), ("paste", text), ("shown", text): a
# wait until the program has drawn the line as `text`, every key read, or
# ("bloc_num", on): Num Lock switched on or off, as a person does. The
# state is the display's, the test's own: each row that cares sets it. A
# ("before", word) is a word typed and taken first, for the history.
tutte = [
    ("canc", [("type", "ab"), ("key", "Left", "Delete"), ("type", "cd")], "acd"),
    ("maiuscole_canc", [("type", "ab"), ("key", "Left", "shift+Delete"), ("type", "cd")],
     "acd"),
    ("ctrl_canc", [("type", "ab"), ("key", "Left", "ctrl+Delete"), ("type", "cd")], "acd"),
    ("inizio_e_fine", [("type", "bc"), ("key", "Home"), ("type", "a"), ("key", "End"),
                       ("type", "d")], "abcd"),
    ("inizio_e_fine_con_i_modificatori",
     [("type", "bc"), ("key", "shift+Home"), ("type", "a"), ("key", "shift+End"),
      ("type", "d"), ("key", "ctrl+Home"), ("type", "X"), ("key", "ctrl+End"),
      ("type", "Y")], "XabcdY"),
    ("alt_b", [("type", "uno due"), ("key", "alt+b"), ("type", "X")], "uno Xdue"),
    # Esc alone, once the program has taken it for Esc: nothing comes after it.
    ("esc", [("type", "ciao"), ("key", "Escape"), ("shown", ""), ("type", "bello")],
     "bello"),
    # Letters on the Italian keyboard's own keys, pressed by their names:
    # xdotool's type loses one now and then on a busy machine.
    ("lettere_accentate", [("type", "citt"), ("key", "agrave", "space", "egrave"),
                           ("key", "Left", "Left"), ("type", "X")], "cittàX è"),
    ("incollate", [("paste", "prima riga\nseconda riga\nterza"),
                   ("shown", "prima riga seconda riga terza"), ("type", "!")],
     "prima riga seconda riga terza!"),
    # The keypad with Num Lock off edits as the main block does; Up brings
    # back the word before. Its 5 does nothing.
    ("canc_del_tastierino", [("bloc_num", False), ("type", "ab"),
                             ("key", "KP_Left", "KP_Delete"), ("type", "cd")], "acd"),
    ("frecce_del_tastierino", [("bloc_num", False), ("type", "ac"), ("key", "KP_Left"),
                               ("type", "b"), ("key", "KP_Right"), ("type", "d")], "abcd"),
    ("inizio_e_fine_del_tastierino",
     [("bloc_num", False), ("type", "bc"), ("key", "KP_Home"), ("type", "a"),
      ("key", "KP_End"), ("type", "d")], "abcd"),
    ("cinque_del_tastierino", [("bloc_num", False), ("type", "ab"), ("key", "KP_Begin"),
                               ("type", "c")], "abc"),
    ("su_del_tastierino", [("before", "abc"), ("bloc_num", False), ("type", "ab"),
                           ("key", "KP_Up"),
                           ("shown", "abc"), ("type", "X")], "abcX"),
    ("giu_del_tastierino", [("before", "abc"), ("bloc_num", False), ("type", "ab"),
                            ("key", "KP_Up"), ("shown", "abc"), ("key", "KP_Down"),
                            ("type", "X")], "abX"),
    ("invio_del_tastierino", [("bloc_num", False), ("type", "ab"), ("key", "KP_Enter")],
     "ab"),
    # With Num Lock on, the same keys type digits. They are named as Num
    # Lock off names them: asked for KP_7, xdotool presses Num Lock itself.
    ("cifre_del_tastierino",
     [("bloc_num", True), ("type", "a"),
      ("key", "KP_Insert", "KP_End", "KP_Down", "KP_Next", "KP_Left", "KP_Begin",
       "KP_Right", "KP_Home", "KP_Up", "KP_Prior", "KP_Delete")], "a0123456789."),
    ("invio_del_tastierino_con_bloc_num",
     [("bloc_num", True), ("type", "ab"), ("key", "KP_Enter")], "ab"),
    # Its operators are text, with Num Lock on and off.
    ("operazioni_del_tastierino",
     [("bloc_num", True), ("type", "a"),
      ("key", "KP_Add", "KP_Subtract", "KP_Multiply", "KP_Divide")], "a+-*/"),
    ("operazioni_del_tastierino_senza_bloc_num",
     [("bloc_num", False), ("type", "a"),
      ("key", "KP_Add", "KP_Subtract", "KP_Multiply", "KP_Divide")], "a+-*/"),
]
# A row that ends the line itself gets no Return after it.
invio = ("key", "KP_Enter")


def xdotool(*argomenti):
    subprocess.run(["xdotool", *argomenti], check=True, timeout=60,
                   stdout=subprocess.DEVNULL)


class Sessione:
    """One terminal window running the program under script(1)."""

    def __init__(self, comando, cartella, ambiente):
        self.registro = os.path.join(cartella, f"sessione{time.monotonic_ns()}.log")
        self.letto = 0  # bytes of the log already matched
        self.processo = subprocess.Popen(
            comando + ["-e", "script", "-qfec", programma, self.registro], env=ambiente,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        finestra = subprocess.run(
            ["xdotool", "search", "--sync", "--onlyvisible", "--pid",
             str(self.processo.pid)], check=True, stdout=subprocess.PIPE, text=True,
            timeout=attesa).stdout.split()[0]
        self.finestra = finestra
        xdotool("windowfocus", "--sync", finestra)
        self.aspetta(menu)

    def testo(self):
        try:
            with open(self.registro, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""

    def aspetta(self, atteso):
        """Waits for `atteso` past what was matched; returns what came up to
        its end."""
        limite = time.monotonic() + attesa
        while True:
            testo = self.testo()
            dove = testo.find(atteso, self.letto)
            if dove >= 0:
                prima = testo[self.letto:dove + len(atteso)]
                self.letto = dove + len(atteso)
                return prima
            if time.monotonic() > limite or self.processo.poll() is not None:
                raise Scaduta(f"never saw {atteso!r}; the log ends with "
                                     f"{testo[-300:]!r}")
            time.sleep(0.02)

    def passo(self, passo):
        quale, *resto = passo
        if quale == "type":
            xdotool("type", "--delay", "30", resto[0])
        elif quale == "key":
            xdotool("key", "--delay", "30", *resto)
        elif quale == "paste":
            subprocess.run(["xsel", "--primary", "--input"], input=resto[0].encode(),
                           check=True, timeout=60)
            # xsel's daemon may take the selection only after its parent has
            # gone: a click before that pastes nothing.
            finche(lambda: selezione() == resto[0].encode(),
                   lambda: "xsel never held the text to paste")
            xdotool("mousemove", "--window", self.finestra, "40", "40", "click", "2")
        elif quale == "bloc_num":
            if bloccato() != resto[0]:
                xdotool("key", "Num_Lock")
            finche(lambda: bloccato() == resto[0],
                   lambda: f"Num Lock never went {'on' if resto[0] else 'off'}")
        elif quale == "shown":
            finche(lambda: self.mostra(resto[0]),
                   lambda: f"the line never showed as {resto[0]!r}; the log ends "
                           f"with {self.testo()[-300:]!r}")

    def mostra(self, testo):
        """Whether the screen, as the log draws it, shows the word prompt and
        `testo` on the cursor's row, the cursor after them: the program drew
        only what changed on it, key by key. The rows are wider than the
        window's, which the short lines here do not fill."""
        schermo = Schermo(24, 200)
        schermo.scrivi(self.testo())
        riga = "".join(schermo.celle[schermo.r]).rstrip()
        voluta = richiesta + testo
        return riga == voluta.rstrip() and schermo.c == len(voluta)

    def parola(self, passi):
        """C, the keys at the word prompt, Enter: the word echoed."""
        for prima in [p[1] for p in passi if p[0] == "before"]:
            self.parola([("type", prima)])
        passi = [p for p in passi if p[0] != "before"]
        xdotool("type", "c")
        xdotool("key", "Return")
        self.aspetta(b"Inserisci una parola : ")
        for passo in passi:
            self.passo(passo)
        if passi[-1] != invio:
            xdotool("key", "Return")
        self.aspetta(eco)
        parola = self.aspetta(b"\r\n")[:-2]
        self.aspetta(pausa)
        xdotool("type", "k")
        self.aspetta(menu)
        return parola.decode("utf-8", "replace")

    def chiudi(self, esci):
        if esci and self.processo.poll() is None:
            xdotool("type", "e")
            xdotool("key", "Return")
            self.aspetta(pausa)
            xdotool("type", "k")
            try:
                self.processo.wait(timeout=attesa)
            except subprocess.TimeoutExpired:
                pass
        if self.processo.poll() is None:
            # The terminal, and all it started: script and the program are in
            # a session of the terminal's, which no signal to its group reaches.
            for pid in [*discendenti(self.processo.pid), self.processo.pid]:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            self.processo.wait()
        return b"Programma terminato" in self.testo()


def finche(vero, perche):
    """Waits until vero() holds; past the deadline, fails with perche()."""
    limite = time.monotonic() + attesa
    while not vero():
        if time.monotonic() > limite:
            raise Scaduta(perche())
        time.sleep(0.02)


def selezione():
    """The primary selection's bytes, as its owner gives them."""
    return subprocess.run(["xsel", "--primary", "--output"], check=True,
                          stdout=subprocess.PIPE, timeout=60).stdout


def bloccato():
    """Whether Num Lock is on, as the X server has it."""
    stato = subprocess.run(["xset", "q"], check=True, stdout=subprocess.PIPE, text=True,
                           timeout=60).stdout
    return re.search(r"Num Lock:\s+on", stato) is not None


def discendenti(radice):
    """The processes `radice` started, and those they started, the deepest
    first."""
    figli = {}
    for voce in os.listdir("/proc"):
        if voce.isdigit():
            try:
                with open(f"/proc/{voce}/stat") as f:
                    padre = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            figli.setdefault(padre, []).append(int(voce))

    def sotto(pid):
        trovati = []
        for figlio in figli.get(pid, []):
            trovati += sotto(figlio) + [figlio]
        return trovati

    return sotto(radice)


def display(cartella):
    """A virtual X display of its own: its number, and its process."""
    lettura, scrittura = os.pipe()
    # -noreset: without it the server starts afresh whenever its last client
    # goes, setxkbmap's keyboard gone with it.
    server = subprocess.Popen(["Xvfb", "-displayfd", str(scrittura), "-noreset",
                               "-nolisten", "tcp", "-screen", "0", "1024x768x24"],
                              pass_fds=[scrittura],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              cwd=cartella)
    os.close(scrittura)
    numero = b""
    with os.fdopen(lettura, "rb") as f:
        numero = f.readline().strip()
    if not numero:
        server.kill()
        server.wait()
        raise AssertionError("Xvfb gave no display")
    return ":" + numero.decode(), server


def italiana():
    """An Italian keyboard, which has the accented letters on its keys:
    xdotool would otherwise map one on a spare key for a moment, and a
    terminal slow to see the new map would take the key for none."""
    subprocess.run(["setxkbmap", "it"], check=True, timeout=60)
    mappa = subprocess.run(["xmodmap", "-pke"], check=True, stdout=subprocess.PIPE,
                           text=True, timeout=60).stdout
    if not re.search(r"= agrave\b", mappa):
        raise AssertionError("the display lost the Italian keyboard setxkbmap gave it")


terminabile()
falliti = []
with tempfile.TemporaryDirectory(prefix="cifrario-x-") as cartella:
    schermo, server = display(cartella)
    os.environ["DISPLAY"] = schermo  # for xdotool and xsel too
    ambiente = dict(os.environ, LANG="C.UTF-8", HOME=cartella)
    ambiente.pop("LC_ALL", None)
    ambiente.pop("LC_CTYPE", None)
    try:
        italiana()
        for nome, comando in terminali:
            sessione = None
            for riga, passi, voluta in tutte:
                voluta, perche = altrove.get(nome, {}).get(riga, (voluta, None))
                if voluta is None:
                    print(f"terminali_x: {nome}: {riga}: not run: {perche}")
                    continue
                try:
                    if sessione is None:
                        sessione = Sessione(comando, cartella, ambiente)
                    parola = sessione.parola(passi)
                    if parola != voluta:
                        raise AssertionError(f"the word is {parola!r}, not {voluta!r}")
                    print(f"terminali_x: {nome}: {riga}: ok"
                          + (f" ({perche})" if perche else ""))
                except (AssertionError, subprocess.SubprocessError) as errore:
                    print(f"terminali_x: {nome}: {riga}: FAILED: {errore}")
                    falliti.append(f"{nome}: {riga}")
                    if sessione is not None:
                        sessione.chiudi(False)
                    sessione = None
                    if isinstance(errore, Scaduta):
                        print(f"terminali_x: {nome}: a wait ran out: the rows after "
                              "it are not run")
                        break
            try:
                if sessione is not None and not sessione.chiudi(True):
                    print(f"terminali_x: {nome}: E did not end the program")
                    falliti.append(f"{nome}: E")
            except Scaduta as errore:
                print(f"terminali_x: {nome}: E: FAILED: {errore}")
                falliti.append(f"{nome}: E")
                sessione.chiudi(False)
    finally:
        server.terminate()
        server.wait()
if falliti:
    print("terminali_x: failed: " + "; ".join(falliti))
sys.exit(1 if falliti else 0)
