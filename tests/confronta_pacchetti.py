#!/usr/bin/env python3
"""Compares the packages of two builds of the same commit, each in its own
clone, and names every file that differs and, inside the .deb and the ZIP,
every member: the .deb's ar members, the members of its control and data
tars, the ZIP's entries, by their bytes and by what their headers hold
(mode, owner, time). Given the commit's time, it also wants every time in
the packages to be that one. Exits 1 if anything differs.
Usage: confronta_pacchetti.py FIRST SECOND [EPOCH]"""
import glob
import gzip
import io
import lzma
import os
import struct
import sys
import tarfile
import time
import zipfile

primo, secondo = sys.argv[1:3]
epoca = int(sys.argv[3]) if len(sys.argv) > 3 else None

# What each build leaves, relative to its clone; a * is the package's version.
FILE = ["build-pacchetto/cifrario_*.deb", "build-pacchetto/cifrario_*.deb.sha256",
        "build-pacchetto/cifrario", "build-windows/cifrario-*-win64.zip",
        "build-windows/cifrario-*-win64.zip.sha256", "build-windows/cifrario.exe"]

diversi = []  # each line that names what differs
fuori_tempo = []  # each time that is not the commit's
contati = 0


def confronta(nome, a, b, intestazione_a, intestazione_b):
    """One file or member: its bytes and its header's fields, as dicts."""
    global contati
    contati += 1
    cosa = [f"{campo} {intestazione_a[campo]!r} / {intestazione_b[campo]!r}"
            for campo in intestazione_a if intestazione_a[campo] != intestazione_b.get(campo)]
    if a != b:
        cosa.insert(0, f"bytes ({len(a)} / {len(b)})")
    if cosa:
        diversi.append(f"{nome}: {'; '.join(cosa)}")


def tempo(nome, secondi):
    if epoca is not None and secondi != epoca:
        fuori_tempo.append(f"{nome}: {secondi}, not the commit's {epoca}")


def membri_ar(dati):
    """The members of an ar archive: name -> (bytes, header)."""
    if dati[:8] != b"!<arch>\n":
        return None
    membri, posto = {}, 8
    while posto + 60 <= len(dati):
        testata = dati[posto:posto + 60].decode("ascii", "replace")
        nome = testata[:16].rstrip().rstrip("/")
        misura = int(testata[48:58])
        membri[nome] = (dati[posto + 60:posto + 60 + misura],
                        {"mtime": int(testata[16:28]), "uid": testata[28:34].strip(),
                         "gid": testata[34:40].strip(), "mode": testata[40:48].strip()})
        posto += 60 + misura + misura % 2
    return membri


def membri_tar(nome, dati):
    """The members of a compressed tar: name -> (bytes, header)."""
    if nome.endswith(".gz"):
        dati = gzip.decompress(dati)
    elif nome.endswith(".xz"):
        dati = lzma.decompress(dati)
    membri = {}
    with tarfile.open(fileobj=io.BytesIO(dati)) as tar:
        for voce in tar:
            contenuto = tar.extractfile(voce).read() if voce.isfile() else b""
            membri[voce.name] = (contenuto, {
                "type": voce.type, "mode": oct(voce.mode), "uid": voce.uid, "gid": voce.gid,
                "uname": voce.uname, "gname": voce.gname, "mtime": voce.mtime,
                "linkname": voce.linkname})
    return membri


def membri_zip(dati):
    """The entries of a ZIP: name -> (bytes, header), with the time its
    Unix time field (UT) gives as mtime_ut."""
    membri = {}
    with zipfile.ZipFile(io.BytesIO(dati)) as archivio:
        for voce in archivio.infolist():
            ut, posto = None, 0
            while posto + 4 <= len(voce.extra):
                codice, misura = struct.unpack_from("<HH", voce.extra, posto)
                if codice == 0x5455 and misura >= 5:
                    ut = struct.unpack_from("<i", voce.extra, posto + 5)[0]
                posto += 4 + misura
            membri[voce.filename] = (archivio.read(voce), {
                "date_time": voce.date_time, "external_attr": oct(voce.external_attr),
                "create_system": voce.create_system, "extra": voce.extra.hex(),
                "compress_type": voce.compress_type, "flag_bits": voce.flag_bits,
                "mtime_ut": ut})
    return membri


def dentro(nome, membri_a, membri_b, poi=None):
    """Compares two archives' members; poi(name, a, b) goes one level down."""
    global contati
    if membri_a is None or membri_b is None:
        diversi.append(f"{nome}: not an archive of its kind")
        return
    for membro in sorted(set(membri_a) | set(membri_b)):
        chi = f"{nome} > {membro}"
        if membro not in membri_a or membro not in membri_b:
            contati += 1
            diversi.append(f"{chi}: only in the {'first' if membro in membri_a else 'second'}")
            continue
        (a, testa_a), (b, testa_b) = membri_a[membro], membri_b[membro]
        confronta(chi, a, b, testa_a, testa_b)
        for campo in ("mtime", "mtime_ut"):
            if testa_a.get(campo) is not None:
                tempo(f"{chi}'s {campo}", testa_a[campo])
        if "date_time" in testa_a and epoca is not None:
            # DOS time: UTC, to two seconds.
            atteso = time.gmtime(epoca - epoca % 2)[:6]
            if testa_a["date_time"] != atteso:
                fuori_tempo.append(f"{chi}'s date_time: {testa_a['date_time']}, not {atteso} (UTC)")
        if poi:
            poi(chi, membro, a, b)


def tar_nel_deb(chi, membro, a, b):
    if ".tar" in membro:
        dentro(chi, membri_tar(membro, a), membri_tar(membro, b))


for modello in FILE:
    trovati = {}
    for nome, cartella in (("first", primo), ("second", secondo)):
        percorsi = glob.glob(os.path.join(cartella, modello))
        if len(percorsi) != 1:
            contati += 1
            trovati = None
            diversi.append(f"{modello}: {len(percorsi)} such files in the {nome} build, not one")
            break
        trovati[nome] = percorsi[0]
    if trovati is None:
        continue
    relativo = os.path.relpath(trovati["first"], primo)
    with open(trovati["first"], "rb") as f:
        a = f.read()
    with open(trovati["second"], "rb") as f:
        b = f.read()
    confronta(relativo, a, b, {"name": os.path.basename(relativo)},
              {"name": os.path.basename(os.path.relpath(trovati["second"], secondo))})
    if relativo.endswith(".deb"):
        dentro(relativo, membri_ar(a), membri_ar(b), tar_nel_deb)
    elif relativo.endswith(".zip"):
        dentro(relativo, membri_zip(a), membri_zip(b))

for riga in diversi:
    print(f"differs: {riga}")
# The first build's times: a few say what the rest are.
for riga in fuori_tempo[:5]:
    print(f"time: {riga}")
if len(fuori_tempo) > 5:
    print(f"time: and {len(fuori_tempo) - 5} more")
print(f"confronta_pacchetti: {len(diversi)} of {contati} files and members differ"
      + (f", {len(fuori_tempo)} times are not the commit's" if fuori_tempo else ""))
sys.exit(1 if diversi or fuori_tempo else 0)
