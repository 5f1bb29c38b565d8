#!/usr/bin/env python3
"""Runs the Windows build under wine on a terminal of its own (a private tmux
server), where wine gives it a console: "cls" must clear each screen,
"pause" must wait for one key and keep it from the program, and the words
typed, accented letters too, must show on the word screens as typed and
moved by the build's shift; with the choices piped in, each pause must
wait for a key from the console; a teacher's lists from a file or a pipe,
UTF-8 or ANSI, must show their letters as they are, and keep their bytes
into a file; and a build with accented credits (from crediti.sh) must show
them in the console's code page. Run it through ambiente_wine.sh.
Usage: console_wine.py PROGRAM.exe SHIFT CREDITS_PROGRAM.exe"""
import os
import re
import shutil
import subprocess
import sys
import time

from comuni import salta, terminabile
from liste_wine import LISTE, contenuto
from tmuxproprio import Tmux

exe = sys.argv[1]
spostamento = int(sys.argv[2])
crediti = sys.argv[3]
# As the command interpreter names them.
programma = "Z:" + os.path.abspath(exe).replace("/", "\\")
programmacrediti = "Z:" + os.path.abspath(crediti).replace("/", "\\")
if shutil.which("tmux") is None:
    salta("tmux is not installed (Debian: tmux)")
cartella = os.path.join(os.getcwd(), "tmux")
os.makedirs(cartella, exist_ok=True)
terminabile()
# Wine's first start on a busy machine takes seconds.
attesa = 120
menu = "Inserisci una scelta e premi invio"
# The keys go in as UTF-8, and wine turns them into the console's code page
# and back only if its locale says UTF-8 too.
utf8 = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")


server = None  # the tmux server of the scenario running


def tmux(*argomenti):
    return server(*argomenti)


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


# Only a to z and A to Z move, each in its own case; the encryption
# lowercases A to Z first.
def sposta(testo, passo):
    def lettera(c):
        for base in "aA":
            if base <= c <= chr(ord(base) + 25):
                return chr((ord(c) - ord(base) + passo) % 26 + ord(base))
        return c
    return "".join(map(lettera, testo))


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


def finito(perche, voluto="0"):
    """Waits for the program to end, with status `voluto`. tmux may see the
    pane's end before it has the status, and miss the status altogether
    (Tmux.raccogli): a dead pane without one makes it look again."""
    limite = time.monotonic() + attesa
    while (morto := finestra("#{pane_dead}#{pane_dead_status}#{pane_dead_signal}")) in ("0", "1"):
        if time.monotonic() > limite:
            fallisci(f"after {attesa} s the program has not ended {perche}")
        if morto == "1":
            server.raccogli()
        time.sleep(0.2)
    stato = finestra("#{pane_dead_status}")
    if stato != voluto:
        fallisci(f"exit status {stato}, not {voluto} (signal "
                 f"{finestra('#{pane_dead_signal}')!r}), {perche}")


def avvia(*comando):
    """A tmux server of our own, nobody else's, running `comando`."""
    global server
    server = Tmux(cartella, utf8)
    tmux("new-session", "-d", "-x", "100", "-y", "40", "-c", os.getcwd(), *comando,
         ";", "set-option", "-g", "remain-on-exit", "on")


def chiudi():
    if server is not None:
        server.chiudi()


try:
    avvia("wine", exe)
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
    finito("after E")
    print(f"console_wine: {len(righe)} words shown as typed and moved by "
          f"{spostamento}; cls cleared, each pause waited for one key, E ended it")
finally:
    chiudi()

# The choices from a file piped in, as LEGGIMI shows it, and the console on
# screen: each pause waits for a key from the console, which the program's
# input never gets. The pipe is the command interpreter's own: wine's
# console reads the terminal only as a program's standard input.
with open("parole.txt", "wb") as f:
    f.write(b"x\r\ne\r\n")
try:
    avvia("wine", "cmd", "/c", f"type parole.txt | {programma}")
    nonvalida = "La scelta inserita non e' presente nel menu'!!!"
    aspetta("the invalid choice's pause", lambda s: nonvalida in s and "Premere" in s)
    time.sleep(2)
    if nonvalida not in schermo() or finestra("#{pane_dead}") != "0":
        fallisci("with piped input the pause did not wait for a console key")
    tasti("k")
    aspetta("the closing screen after one key, the pipe's E",
            lambda s: "Programma terminato" in s and nonvalida not in s)
    time.sleep(2)
    if finestra("#{pane_dead}") != "0":
        fallisci("with piped input the closing pause did not wait for a console key")
    tasti("k")
    finito("with piped input")
    print("console_wine: with piped input each pause waited for a console key")
finally:
    chiudi()

# A teacher's lists from a file or a pipe, the console on screen: each word
# and its results show with their letters as the letters they are, in the
# console's code page, whether the list is UTF-8, with or without its mark,
# or ANSI, each line told apart on its own (see liste_wine.py). Each list,
# and how the command interpreter hands it to the program.
consoleliste = [
    ("utf-8", f"{programma} < lista.txt"),
    ("utf-8-marca", f"type lista.txt | {programma}"),
    ("ansi", f"{programma} < lista.txt"),
    ("miste", f"{programma} < lista.txt"),
    ("lunghe", f"type lista.txt | {programma}"),
    ("maiuscole", f"chcp 850 >nul & {programma} < lista.txt"),
]
for nome, comando in consoleliste:
    with open("lista.txt", "wb") as f:
        f.write(contenuto(nome))
    try:
        avvia("wine", "cmd", "/c", comando)
        for scelta, _, parola in LISTE[nome][1]:
            attese = [f" La parola inserita e' : {parola}", *risultati[scelta](parola)]
            aspetta(f"lines {attese} from the {nome} list", mostra(attese))
            tasti("k")
        aspetta(f"the closing screen after the {nome} list",
                lambda s: "Programma terminato" in s)
        tasti("k")
        finito(f"after the {nome} list")
    finally:
        chiudi()
print(f"console_wine: the letters of {len(consoleliste)} lists from files and pipes "
      "showed as they are")

# The same lists into files, with the console there: the bytes written are
# those written with no console at all, which confronto_wine.py compares
# with the POSIX build's.
for nome in LISTE:
    with open(f"lista-{nome}.txt", "wb") as f:
        f.write(contenuto(nome))
try:
    avvia("wine", "cmd", "/c", " & ".join(
        f"{programma} < lista-{nome}.txt > con-console-{nome}.txt" for nome in LISTE))
    finito("with the lists into files")
finally:
    chiudi()
for nome in LISTE:
    with open(f"lista-{nome}.txt", "rb") as ingresso, \
            open(f"senza-console-{nome}.txt", "wb") as uscita:
        subprocess.run(["wine", exe], stdin=ingresso, stdout=uscita, check=True, timeout=300)
    with open(f"con-console-{nome}.txt", "rb") as f, open(f"senza-console-{nome}.txt", "rb") as g:
        if f.read() != g.read():
            sys.exit(f"console_wine: the {nome} list into a file, with the console there, "
                     f"is not what it is with none: {os.getcwd()}/con-console-{nome}.txt, "
                     f"senza-console-{nome}.txt")
print(f"console_wine: {len(LISTE)} lists into files, the console there, kept their bytes")

# The credits, UTF-8 in the program, in the console's code page on screen:
# wine shows that back in UTF-8. Ł, which the code page lacks, comes as its
# plain letter or a '?', and none as a broken byte. So too after an E read
# from a line in ANSI: the credits are not that line's.
scuola = re.compile(r'Liceo "G\. Galilei" [L?]ód[z?] \?\?= \\\\ - Forlì, L\'Aquila')
with open("fine.txt", "wb") as f:
    f.write(b"e \xe8\r\n")
for come, comando, scelta in (("typed", ["wine", crediti], ["e", "Enter"]),
                              ("from an ANSI line",
                               ["wine", "cmd", "/c", f"{programmacrediti} < fine.txt"], [])):
    try:
        avvia(*comando)
        if scelta:
            aspetta("menu", lambda s: menu in s)
            tasti(*scelta)
        aspetta(f"the accented credits as given, E {come}",
                lambda s: "Niccolò Rossi \"il Rosso\" O'Neil\\" in s and scuola.search(s))
        tasti("x")
        finito(f"after E {come} with accented credits")
    finally:
        chiudi()
print("console_wine: the accented credits showed in the console's code page, E typed "
      "and from a file")

# A file named on the command line, as one dropped on the program's icon: a
# console that holds the program alone, opened for it, closes as it ends, so
# the message waits for a key there; under cmd, which holds the console too,
# it does not.
# The message's end: under cmd, wine's console shows the line's last row.
rifiuto = "l'aiuto con cifrario.exe --help"
try:
    avvia("wine", exe, "parole.txt")
    aspetta("the refusal and the pause, the console the program's alone",
            lambda s: rifiuto in s and "Premere un tasto" in s)
    time.sleep(2)
    if finestra("#{pane_dead}") != "0":
        fallisci("with the console its own the refusal did not wait for a key")
    tasti("k")
    finito("after the refusal's key", "2")
finally:
    chiudi()
try:
    avvia("wine", "cmd", "/c", f"{programma} parole.txt")
    finito("refused under cmd", "2")
    if rifiuto not in schermo() or "Premere un tasto" in schermo():
        fallisci("under cmd the refusal waited for a key, or was not shown")
finally:
    chiudi()
# The version into a file, the console the program's alone: nothing on
# screen to wait for, and the file holds the version alone.
if os.path.exists("versione.txt"):
    os.remove("versione.txt")
try:
    avvia("sh", "-c", f"exec wine {exe} --version > versione.txt")
    finito("with the version into a file")
finally:
    chiudi()
with open("versione.txt", "rb") as f:
    versione = f.read()
if not re.fullmatch(rb"cifrario \S+, spostamento di \d+ post[oi]\r\n", versione):
    fallisci(f"the version into a file is {versione!r}")
print("console_wine: a file named on the command line refused, waiting for a key only "
      "where the console is the program's alone and the message on it")
