#!/usr/bin/env python3
"""Runs the Windows build under wine on a terminal of its own (a private tmux
server), where wine gives it a console: "cls" must clear each screen and
"pause" must wait for one key and keep it from the program. Run it through
ambiente_wine.sh. Usage: console_wine.py PROGRAM.exe"""
import os
import shutil
import subprocess
import sys
import time

exe = sys.argv[1]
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


def tmux(*argomenti):
    return subprocess.run(["tmux", "-S", presa, "-f", "/dev/null", *argomenti],
                          check=True, stdout=subprocess.PIPE, text=True,
                          timeout=60).stdout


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


if os.path.exists(presa):
    os.remove(presa)
tmux("new-session", "-d", "-x", "100", "-y", "40", "wine", exe,
     ";", "set-option", "-g", "remain-on-exit", "on")
try:
    aspetta("menu", lambda s: menu in s)

    tasti("c", "Enter")
    aspetta("word screen in place of the menu (cls did not clear it)",
            lambda s: "Inserisci una parola" in s and menu not in s)

    tasti("Ciao Mondo", "Enter")
    risultato = "Criptata diventa : fldr prqgr"
    aspetta("result", lambda s: risultato in s)
    # The one fixed wait: the pause must still be holding the screen.
    time.sleep(2)
    s = schermo()
    if risultato not in s or menu in s or finestra("#{pane_dead}") != "0":
        fallisci("the pause did not wait for a key")

    tasti("x")
    aspetta("menu after one key", lambda s: menu in s and risultato not in s)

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
    print("console_wine: cls cleared, the pause waited for one key, E ended it")
finally:
    subprocess.run(["tmux", "-S", presa, "kill-server"], stderr=subprocess.DEVNULL)
    if os.path.exists(presa):
        os.remove(presa)
