#!/usr/bin/env python3
"""Runs `cpack -G ZIP` in the Windows build tree, as a user would, and wants
NAME.zip holding exactly the given files in the one folder NAME, the program
a Windows executable and LEGGIMI.txt a paper for Notepad: plain ASCII, every
line ended by CR LF, telling the build's shift.
Usage: pacchetto_zip.py BUILD_FOLDER NAME SHIFT FILE..."""
import os
import re
import subprocess
import sys
import zipfile

albero, nome, spostamento, *file = sys.argv[1:]
archivio = os.path.join(albero, nome + ".zip")


def fallisci(messaggio):
    sys.exit("pacchetto_zip: " + messaggio)


if os.path.exists(archivio):
    os.remove(archivio)
subprocess.run(["cpack", "-G", "ZIP"], cwd=albero, check=True, timeout=600)
if not os.path.exists(archivio):
    fallisci(f"cpack made no {archivio}: {os.listdir(albero)}")

with zipfile.ZipFile(archivio) as zip:
    elenco = sorted(n for n in zip.namelist() if not n.endswith("/"))
    atteso = sorted(f"{nome}/{f}" for f in file)
    if elenco != atteso:
        fallisci(f"{archivio} holds {elenco}, not {atteso}")
    if zip.read(f"{nome}/cifrario.exe")[:2] != b"MZ":
        fallisci("cifrario.exe is not a Windows executable")
    leggimi = zip.read(f"{nome}/LEGGIMI.txt")

righe = leggimi.split(b"\r\n")
if righe[-1] != b"":
    fallisci(f"LEGGIMI.txt does not end with CR LF: {righe[-1][-40:]!r}")
for numero, riga in enumerate(righe, 1):
    if b"\r" in riga or b"\n" in riga:
        fallisci(f"LEGGIMI.txt line {numero} has a line end that is not CR LF: {riga!r}")
    if any(b > 127 for b in riga):
        fallisci(f"LEGGIMI.txt line {numero} is not plain ASCII: {riga!r}")
testo = leggimi.decode("ascii")
numeri = re.findall(r"si sposta di (\S+) posti", testo)
if numeri != [spostamento]:
    fallisci(f"LEGGIMI.txt tells the shift as {numeri}, not [{spostamento!r}]")
print(f"pacchetto_zip: {archivio} holds {', '.join(elenco)}; LEGGIMI.txt has "
      f"{len(righe) - 1} CR LF lines, plain ASCII, and the shift {spostamento}")
