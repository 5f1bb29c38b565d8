#!/bin/sh
# Skips the test that runs it, saying why in its output and, under ctest, in
# the file $CIFRARIO_SALTO. Usage: salta.sh REASON
echo "$1"
[ -z "${CIFRARIO_SALTO:-}" ] || echo "$1" >"$CIFRARIO_SALTO"
exit 77
