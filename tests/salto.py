"""Skips the test that runs it, as salta.sh does: the reason in its output
and, under ctest, in the file $CIFRARIO_SALTO."""
import os
import sys


def salta(motivo):
    print(motivo)
    if os.environ.get("CIFRARIO_SALTO"):
        with open(os.environ["CIFRARIO_SALTO"], "w") as f:
            print(motivo, file=f)
    sys.exit(77)
