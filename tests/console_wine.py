#!/usr/bin/env python3
"""Runs the Windows build under wine on a terminal of its own (a private tmux
server), where wine gives it a console: "cls" must clear each screen,
"pause" must wait for one key and keep it from the program, and the words
typed, accented letters too, must show on the word screens as typed and
moved by the build's shift. Run it through ambiente_wine.sh.
Usage: console_wine.py PROGRAM.exe SHIFT"""
import os
import shutil
import subprocess
import sys
import time

exe = sys.argv[1]
spostamento = int(sys.argv[2])
if shutil.which("tmux") is None:
    motivo = "tmux is not installed (Debian: tmux)"
    print(motivo)
    if os.environ.get("CIFRARIO_SALTO"):
        with open(os.environ["CIFRARIO_SALTO"], "w") as f:
            print(motivo, file=f)
    sys.exit(77)
presa = os.path.abspath("console.sock")  # our own server, nobody else's
# Wine's first start on a busy machine takes seconds.
attesa = 120
menu = "Inserisci una scelta e premi invio"
# The keys go in as UTF-8, and wine turns them into the console's code page
# and back only if its locale says UTF-8 too.
utf8 = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")


def tmux(*argomenti):
    return subprocess.run(["tmux", "-u", "-S", presa, "-f", "/dev/null", *argomenti],
                          check=True, stdout=subprocess.PIPE, text=True,
                          encoding="utf-8", env=utf8, timeout=60).stdout


def schermo():
    return tmux("capture-pane", "-p")


def fallisci(messaggio):
    sys.exit(f"console_wine: {messaggio}\n--- the screen:\n{schermo()}---")


def aspetta(perche, condizione):
    limite = time.monotonic() + attesa
    while not condizione(schermo()):
        if time.monotonic() > limite:
            fallisci(f"after {attesa} s still no {perche}")
        time.sleep(0.2)


def tasti(*quali):
    tmux("send-keys", *quali)


def finestra(formato):
    return tmux("display-message", "-p", formato).strip()


# Only a to z move; the encryption lowercases A to Z first.
def sposta(testo, passo):
    return "".join(chr((ord(c) - ord("a") + passo) % 26 + ord("a"))
                   if "a" <= c <= "z" else c for c in testo)


def cripta(testo):
    minuscolo = "".join(c.lower() if "A" <= c <= "Z" else c for c in testo)
    return sposta(minuscolo, spostamento)


def decripta(testo):
    return sposta(testo, 26 - spostamento)


# Each choice's lines below its word's echo.
risultati = {
    "c": lambda p: [f" Criptata diventa : {cripta(p)}"],
    "d": lambda p: [f" Decriptata diventa : {decripta(p)}"],
    "p": lambda p: [f" Criptata diventa :{cripta(p)}",
                    f" Decriptata diventa : {decripta(cripta(p))}"],
}
# The choice and the word typed at it; each row ends back at the menu.
righe = [
    ("c", "Ciao Mondo"),
    ("c", "è già"),
    ("d", "è già"),
    ("p", "è già"),
]


def mostra(attese):
    return lambda s: all(a in s.splitlines() for a in attese)


if os.path.exists(presa):
    os.remove(presa)
tmux("new-session", "-d", "-x", "100", "-y", "40", "wine", exe,
     ";", "set-option", "-g", "remain-on-exit", "on")
try:
    aspetta("menu", lambda s: menu in s)

    for scelta, parola in righe:
        caso = f"{scelta.upper()} with {parola!r}"
        tasti(scelta, "Enter")
        aspetta(f"word screen in place of the menu at {caso} (cls did not clear it)",
                lambda s: "Inserisci una parola" in s and menu not in s)

        tasti("-l", parola)
        tasti("Enter")
        attese = [f" La parola inserita e' : {parola}", *risultati[scelta](parola)]
        aspetta(f"lines {attese} at {caso}", mostra(attese))
        # The one fixed wait: the pause must still be holding the screen.
        time.sleep(2)
        if not mostra(attese)(schermo()) or menu in schermo() or \
                finestra("#{pane_dead}") != "0":
            fallisci(f"the pause did not wait for a key at {caso}")

        tasti("x")
        aspetta(f"menu after one key at {caso}",
                lambda s: menu in s and attese[-1] not in s.splitlines())

    # Had the pause's key reached the program, it would be the choice and
    # this E would follow it on the line: the invalid-choice screen.
    tasti("e", "Enter")
    aspetta("closing screen", lambda s: "Programma terminato" in s)
    tasti("x")
    limite = time.monotonic() + attesa
    while finestra("#{pane_dead}") != "1":
        if time.monotonic() > limite:
            fallisci(f"after {attesa} s the program has not ended")
        time.sleep(0.2)
    stato = finestra("#{pane_dead_status}")
    if stato != "0":
        fallisci(f"exit status {stato}, not 0")
    print(f"console_wine: {len(righe)} words shown as typed and moved by "
          f"{spostamento}; cls cleared, each pause waited for one key, E ended it")
finally:
    subprocess.run(["tmux", "-S", presa, "kill-server"], stderr=subprocess.DEVNULL)
    if os.path.exists(presa):
        os.remove(presa)
