#!/usr/bin/env python3
"""The console's units call one another as src/posix/CMakeLists.txt says,
one way, down: each unit's library, read with nm, calls into no unit that
its unita() line does not name, and no two units call each other, however
far round. Usage: strati.py CMAKELISTS LIBRARY_FOLDER"""
import re
import shutil
import subprocess
import sys

from comuni import salta

elenco, cartella = sys.argv[1:3]
if shutil.which("nm") is None:
    salta("nm is not installed (Debian: binutils)")

dichiarate = {}
with open(elenco) as f:
    for nome, altre in re.findall(r"^unita\((\w+)([^)]*)\)", f.read(), re.M):
        dichiarate[nome] = {a for a in altre.split() if "::" not in a}


def nm(unita, *opzioni):
    """The symbols nm lists for the unit's library, as (type, name)."""
    uscita = subprocess.run(["nm", *opzioni, f"{cartella}/lib{unita}.a"], check=True,
                            stdout=subprocess.PIPE, text=True).stdout
    righe = (riga.split() for riga in uscita.splitlines())
    return {(r[-2], r[-1]) for r in righe if len(r) >= 2}


# What a unit defines for the others, and what it uses of them.
definiti = {u: {nome for tipo, nome in nm(u, "--defined-only", "-g") if tipo in "TDBRVWu"}
            for u in dichiarate}
chiamate = {}
for unita in dichiarate:
    usati = {nome for tipo, nome in nm(unita, "-u") if tipo == "U"}
    chiamate[unita] = {altra for altra in dichiarate
                       if altra != unita and usati & definiti[altra]}

sbagli = []
for unita, altre in sorted(chiamate.items()):
    for altra in sorted(altre - dichiarate[unita]):
        sbagli.append(f"{unita} calls {altra}, which its unita() line does not name")


def giro(unita, strada):
    if unita in strada:
        sbagli.append("a loop: " + " -> ".join(strada[strada.index(unita):] + [unita]))
        return
    for altra in sorted(dichiarate[unita]):
        giro(altra, strada + [unita])


for unita in sorted(dichiarate):
    giro(unita, [])
if not dichiarate:
    sbagli.append(f"no unita() lines in {elenco}")
for sbaglio in dict.fromkeys(sbagli):
    print(f"strati: {sbaglio}")
if sbagli:
    sys.exit(1)
print(f"strati: {len(dichiarate)} units, each calling only those its unita() line "
      "names, none in a loop")
