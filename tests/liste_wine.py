"""Lists of words as a teacher saves them with Notepad, for the Windows
tests: one choice or word a line, CR LF line ends, E at the end. Each list
has its bytes and, for each word, the text its screen shows on a console in
code page 437 (850 for "maiuscole"): a line is UTF-8 where all its bytes
are, else ANSI (1252), each line on its own."""

MARCA = b"\xef\xbb\xbf"
frasi = [("c", "Perché è così?"), ("d", "Città più già"), ("p", "Lunedì però")]


def riga(scelta, parola, codifica):
    return scelta, parola.encode(codifica), parola


# Each list: its byte order mark, then its choices, each with its word's
# bytes and the word as shown.
LISTE = {
    "utf-8": (b"", [riga(s, f, "utf-8") for s, f in frasi]),
    "utf-8-marca": (MARCA, [riga(s, f, "utf-8") for s, f in frasi]),
    "ansi": (b"", [riga(s, f, "cp1252") for s, f in frasi]),
    # ANSI after UTF-8, and UTF-8 after ANSI.
    "miste": (b"", [riga("c", "Perché", "utf-8"), riga("d", "così", "cp1252"),
                    riga("p", "più", "utf-8")]),
    # Lines longer than a read, so they come in pieces: one with a character
    # split between two of them; one UTF-8 as far as its word goes and ANSI
    # further on, which makes all of it ANSI (ı is two bytes in UTF-8, and
    # 437 has both letters they are in 1252, Ä±).
    "lunghe": (b"", [("c", ("già " * 1000).encode(), " ".join(["già"] * 10)),
                     ("p", "Kırmızı ".encode() + b"x" * 38 + b" \xe8 " + b"y" * 3000,
                      "KÄ±rmÄ±zÄ± " + "x" * 38)]),
    # È, which 437 lacks and 850 has.
    "maiuscole": (b"", [riga("c", "È così", "utf-8"), riga("d", "È già", "cp1252")]),
}


def contenuto(nome):
    """The list's bytes, as a file holds them."""
    marca, righe = LISTE[nome]
    return marca + b"".join(s.encode() + b"\r\n" + p + b"\r\n" for s, p, _ in righe) + b"e\r\n"
