#!/usr/bin/env python3
"""Runs `cpack -G ZIP` in the Windows build tree, as a user would, and wants
NAME.zip holding exactly the given files in the one folder NAME, the program
a Windows executable. Usage: pacchetto_zip.py BUILD_FOLDER NAME FILE..."""
import os
import subprocess
import sys
import zipfile

albero, nome, *file = sys.argv[1:]
archivio = os.path.join(albero, nome + ".zip")
if os.path.exists(archivio):
    os.remove(archivio)
subprocess.run(["cpack", "-G", "ZIP"], cwd=albero, check=True, timeout=600)
if not os.path.exists(archivio):
    sys.exit(f"pacchetto_zip: cpack made no {archivio}: {os.listdir(albero)}")

with zipfile.ZipFile(archivio) as zip:
    elenco = sorted(n for n in zip.namelist() if not n.endswith("/"))
    atteso = sorted(f"{nome}/{f}" for f in file)
    if elenco != atteso:
        sys.exit(f"pacchetto_zip: {archivio} holds {elenco}, not {atteso}")
    if zip.read(f"{nome}/cifrario.exe")[:2] != b"MZ":
        sys.exit("pacchetto_zip: cifrario.exe is not a Windows executable")
print(f"pacchetto_zip: {archivio} holds {', '.join(elenco)}")
