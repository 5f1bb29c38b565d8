#!/usr/bin/env python3
"""Runs a command on a pseudo-terminal of its own (80x24) and types at it as a
person would: the command must end up showing cifrario's menu; then C, a word
edited with the Left arrow, a key for the pause, E and a last key. The word on
the result screen must be the edited one and the program must end with
status 0. Everything the terminal showed is kept in TRANSCRIPT.
Usage: sulterminale.py TRANSCRIPT COMMAND..."""
import fcntl
import os
import re
import select
import signal
import struct
import sys
import termios
import time

trascrizione = sys.argv[1]
comando = sys.argv[2:]

# The command may first install packages and build: minutes on a busy machine.
primaattesa = 1800
attesa = 120

menu = b"Inserisci una scelta e premi invio : "
parola = b"Inserisci una parola : "
pausa = b"Premere un tasto per continuare . . . "
risultato = re.compile(rb"La parola inserita e' : ([^\r\n]*)\r?\n")
voluta = b"aXb"

padrone, schiavo = os.openpty()
fcntl.ioctl(schiavo, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
figlio = os.fork()
if figlio == 0:
    try:
        os.close(padrone)
        os.setsid()
        fcntl.ioctl(schiavo, termios.TIOCSCTTY, 0)
        for fd in (0, 1, 2):
            os.dup2(schiavo, fd)
        if schiavo > 2:
            os.close(schiavo)
        os.execvp(comando[0], comando)
    except BaseException as errore:
        os.write(2, f"sulterminale: cannot run {comando[0]}: {errore}\n".encode())
    os._exit(127)
os.close(schiavo)
processo = os.pidfd_open(figlio)
visto = bytearray()  # all the terminal showed
dove = 0             # where the next expected output is looked for
stato = None         # the child's wait status, once it has ended
chiuso = False       # the terminal's other end has no writer left


def leggibile(testo):
    """The bytes as text, control characters shown as ^X."""
    testo = bytes(testo).decode("utf-8", "replace").replace("\r\n", "\n")
    return re.sub(r"[\x00-\x08\x0b-\x1f\x7f]",
                  lambda m: "^" + chr(ord(m.group()) ^ 0x40), testo)


def salva():
    with open(trascrizione, "wb") as f:
        f.write(visto)


def fallisci(messaggio):
    salva()
    coda = "\n".join(leggibile(visto).split("\n")[-30:])
    print(f"--- the last lines the terminal showed:\n{coda}\n---")
    print(f"sulterminale: {messaggio} (all of it in {trascrizione})")
    if stato is None:
        os.kill(figlio, signal.SIGKILL)
        os.waitpid(figlio, 0)
    sys.exit(1)


def leggi(limite):
    """Takes what the terminal shows, or the child's end, until the deadline.
    Once the child has ended, only what is already there: whatever it wrote
    is in the terminal's buffer by then."""
    global stato, chiuso
    if stato is not None and chiuso:
        return False
    resta = 0 if stato is not None else limite - time.monotonic()
    if resta < 0:
        return False
    attesi = [] if chiuso else [padrone]
    if stato is None:
        attesi.append(processo)
    pronti, _, _ = select.select(attesi, [], [], resta)
    if not pronti:
        return False
    if padrone in pronti:
        try:
            pezzo = os.read(padrone, 65536)
        except OSError:  # EIO: nobody holds the terminal any more
            pezzo = b""
        if pezzo:
            visto.extend(pezzo)
        else:
            chiuso = True
    if processo in pronti:
        stato = os.waitpid(figlio, 0)[1]
    return True


def aspetta(cosa, trova, secondi=attesa):
    """Waits for output after the last match; gives the match."""
    global dove
    limite = time.monotonic() + secondi
    while True:
        trovato = trova(bytes(visto), dove)
        if trovato:
            dove = trovato.end()
            return trovato
        if not leggi(limite):
            if stato is not None:
                fallisci(f"the command ended ({descrivi()}) before showing {cosa}")
            fallisci(f"after {secondi} s still no {cosa}")


def testo(atteso):
    return re.compile(re.escape(atteso)).search


def descrivi():
    if os.WIFEXITED(stato):
        return f"status {os.WEXITSTATUS(stato)}"
    return f"signal {os.WTERMSIG(stato)}"


def batti(tasti):
    os.write(padrone, tasti)


aspetta("menu", testo(menu), primaattesa)
batti(b"c\r")
aspetta("word prompt after C", testo(parola))
batti(b"ab")
aspetta("echo of the typed ab", testo(b"ab"))
batti(b"\x1b[D")
batti(b"X")
batti(b"\r")
scritta = aspetta("result screen", risultato.search).group(1)
if scritta != voluta:
    fallisci(f"the result screen shows the word '{leggibile(scritta)}', not "
             f"'{voluta.decode()}': the Left arrow was not an edit (no line editor?)")
aspetta("pause after the result", testo(pausa))
batti(b"k")
aspetta("menu after the pause", testo(menu))
batti(b"e\r")
aspetta("closing screen after E", testo(b"Programma terminato"))
aspetta("pause on the closing screen", testo(pausa))
batti(b"k")
limite = time.monotonic() + attesa
while stato is None:
    if not leggi(limite):
        fallisci(f"after {attesa} s the program has not ended")
while leggi(limite):
    pass
if stato != 0:
    fallisci(f"the program ended with {descrivi()}, not status 0")
salva()
print(f"sulterminale: the Left arrow edited the word ('{voluta.decode()}' on the "
      "result screen) and E ended the program with status 0")
