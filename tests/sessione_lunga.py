#!/usr/bin/env python3
"""Writes a long scripted session to standard output, the same bytes on
every run: C, D and P in both cases with words of 0 to 60 characters,
invalid choices, blank lines before a choice, and E at the end.
Usage: sessione_lunga.py [COMMANDS]"""
import random
import sys

comandi = int(sys.argv[1]) if len(sys.argv) > 1 else 400
caso = random.Random(20261216)
# Letters, capitals, spaces, digits, punctuation and one accented letter
# (two bytes in UTF-8), so long words may be cut inside it.
caratteri = ("abcdefghijklmnopqrstuvwxyz" * 3 + "ABCDEFGHIJKLMNOPQRSTUVWXYZ" +
             "     0123456789.,;:'!?-") + "è"
sbagliate = "xyz019#?!-abfq"

righe = []
for _ in range(comandi - 1):
    if caso.random() < 0.1:
        righe.append("")  # blank lines before a choice are skipped
    if caso.random() < 0.15:
        righe.append(caso.choice(sbagliate))
        continue
    righe.append(caso.choice("cdpCDP"))
    lunghezza = caso.choice([0, 1, 48, 49, 50, 60, caso.randint(0, 60)])
    righe.append("".join(caso.choice(caratteri) for _ in range(lunghezza)))
righe.append("e")
sys.stdout.buffer.write(("\n".join(righe) + "\n").encode("utf-8"))
