"""A model of a terminal's screen, as xterm keeps it: what a program wrote
to it, replayed, shows where the cursor is and what each row holds."""


class Schermo:
    """Enough of an xterm to follow a line editor: the cells, the cursor
    with xterm's wrap that waits at the margin, scrolling, the moves and
    erases terminfo's xterm entry uses, and the cursor keys' mode. Fed the
    output in any pieces, it counts the printable characters among them."""

    def __init__(self, righe, colonne):
        self.righe, self.colonne = righe, colonne
        self.celle = [[" "] * colonne for _ in range(righe)]
        self.r = self.c = 0
        self.attesa = False        # a character written at the margin
        self.salvato = (0, 0)
        self.scorrimenti = 0
        self.applicazione = False  # cursor keys as ESC O x
        self.stato, self.parametri = "testo", ""
        self.utf8, self.mancano = bytearray(), 0
        self.ignote = set()

    def scrivi(self, dati):
        """Takes the bytes in; returns how many printable characters they
        held, a UTF-8 character counting one, escape sequences none."""
        stampabili = 0
        for b in dati:
            stampabili += self._byte(b)
        return stampabili

    def _byte(self, b):
        stato = self.stato
        if stato == "testo":
            if self.mancano:
                if 0x80 <= b < 0xC0:
                    self.utf8.append(b)
                    self.mancano -= 1
                    if not self.mancano:
                        self._carattere(self.utf8.decode("utf-8", "replace"))
                        return 1
                    return 0
                self.mancano = 0   # a character cut short
                self._carattere("\ufffd")
            if 0x20 <= b < 0x7F:
                self._carattere(chr(b))
                return 1
            if b >= 0xC2 and b < 0xF5:
                self.utf8 = bytearray([b])
                self.mancano = 1 if b < 0xE0 else 2 if b < 0xF0 else 3
                return 0
            if b >= 0x80:
                return 0
            if b == 0x1B:
                self.stato = "esc"
            else:
                self._controllo(b)
        elif stato == "esc":
            self.stato = "testo"
            if b == ord("["):
                self.stato, self.parametri = "csi", ""
            elif b in b"]PX^_":
                self.stato = "stringa"
            elif b == ord("O"):
                self.stato = "ss3"
            elif 0x20 <= b < 0x30:
                self.stato = "intermedio"
            else:
                self._esc(chr(b))
        elif stato == "csi":
            if 0x20 <= b < 0x40:
                self.parametri += chr(b)
            elif 0x40 <= b < 0x7F:
                self.stato = "testo"
                self._csi(chr(b))
            elif b == 0x1B:
                self.stato = "esc"
            else:
                self._controllo(b)  # a terminal acts on controls inside CSI
        elif stato == "stringa":
            if b == 0x07:
                self.stato = "testo"
            elif b == 0x1B:
                self.stato = "stringaesc"
        elif stato == "stringaesc":
            self.stato = "testo" if b == ord("\\") else "stringa"
        elif stato == "ss3":
            self.stato = "testo"
        elif stato == "intermedio":
            if not 0x20 <= b < 0x30:
                self.stato = "testo"
        return 0

    def _giu(self):
        if self.r == self.righe - 1:
            self.celle = self.celle[1:] + [[" "] * self.colonne]
            self.scorrimenti += 1
        else:
            self.r += 1

    def _carattere(self, car):
        if self.attesa:
            self.attesa = False
            self.c = 0
            self._giu()
        self.celle[self.r][self.c] = car
        if self.c == self.colonne - 1:
            self.attesa = True
        else:
            self.c += 1

    def _controllo(self, b):
        self.attesa = False
        if b == 0x0D:
            self.c = 0
        elif b in (0x0A, 0x0B, 0x0C):
            self._giu()
        elif b == 0x08:
            self.c = max(self.c - 1, 0)
        elif b == 0x09:
            self.c = min((self.c // 8 + 1) * 8, self.colonne - 1)

    def _esc(self, finale):
        self.attesa = False
        if finale == "7":
            self.salvato = (self.r, self.c)
        elif finale == "8":
            self.r, self.c = self.salvato
        elif finale == "M":
            if self.r == 0:
                self.celle = [[" "] * self.colonne] + self.celle[:-1]
            else:
                self.r -= 1
        elif finale in "DE":
            self._giu()
            if finale == "E":
                self.c = 0
        elif finale not in "=>c":
            self.ignote.add("ESC " + finale)

    def _csi(self, finale):
        privato = self.parametri.startswith("?")
        numeri = [int(x) if x.isdigit() else 0
                  for x in self.parametri.lstrip("?>=").split(";")]
        n = max(numeri[0], 1)
        riga = self.celle[self.r]
        if finale in "hl":
            if privato and 1 in numeri:
                self.applicazione = finale == "h"
            return
        if finale == "m":
            return
        self.attesa = False
        if finale == "A":
            self.r = max(self.r - n, 0)
        elif finale == "B":
            self.r = min(self.r + n, self.righe - 1)
        elif finale == "C":
            self.c = min(self.c + n, self.colonne - 1)
        elif finale == "D":
            self.c = max(self.c - n, 0)
        elif finale == "G":
            self.c = min(n, self.colonne) - 1
        elif finale == "d":
            self.r = min(n, self.righe) - 1
        elif finale in "Hf":
            colonna = max(numeri[1], 1) if len(numeri) > 1 else 1
            self.r, self.c = min(n, self.righe) - 1, min(colonna, self.colonne) - 1
        elif finale == "K":
            da, a = {0: (self.c, self.colonne), 1: (0, self.c + 1)}.get(numeri[0],
                                                                         (0, self.colonne))
            riga[da:a] = [" "] * (a - da)
        elif finale == "J":
            if numeri[0] == 0:
                riga[self.c:] = [" "] * (self.colonne - self.c)
                for r in range(self.r + 1, self.righe):
                    self.celle[r] = [" "] * self.colonne
            elif numeri[0] == 1:
                riga[:self.c + 1] = [" "] * (self.c + 1)
                for r in range(self.r):
                    self.celle[r] = [" "] * self.colonne
            else:
                self.celle = [[" "] * self.colonne for _ in range(self.righe)]
        elif finale == "P":
            n = min(n, self.colonne - self.c)
            riga[self.c:] = riga[self.c + n:] + [" "] * n
        elif finale == "@":
            n = min(n, self.colonne - self.c)
            riga[self.c:] = [" "] * n + riga[self.c:self.colonne - n]
        elif finale == "X":
            n = min(n, self.colonne - self.c)
            riga[self.c:self.c + n] = [" "] * n
        else:
            self.ignote.add("CSI " + self.parametri + finale)

    def testo(self, primo=0):
        """The cells from row `primo` down, one string."""
        return "".join("".join(riga) for riga in self.celle[primo:])

    def posizione(self):
        """The cursor as cells from the screen's top left; one at the margin
        waiting to wrap counts as at the next row's start."""
        return self.r * self.colonne + self.c + self.attesa

    def mostra(self, origine, testo, cursore):
        """Whether the screen shows `testo` from the start of the row that
        was `origine` (counted before any scrolling), nothing after it, and
        the cursor `cursore` cells into it."""
        primo = origine - self.scorrimenti
        if primo < 0:
            return False
        celle = self.testo(primo)
        return (celle.startswith(testo) and not celle[len(testo):].strip()
                and self.posizione() - primo * self.colonne == cursore)
