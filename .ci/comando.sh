#!/bin/sh
# Prints the README's command that begins "./dipendenze.sh GROUP", exactly as
# the README gives it, so that CI runs what a reader copies.
# Usage: comando.sh GROUP [README]
set -eu
righe=$(grep -E "^    \./dipendenze\.sh $1( |$)" "${2:-README.md}" | sed 's/^    //')
[ -n "$righe" ] && [ "$(printf '%s\n' "$righe" | wc -l)" -eq 1 ] || {
  echo "comando: README.md must give exactly one command for '$1'" >&2
  exit 1
}
printf '%s\n' "$righe"
