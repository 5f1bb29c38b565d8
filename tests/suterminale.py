"""A program on a pseudo-terminal of its own, typed at one key at a time, as
the benchmark of bytes per key and the test of the calls a key costs use it:
its output read back, the time from a key to its echo, and the system calls
it made for each letter, from strace."""
import fcntl
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import time


class Terminale:
    """A program on a pseudo-terminal of its own, its controlling terminal,
    of the size given, with the environment given and the signals in
    `ignorati` ignored, as a parent that ignored them leaves them. What it
    writes goes into `schermo`, a model of the screen, where one is given."""

    def __init__(self, comando, ambiente, righe=24, colonne=80, ignorati=(), schermo=None):
        padrone, schiavo = os.openpty()
        fcntl.ioctl(schiavo, termios.TIOCSWINSZ, struct.pack("HHHH", righe, colonne, 0, 0))

        def prima():
            # The new session takes the terminal, as a shell's job would
            # have it, so that the program can open /dev/tty.
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            for segnale in ignorati:
                signal.signal(segnale, signal.SIG_IGN)

        try:
            self.figlio = subprocess.Popen(
                comando, stdin=schiavo, stdout=schiavo, stderr=schiavo, env=ambiente,
                start_new_session=True, preexec_fn=prima)
        except BaseException:
            os.close(padrone)
            raise
        finally:
            os.close(schiavo)
        self.padrone = padrone
        self.schermo = schermo
        self.chiuso = False

    def _pezzo(self):
        """What the program wrote next; empty once it closed the terminal."""
        try:
            pezzo = os.read(self.padrone, 65536)
        except OSError:        # EIO: the program closed the terminal
            pezzo = b""
        if not pezzo:
            self.chiuso = True
        return pezzo

    def leggi(self, quieto, condizione=None, minimo=1, limite=10.0):
        """Reads until the output has been quiet for `quieto` seconds with at
        least `minimo` bytes out and `condizione` true, or until `limite`
        seconds have gone or the program has closed the terminal. Returns
        the bytes, the printable characters among them (where there is a
        model of the screen) and whether the wait was met."""
        dati, stampabili = bytearray(), 0
        fine = time.monotonic() + limite
        while True:
            pronti, _, _ = select.select([self.padrone], [], [], quieto)
            if pronti:
                pezzo = self._pezzo()
                if not pezzo:
                    return bytes(dati), stampabili, False
                dati += pezzo
                if self.schermo:
                    stampabili += self.schermo.scrivi(pezzo)
                if time.monotonic() < fine:
                    continue
            soddisfatto = len(dati) >= minimo and (condizione is None or condizione())
            if soddisfatto or time.monotonic() >= fine:
                return bytes(dati), stampabili, soddisfatto

    def batti(self, byte, limite=10.0):
        """Types `byte` and reads until it comes back: the seconds from the
        write to the read that brought it, or None where it never came."""
        visto = bytearray()
        inizio = time.perf_counter()
        os.write(self.padrone, byte)
        while byte not in visto:
            resta = inizio + limite - time.perf_counter()
            if resta <= 0 or not select.select([self.padrone], [], [], resta)[0]:
                return None
            pezzo = self._pezzo()
            if not pezzo:
                return None
            visto += pezzo
        durata = time.perf_counter() - inizio
        if self.schermo:
            self.schermo.scrivi(visto)
        return durata

    def chiudi(self, tasti, quieto):
        """Types the keys that end the program, each once the output after
        the one before has gone quiet, waits for it and reaps it; kills it
        only when it will not end. Returns its exit status."""
        try:
            for tasto in tasti:
                if self.figlio.poll() is not None:
                    break
                os.write(self.padrone, tasto)
                self.leggi(quieto)
            fine = time.monotonic() + 10
            while (self.figlio.poll() is None and not self.chiuso
                   and time.monotonic() < fine):
                self.leggi(0.05, minimo=0, limite=0.1)   # drained, so it never blocks
            self.figlio.wait(timeout=max(fine - time.monotonic(), 0.1))
        except subprocess.TimeoutExpired:
            pass
        finally:
            if self.figlio.poll() is None:
                self.figlio.kill()
            stato = self.figlio.wait()
            os.close(self.padrone)
        return stato


def senzastrace():
    """Why the calls cannot be counted here, or None where they can."""
    if shutil.which("strace") is None:
        return "strace is not installed (Debian: strace)"
    prova = subprocess.run(["strace", "-o", os.devnull, "true"], stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, text=True)
    if prova.returncode != 0:
        return "strace cannot trace here: " + prova.stderr.strip()
    return None


# A line of strace -f: the process, then a call's start or its resumption.
CHIAMATA = re.compile(r"^(\d+)\s+(?:<\.\.\. (\w+) resumed>|(\w+)\()")
# A read of one byte, the way a key is read: the descriptor and the byte.
UNBYTE = re.compile(r'^\d+\s+read\((\d+), "((?:[^"\\]|\\.)+)", 1\)\s+= 1$')


def chiamate(comando, ambiente, pronto, lettere, fine, ignorati=(), attesa=0.2):
    """Runs `comando` under strace -f on a terminal of its own, and once it
    has written `pronto` types the letters one at a time, each once the one
    before came back, then the keys `fine`. Returns, for each letter, the
    calls the program made from the read that took it to the read of the
    next key, each as strace wrote it; the whole trace; and the program's
    exit status."""
    with tempfile.TemporaryDirectory() as cartella:
        registro = os.path.join(cartella, "traccia")
        terminale = Terminale(["strace", "-f", "-o", registro, *comando], ambiente,
                              ignorati=ignorati)
        try:
            visto = b""
            while pronto not in visto and not terminale.chiuso:
                dati, _, soddisfatto = terminale.leggi(attesa, limite=60)
                visto += dati
                if not soddisfatto:
                    break
            for lettera in lettere:
                if pronto not in visto or terminale.batti(lettera.encode(), 60) is None:
                    break
        finally:
            stato = terminale.chiudi([t.encode() for t in fine], attesa)
        with open(registro, errors="replace") as f:
            traccia = f.read().splitlines()
    # The calls of the process that reads the keys, in order; a resumption
    # is the same call again.
    processo = next((r.split()[0] for r in traccia
                     if (m := UNBYTE.match(r)) and lettere and m.group(2) == lettere[0]), None)
    suoi = [r for r in traccia
            if (m := CHIAMATA.match(r)) and m.group(1) == processo and m.group(3)]
    letture = [(k, m.group(2)) for k, r in enumerate(suoi) if (m := UNBYTE.match(r))]
    primo = next((k for k, (_, byte) in enumerate(letture) if byte == lettere[0]), 0)
    perlettera = []
    for k, lettera in enumerate(lettere, primo):
        if k + 1 >= len(letture) or letture[k][1] != lettera:
            break
        perlettera.append(suoi[letture[k][0]:letture[k + 1][0]])
    return perlettera, traccia, stato


def nomechiamata(chiamata):
    """The call's name, as strace wrote it."""
    return CHIAMATA.match(chiamata).group(3)
