#!/usr/bin/env bash
# Runs the Windows build under wine for one piped session and checks what
# it wrote, the results worked out from the build's shift. Run it through
# ambiente_wine.sh. Usage: fumo_wine.sh PROGRAM.exe SHIFT
set -u
exe=$1
lettere=abcdefghijklmnopqrstuvwxyz
ruotate=${lettere:$2}${lettere:0:$2}
cripta() { tr "$lettere" "$ruotate" <<<"$1"; }

fallisci() { echo "fumo_wine: $*" >&2; exit 1; }

printf 'c\nCiao Mondo\np\nzebra\ne\n' |
  timeout 300 wine "$exe" >uscita.txt 2>wine.log
stato=$?
uscita=$(tr -d '\r' <uscita.txt)
[ "$stato" -eq 0 ] || { cat wine.log >&2; fallisci "exit status $stato, not 0"; }

menu=$'\t- C - Cripta una parola\n\n\t- D - Decripta una parola\n\n\t- P - Criptatura e decriptatura di prova\n\n\t- E - Esci\n\n\tInserisci una scelta e premi invio : '
prova=$'\n\n La parola inserita e\' : zebra\n\n Criptata diventa :'"$(cripta zebra)"$'\n\n Decriptata diventa : zebra\n\n\n\t'
criptatura=$'\n\n Criptata diventa : '"$(cripta 'ciao mondo')"$'\n'
for atteso in "$menu" "$criptatura" "$prova" 'Programma terminato'; do
  [[ "$uscita" == *"$atteso"* ]] || { printf '%s\n' "$uscita" >&2; fallisci "missing: $atteso"; }
done
echo "fumo_wine: the session ran as expected"
