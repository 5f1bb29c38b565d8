#!/usr/bin/env python3
"""A plain letter typed at the end of the line costs the program at most the
four system calls bash's readline makes for one, whether it catches SIGWINCH
or its parent left it ignored; the window's size is asked for among them
only in the second case, where no signal would tell of a new one. Counted
with strace -f on a pseudo-terminal, from the read that takes each of a
dozen letters typed one at a time at the menu's prompt to the read of the
next key; the row's premise, how the program found SIGWINCH, is read in the
same trace. A sanitized build's runtime maps memory for its allocator as
it needs it: there, with --sanificato, those calls are left out. Usage:
chiamate.py PROGRAM [--sanificato]"""
import os
import re
import signal
import sys
import tempfile

from comuni import salta, terminabile
from suterminale import chiamate, nomechiamata, senzastrace

programma = os.path.abspath(sys.argv[1])
sanificato = sys.argv[2:] == ["--sanificato"]
massimo = 4
lettere = list("nelmezzodelc")
# What a sanitizer's allocator calls for itself.
memoria = {"mmap", "munmap", "mprotect", "madvise"}

motivo = senzastrace()
if motivo:
    salta(motivo)
terminabile()

# (name, signals the parent leaves ignored, what the program finds SIGWINCH
# set to, whether each letter asks for the size)
righe = [
    ("sigwinch_preso", (), "SIG_DFL", False),
    ("sigwinch_ignorato", (signal.SIGWINCH,), "SIG_IGN", True),
]

sbagli = []
with tempfile.TemporaryDirectory() as casa:
    ambiente = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": casa,
                "TERM": "xterm", "LANG": "C.UTF-8"}
    # A sanitizer's leak check stops the world through ptrace, which strace
    # holds: it would fail at the end, and is the sanitized tests' to make.
    for variabile in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
        if variabile in os.environ:
            ambiente[variabile] = os.environ[variabile]
    ambiente["ASAN_OPTIONS"] = ambiente.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    for riga, ignorati, trovato, chiede in righe:
        perlettera, traccia, stato = chiamate(
            [programma], ambiente, b"premi invio : ", lettere, ["\x15", "e", "\r", "\r"],
            ignorati=ignorati)
        if sanificato:
            perlettera = [[c for c in fatte if nomechiamata(c) not in memoria]
                          for fatte in perlettera]
        errori = []
        visto = next((m.group(1) for r in traccia
                      if (m := re.search(r"rt_sigaction\(SIGWINCH, NULL, \{sa_handler=(\w+)",
                                         r))), None)
        if visto != trovato:
            errori.append(f"the program found SIGWINCH {visto}, not {trovato}: the row "
                          "tries nothing")
        if len(perlettera) != len(lettere):
            errori.append(f"the trace shows {len(perlettera)} of the {len(lettere)} "
                          "letters read one at a time, each before the next key")
        troppe = [(lettera, fatte) for lettera, fatte in zip(lettere, perlettera)
                  if len(fatte) > massimo]
        if troppe:
            lettera, fatte = troppe[0]
            errori.append(f"{len(troppe)} letters took more than {massimo} calls, "
                          f"'{lettera}' {len(fatte)}:\n  " + "\n  ".join(fatte))
        chiesto = [any("TIOCGWINSZ" in c for c in fatte) for fatte in perlettera]
        if perlettera and chiesto != [chiede] * len(perlettera):
            errori.append(f"the size asked for at {sum(chiesto)} of {len(perlettera)} "
                          f"letters, where {'each' if chiede else 'none'} should")
        if stato != 0:
            errori.append(f"the program ended with status {stato}")
        if errori:
            sbagli.append(riga)
            print(f"chiamate: {riga}: " + "\n".join(errori))
        else:
            fatte = " ".join(nomechiamata(c) for c in perlettera[-1])
            print(f"chiamate: {riga}: ok, {len(perlettera[-1])} calls a letter ({fatte})")
if sbagli:
    sys.exit(f"chiamate: failed: {', '.join(sbagli)}")
