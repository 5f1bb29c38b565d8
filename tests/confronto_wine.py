#!/usr/bin/env python3
"""Pipes one long scripted session through the Windows build under wine and
through the POSIX build, and wants the same bytes from both: the POSIX clear
left out, and "\r\n" read as "\n". Run it through ambiente_wine.sh.
Usage: confronto_wine.py PROGRAM.exe POSIX_PROGRAM SESSION_GENERATOR"""
import os
import subprocess
import sys

exe, riferimento, generatore = sys.argv[1:4]
# With TERM=xterm the POSIX clear is exactly these bytes.
cancella = b"\x1b[H\x1b[2J\x1b[3J"


def fallisci(messaggio):
    sys.exit("confronto_wine: " + messaggio)


if not riferimento:
    fallisci("no POSIX program to compare with: configure this tree with "
             "-DCIFRARIO_RIFERIMENTO=<source>/build/cifrario")
if not os.access(riferimento, os.X_OK):
    fallisci(f"the POSIX build's program {riferimento} is missing: build the "
             "predefinito preset first (cmake --workflow --preset prove)")

ingresso = subprocess.run([sys.executable, generatore], check=True,
                          stdout=subprocess.PIPE).stdout
# Past the C runtime's 4 KiB input buffer is where a pause that reads the
# program's input starts to lose it.
if len(ingresso) <= 8192:
    fallisci(f"the session is only {len(ingresso)} bytes long")


def esegui(comando, ambiente):
    esito = subprocess.run(comando, input=ingresso, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=600, env=ambiente)
    if esito.returncode != 0:
        sys.stderr.buffer.write(esito.stderr)
        fallisci(f"{comando[-1]} ended with status {esito.returncode}, not 0")
    return esito.stdout


# Piped, with no console in UTF-8, the Windows build cuts a long word at its
# 49th byte, as the POSIX build does in the "C" locale.
atteso = esegui([riferimento], dict(os.environ, TERM="xterm", LC_ALL="C")).replace(cancella, b"")
ottenuto = esegui(["wine", exe], os.environ).replace(b"\r\n", b"\n")
with open("atteso.txt", "wb") as f:
    f.write(atteso)
with open("ottenuto.txt", "wb") as f:
    f.write(ottenuto)

if ottenuto != atteso:
    dove = next((k for k in range(min(len(atteso), len(ottenuto)))
                 if atteso[k] != ottenuto[k]), min(len(atteso), len(ottenuto)))
    fallisci(f"the transcripts differ from byte {dove} on "
             f"({len(ottenuto)} bytes under wine, {len(atteso)} from POSIX)\n"
             f"  POSIX: {atteso[max(0, dove - 80):dove + 80]!r}\n"
             f"  wine:  {ottenuto[max(0, dove - 80):dove + 80]!r}\n"
             f"whole transcripts: {os.getcwd()}/atteso.txt, ottenuto.txt")
print(f"confronto_wine: {len(ingresso)} bytes in, "
      f"{len(atteso)} bytes out, the same on both hosts")
