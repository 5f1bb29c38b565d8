#!/usr/bin/env bash
# Builds the program with credits full of quotes, backslashes and accented
# letters and checks that its closing screen, piped, shows them exactly as
# given, in UTF-8. Given a toolchain file, it cross-builds cifrario.exe and
# runs that under wine, through ambiente_wine.sh, its output into a file.
# Usage: crediti.sh SOURCE WORK [TOOLCHAIN]
set -u
sorgente=$1
lavoro=$2
catena=${3:-}

fallisci() { echo "crediti: $*" >&2; exit 1; }

# A backslash at the end, one before a quote, one before an n, and "??=":
# pasted raw into a string literal, each would break it or change it. And
# letters beyond ASCII, one (Ł) that no Windows console's usual code page has.
autore='Niccolò Rossi "il Rosso" O'\''Neil\'
classe='5\nB'
data='\"2026\"'
scuola='Liceo "G. Galilei" Łódź ??= \\'
citta='Forlì, L'\''Aquila \ "centro"'

incrocio=()
[ -z "$catena" ] || incrocio=("-DCMAKE_TOOLCHAIN_FILE=$catena")
cmake --fresh -S "$sorgente" -B "$lavoro" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release \
  "${incrocio[@]}" "-DCIFRARIO_AUTORE=$autore" "-DCIFRARIO_CLASSE=$classe" \
  "-DCIFRARIO_DATA=$data" "-DCIFRARIO_SCUOLA=$scuola" "-DCIFRARIO_CITTA=$citta" \
  >"$lavoro.log" 2>&1 || fallisci "configure failed: $(cat "$lavoro.log")"
cmake --build "$lavoro" --target cifrario -j2 >>"$lavoro.log" 2>&1 ||
  fallisci "build failed: $(cat "$lavoro.log")"
! grep -i 'warning' "$lavoro.log" || fallisci "the generated credits gave warnings"

if [ -z "$catena" ]; then
  uscita=$(printf 'e\n' | TERM=xterm "$lavoro/cifrario")
  stato=$?
else
  printf 'e\n' | timeout 300 wine "$lavoro/cifrario.exe" >"$lavoro/uscita.txt" 2>"$lavoro/wine.log"
  stato=$?
  uscita=$(tr -d '\r' <"$lavoro/uscita.txt")
fi
[ "$stato" -eq 0 ] || fallisci "the program did not exit with 0"
atteso=$'\n\n\t\t\tProgramma terminato\n\n\n\n\t\t'"$autore $classe $data"$'\n\n\n\t\t '"$scuola - $citta"$'\n\n\n\t\t'
[[ "$uscita" == *"$atteso"* ]] ||
  fallisci "the closing screen is not as expected:"$'\n'"$(printf '%s' "$uscita" | od -c | tail -20)"
echo "crediti: the closing screen shows the credits exactly as given"
