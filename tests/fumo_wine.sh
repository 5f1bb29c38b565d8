#!/usr/bin/env bash
# Runs the Windows build under wine for one piped session and checks what
# it wrote. Usage: fumo_wine.sh PROGRAM.exe WORK_FOLDER
set -u
exe=$1
mkdir -p "$2" && lavoro=$(cd "$2" && pwd) || exit 1

fallisci() { echo "fumo_wine: $*" >&2; exit 1; }

command -v wine >/dev/null || fallisci "wine is not installed"
# Everything wine writes stays in the build folder.
mkdir -p "$lavoro/casa"
export WINEPREFIX="$lavoro/prefisso" HOME="$lavoro/casa" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"

# The first start builds the prefix and takes a while on a busy machine.
if ! timeout 600 wineboot -i >"$lavoro/wineboot.log" 2>&1; then
  cat "$lavoro/wineboot.log" >&2
  fallisci "wine cannot run here: wineboot failed"
fi

printf 'c\nCiao Mondo\np\nzebra\ne\n' |
  timeout 300 wine "$exe" >"$lavoro/uscita.txt" 2>"$lavoro/wine.log"
stato=$?
uscita=$(tr -d '\r' <"$lavoro/uscita.txt")
[ "$stato" -eq 0 ] || { cat "$lavoro/wine.log" >&2; fallisci "exit status $stato, not 0"; }

menu=$'\t- C - Cripta una parola\n\n\t- D - Decripta una parola\n\n\t- P - Criptatura e decriptatura di prova\n\n\t- E - Esci\n\n\tInserisci una scelta e premi invio : '
prova=$'\n\n La parola inserita e\' : zebra\n\n Criptata diventa :cheud\n\n Decriptata diventa : zebra\n\n\n\t'
for atteso in "$menu" $'\n\n Criptata diventa : fldr prqgr\n' "$prova" 'Programma terminato'; do
  [[ "$uscita" == *"$atteso"* ]] || { printf '%s\n' "$uscita" >&2; fallisci "missing: $atteso"; }
done
echo "fumo_wine: the session ran as expected"
