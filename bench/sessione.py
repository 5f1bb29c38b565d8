#!/usr/bin/env python3
"""Pipes scripted sessions of N commands through cifrario and reports, for
each N: commands per second, write calls per command, heap allocations and
peak resident memory; then start-up time against a program that only prints
a line, and one that also looks its terminal up in terminfo first, piped
and on a pseudo-terminal. It measures and prints; it asserts nothing.

Usage: sessione.py CIFRARIO CIAO PICCO CIAOTERMINFO [N ...]
"""
import os
import random
import re
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

LETTERE = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def sessione(n, seme=1):
    """N commands: C, D and P with words of 1 to 49 characters, one in ten
    an invalid choice, and E to end."""
    caso = random.Random(seme)
    righe = []
    for _ in range(n - 1):
        if caso.random() < 0.1:
            righe.append(caso.choice("xz7?"))
        else:
            parola = "".join(caso.choice(LETTERE) for _ in range(caso.randint(1, 49)))
            righe += [caso.choice("cdpCDP"), parola]
    righe.append("e")
    return ("\n".join(righe) + "\n").encode()


def daleggere(ingresso):
    """A temporary file holding the input, ready to be read from the start."""
    f = tempfile.TemporaryFile()
    f.write(ingresso)
    f.seek(0)
    return f


def esegui(comando, ingresso):
    """Runs with the input from a file and the output to /dev/null; returns
    the seconds it took."""
    with daleggere(ingresso) as f, open(os.devnull, "wb") as nulla:
        inizio = time.perf_counter()
        r = subprocess.run(comando, stdin=f, stdout=nulla, stderr=subprocess.DEVNULL)
        durata = time.perf_counter() - inizio
    if r.returncode != 0:
        sys.exit(f"{comando[0]} exited with {r.returncode}")
    return durata


def picco(misuratore, programma, ingresso):
    """Peak resident KiB of the program alone, measured by the helper."""
    with daleggere(ingresso) as f:
        r = subprocess.run([misuratore, programma], stdin=f, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, text=True, check=True)
    return int(r.stderr.split()[-1])


def scritture(programma, ingresso):
    if not shutil.which("strace"):
        return None
    with tempfile.NamedTemporaryFile() as rapporto:
        esegui(["strace", "-f", "-c", "-e", "trace=write", "-o", rapporto.name, programma],
               ingresso)
        testo = open(rapporto.name).read()
    m = re.search(r"^\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)(?:\s+\d+)?\s+write$", testo, re.M)
    return int(m.group(1)) if m else 0


def allocazioni(programma, ingresso):
    if not shutil.which("valgrind"):
        return None
    with daleggere(ingresso) as f:
        r = subprocess.run(["valgrind", programma], stdin=f, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, text=True)
    m = re.search(r"total heap usage: ([\d,]+) allocs", r.stderr)
    return int(m.group(1).replace(",", "")) if m else None


def sulterminale(comando, atteso):
    """Seconds until the program, on a pseudo-terminal of its own, has
    written `atteso`; then Ctrl-D ends it."""
    padrone, schiavo = os.openpty()
    inizio = time.perf_counter()
    figlio = subprocess.Popen(comando, stdin=schiavo, stdout=schiavo,
                              stderr=subprocess.DEVNULL, start_new_session=True)
    os.close(schiavo)
    visto = b""
    try:
        while atteso not in visto:
            pronti, _, _ = select.select([padrone], [], [], 10)
            if not pronti:
                sys.exit(f"{comando[0]} showed nothing on the terminal")
            visto += os.read(padrone, 4096)
        durata = time.perf_counter() - inizio
        os.write(padrone, b"\x04")
        figlio.wait(timeout=10)
    finally:
        if figlio.poll() is None:
            figlio.kill()
            figlio.wait()
        os.close(padrone)
    return durata


def avvio(misure, volte=200):
    """Median milliseconds of each measure, taken in turns so that the
    machine's load weighs on all of them alike."""
    durate = [[] for _ in misure]
    for _ in range(volte):
        for elenco, misura in zip(durate, misure):
            elenco.append(misura())
    return [statistics.median(elenco) * 1e3 for elenco in durate]


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    programma, ciao, misuratore, ciaoterminfo = sys.argv[1:5]
    misure = [int(n) for n in sys.argv[5:]] or [1000, 10000, 100000]
    print(f"{'commands':>9} {'commands/s':>11} {'writes/cmd':>11} "
          f"{'heap allocs':>12} {'peak KiB':>9}")
    for n in misure:
        ingresso = sessione(n)
        durata = min(esegui([programma], ingresso) for _ in range(3))
        kib = max(picco(misuratore, programma, ingresso) for _ in range(3))
        w = scritture(programma, ingresso)
        a = allocazioni(programma, ingresso) if n <= 10000 else None
        print(f"{n:>9} {n / durata:>11.0f} "
              f"{'-' if w is None else f'{w / n:.2f}':>11} "
              f"{'-' if a is None else a:>12} {kib:>9}")
    for strumento, colonna in (("strace", "writes/cmd"), ("valgrind", "heap allocs")):
        if not shutil.which(strumento):
            print(f"  ({colonna} needs {strumento}: ./dipendenze.sh misure, "
                  f"or apt-get install {strumento})")
    menu, richiesta = b"- E - Esci", b"Inserisci una scelta e premi invio : "
    tubo, tuboc, schermo, pronto, terminalec, terminfo = avvio([
        lambda: esegui([programma], b""), lambda: esegui([ciao], b""),
        lambda: sulterminale([programma], menu),
        lambda: sulterminale([programma], richiesta),
        lambda: sulterminale([ciao], b"ciao"),
        lambda: sulterminale([ciaoterminfo], b"ciao")])
    print("start-up, median of 200 taken in turns (ms):")
    print(f"  piped, to the first menu:         cifrario {tubo:.2f}, one-line iostream "
          f"program {tuboc:.2f}")
    print(f"  on a terminal, menu on screen:    cifrario {schermo:.2f}, one-line iostream "
          f"program {terminalec:.2f}")
    print(f"  on a terminal, prompt edits keys: cifrario {pronto:.2f}, "
          f"{pronto / terminalec:.2f} times the one-line iostream program's")
    print(f"  the same one-line program looking TERM up in terminfo first: {terminfo:.2f}, "
          f"{terminfo / terminalec:.2f} times")


if __name__ == "__main__":
    main()
