#!/usr/bin/env python3
"""Runs `cpack -G ZIP` in the Windows build tree, as a user would, and wants
NAME.zip holding exactly the given files in the one folder NAME, the program
a Windows executable and the papers for Notepad: every line ended by CR LF,
LICENSE.txt plain ASCII, LEGGIMI.txt UTF-8 with a byte order mark and
accented letters, telling the build's shift and an example worked out with
it. Beside it, NAME.zip.sha256 for sha256sum -c; in it, whatever the
builder's time zone, umask and user, each entry's time in UTC and no owner
but root.
Usage: pacchetto_zip.py BUILD_FOLDER NAME SHIFT FILE..."""
import hashlib
import os
import re
import struct
import subprocess
import sys
import time
import zipfile

albero, nome, spostamento, *file = sys.argv[1:]
archivio = os.path.join(albero, nome + ".zip")


def fallisci(messaggio):
    sys.exit("pacchetto_zip: " + messaggio)


for vecchio in (archivio, archivio + ".sha256"):
    if os.path.exists(vecchio):
        os.remove(vecchio)
subprocess.run(["sh", "-c", "umask 002 && exec cpack -G ZIP"], cwd=albero, check=True,
               timeout=600, env=dict(os.environ, TZ="America/Los_Angeles"))
if not os.path.exists(archivio):
    fallisci(f"cpack made no {archivio}: {os.listdir(albero)}")
# The checksum, as sha256sum -c reads it: the hash, two spaces, the name.
if not os.path.exists(archivio + ".sha256"):
    fallisci(f"cpack wrote no {archivio}.sha256 beside the ZIP")
with open(archivio + ".sha256") as f:
    somma = f.read()
with open(archivio, "rb") as f:
    attesa = f"{hashlib.sha256(f.read()).hexdigest()}  {nome}.zip\n"
if somma != attesa:
    fallisci(f"{archivio}.sha256 holds {somma!r}, not {attesa!r}")

with zipfile.ZipFile(archivio) as zip:
    elenco = sorted(n for n in zip.namelist() if not n.endswith("/"))
    atteso = sorted(f"{nome}/{f}" for f in file)
    if elenco != atteso:
        fallisci(f"{archivio} holds {elenco}, not {atteso}")
    if zip.read(f"{nome}/cifrario.exe")[:2] != b"MZ":
        fallisci("cifrario.exe is not a Windows executable")
    leggimi = zip.read(f"{nome}/LEGGIMI.txt")
    zip_licenza = zip.read(f"{nome}/LICENSE.txt")
    for voce in zip.infolist():
        # The extra fields: the Unix time (UT), and the owner (ux).
        campi, posto = {}, 0
        while posto + 4 <= len(voce.extra):
            codice, misura = struct.unpack_from("<HH", voce.extra, posto)
            campi[codice] = voce.extra[posto + 4:posto + 4 + misura]
            posto += 4 + misura
        if 0x5455 not in campi or 0x7875 not in campi:
            fallisci(f"{voce.filename} has no Unix time or owner field: {voce.extra.hex()}")
        secondi = struct.unpack_from("<i", campi[0x5455], 1)[0]
        utc = time.gmtime(secondi - secondi % 2)[:6]
        if voce.date_time != utc:
            fallisci(f"{voce.filename}'s time is {voce.date_time}, not {utc}, UTC's")
        if campi[0x7875] != bytes([1, 4, 0, 0, 0, 0, 4, 0, 0, 0, 0]):
            fallisci(f"{voce.filename}'s owner field is {campi[0x7875].hex()}, not root's")

def righecrlf(nome, testo):
    """The lines of a paper, which must all end with CR LF."""
    righe = testo.split(b"\r\n")
    if righe[-1] != b"":
        fallisci(f"{nome} does not end with CR LF: {righe[-1][-40:]!r}")
    for numero, riga in enumerate(righe, 1):
        if b"\r" in riga or b"\n" in riga:
            fallisci(f"{nome} line {numero} has a line end that is not CR LF: {riga!r}")
    return righe[:-1]


bom = b"\xef\xbb\xbf"
if not leggimi.startswith(bom):
    fallisci(f"LEGGIMI.txt does not start with a byte order mark: {leggimi[:8]!r}")
righe = righecrlf("LEGGIMI.txt", leggimi[len(bom):])
try:
    testo = leggimi[len(bom):].decode("utf-8")
except UnicodeDecodeError as errore:
    fallisci(f"LEGGIMI.txt is not UTF-8: {errore}")
for lettera in "àèìòù":
    if lettera not in testo:
        fallisci(f"LEGGIMI.txt has no {lettera}")
numeri = re.findall(r"si sposta di (\S+) post[oi]\b", testo)
if numeri != [spostamento]:
    fallisci(f"LEGGIMI.txt tells the shift as {numeri}, not [{spostamento!r}]")
lettere = "abcdefghijklmnopqrstuvwxyz"
passo = int(spostamento)
criptato = "ciao mondo".translate(str.maketrans(lettere, lettere[passo:] + lettere[:passo]))
if f"Criptata diventa : {criptato}" not in testo or f"si scrive {criptato} e" not in testo:
    fallisci(f"LEGGIMI.txt's example does not encrypt ciao mondo as {criptato}")
licenza = righecrlf("LICENSE.txt", zip_licenza)
if any(b > 127 for riga in licenza for b in riga):
    fallisci("LICENSE.txt is not plain ASCII")
print(f"pacchetto_zip: {archivio}, its checksum beside it, holds {', '.join(elenco)}, "
      f"dated in UTC and owned by root; LEGGIMI.txt has "
      f"{len(righe)} CR LF lines of UTF-8 after its mark, the shift {spostamento} and "
      f"ciao mondo as {criptato}; LICENSE.txt has {len(licenza)} CR LF lines")
