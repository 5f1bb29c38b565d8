#!/usr/bin/env python3
"""Pipes one long scripted session through the Windows build under wine and
through the POSIX build, its lines ended with LF and then with CR LF, as a
file saved on Windows has them, and wants the same bytes from all, "\r\n"
read as "\n" in what the Windows build writes; so too after a UTF-8 byte
order mark, as Notepad's "UTF-8 con BOM" writes one. The teacher's lists of
liste_wine.py, UTF-8 and ANSI, written into a file, must be the same bytes
too. The same session in UTF-16 must be refused, with status 1 and no
screen. Run it through ambiente_wine.sh.
Usage: confronto_wine.py PROGRAM.exe POSIX_PROGRAM SESSION_GENERATOR"""
import os
import subprocess
import sys

from liste_wine import LISTE, contenuto

exe, riferimento, generatore = sys.argv[1:4]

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


def esegui(comando, ambiente, ingresso, file=None):
    """What the program wrote, into a pipe or, given its name, a file."""
    uscita = open(file, "w+b") if file else subprocess.PIPE
    esito = subprocess.run(comando, input=ingresso, stdout=uscita,
                           stderr=subprocess.PIPE, timeout=600, env=ambiente)
    if esito.returncode != 0:
        sys.stderr.buffer.write(esito.stderr)
        fallisci(f"{comando[-1]} ended with status {esito.returncode}, not 0")
    if not file:
        return esito.stdout
    with uscita:
        uscita.seek(0)
        return uscita.read()


def confronta(nome, atteso, ottenuto):
    with open(f"atteso-{nome}.txt", "wb") as f:
        f.write(atteso)
    with open(f"ottenuto-{nome}.txt", "wb") as f:
        f.write(ottenuto)
    if ottenuto == atteso:
        return
    dove = next((k for k in range(min(len(atteso), len(ottenuto)))
                 if atteso[k] != ottenuto[k]), min(len(atteso), len(ottenuto)))
    fallisci(f"{nome}: the transcripts differ from byte {dove} on "
             f"({len(ottenuto)} bytes, {len(atteso)} from POSIX with LF)\n"
             f"  POSIX: {atteso[max(0, dove - 80):dove + 80]!r}\n"
             f"  this:  {ottenuto[max(0, dove - 80):dove + 80]!r}\n"
             f"whole transcripts: {os.getcwd()}/atteso-{nome}.txt, ottenuto-{nome}.txt")


# Piped, with no console in UTF-8, the Windows build cuts a long word at its
# 49th byte, as the POSIX build does in the "C" locale.
posix = dict(os.environ, TERM="xterm", LC_ALL="C")
conritorni = ingresso.replace(b"\n", b"\r\n")
atteso = esegui([riferimento], posix, ingresso)
confronta("posix-cr-lf", atteso, esegui([riferimento], posix, conritorni))
marca = b"\xef\xbb\xbf"
for nome, testo in (("wine", ingresso), ("wine-cr-lf", conritorni),
                    ("wine-marca", marca + ingresso), ("wine-marca-cr-lf", marca + conritorni)):
    confronta(nome, atteso, esegui(["wine", exe], os.environ, testo).replace(b"\r\n", b"\n"))
for nome in LISTE:
    testo = contenuto(nome)
    scritto = esegui(["wine", exe], os.environ, testo, f"file-{nome}.txt")
    confronta(f"lista-{nome}", esegui([riferimento], posix, testo),
              scritto.replace(b"\r\n", b"\n"))

# As PowerShell 5's > writes it, and in the other byte order; without the
# byte order mark too, where the text starts with a character of ASCII.
testo = conritorni.decode("utf-8")
breve = "c\r\nCiao\r\ne\r\n"
for nome, codificato in (("utf-16-le", b"\xff\xfe" + testo.encode("utf-16-le")),
                         ("utf-16-be", b"\xfe\xff" + testo.encode("utf-16-be")),
                         ("utf-16-le-senza-marca", breve.encode("utf-16-le")),
                         ("utf-16-be-senza-marca", breve.encode("utf-16-be"))):
    esito = subprocess.run(["wine", exe], input=codificato, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=600)
    if esito.returncode != 1 or esito.stdout or b"UTF-8 o ANSI" not in esito.stderr:
        fallisci(f"{nome}: status {esito.returncode}, not 1, {len(esito.stdout)} bytes "
                 f"out, not 0, and on standard error {esito.stderr[-200:]!r}")

# A UTF-8 letter that the cut at 49 bytes would split is left out whole, as
# no console in UTF-8 says how the input is written.
esito = subprocess.run(["wine", exe], input=b"c\r\n" + b"a" * 48 + "è".encode() + b"zz\r\ne\r\n",
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
if b"inserita e' : " + b"a" * 48 + b"\r\n" not in esito.stdout:
    fallisci(f"the cut split a letter: {esito.stdout[-400:]!r}")

# The command line: help, as Windows asks for it too, and the version, on
# standard output with status 0; anything else refused in one line, status
# 2; nothing read and no screen either way.
uso = b"Uso: cifrario.exe [/? | --help | --version]\r\n"
comandi = [
    (["--help"], 0, uso),
    (["/?"], 0, uso),
    (["--version"], 0, b"cifrario "),
    (["parole.txt"], 2, b""),
    (["--help", "/?"], 2, b""),
]
for argomenti, voluto, inizio in comandi:
    esito = subprocess.run(["wine", exe, *argomenti], input=b"c\nciao\ne\n",
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    giusto = esito.returncode == voluto and esito.stdout.startswith(inizio) and (
        b"argomento non previsto" in esito.stderr and not esito.stdout if voluto
        else not esito.stderr and b"Inserisci" not in esito.stdout)
    if not giusto:
        fallisci(f"{argomenti}: status {esito.returncode}, not {voluto}; out "
                 f"{esito.stdout[:100]!r}; error {esito.stderr[-200:]!r}")
print(f"confronto_wine: {len(ingresso)} bytes in, {len(atteso)} bytes out, "
      "the same on both hosts, with LF and with CR LF, after a UTF-8 byte order mark "
      f"too; {len(LISTE)} lists into a file the same too; UTF-16 refused, with its mark "
      f"and without; {len(comandi)} command lines answered or refused")
