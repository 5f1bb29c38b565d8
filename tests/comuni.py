"""What the tests in Python share: how one skips, how one ends, and how a
wait that ran out is told from other failures."""
import os
import signal
import sys


def salta(motivo):
    """Skips the test, as salta.sh does: the reason in its output and, under
    ctest, in the file $CIFRARIO_SALTO."""
    print(motivo)
    if os.environ.get("CIFRARIO_SALTO"):
        with open(os.environ["CIFRARIO_SALTO"], "w") as f:
            print(motivo, file=f)
    sys.exit(77)


def terminabile():
    """SIGTERM and SIGINT end the test through its finally clauses."""
    for segnale in (signal.SIGTERM, signal.SIGINT):
        signal.signal(segnale, lambda numero, _: sys.exit(128 + numero))


class Scaduta(AssertionError):
    """A wait for the program ran out: the steps after it would only wait
    again, so the test stops there."""
