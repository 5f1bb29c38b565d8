#!/usr/bin/env bash
# A missing need makes the tests that want it skip with their reason, not
# fail. Each row hides one thing in a mount namespace of its own and runs
# those tests. Usage: mancanze.sh ROW SOURCE BUILD WORK
#   valgrind  the valgrind session, in a tree configured without valgrind
#   adm3a     the clear row of a terminal whose description is not installed
#   strace    the count of the calls a key costs
set -u
riga=$1
sorgente=$2
compilato=$3
lavoro=$4

fallisci() { echo "mancanze $riga: $*" >&2; exit 1; }

unshare -rm true 2>/dev/null ||
  exec sh "$(dirname "$0")/salta.sh" "unshare -rm is not permitted here: nothing can be hidden"
rm -rf "$lavoro" && mkdir -p "$lavoro/vuota" || exit 1

# Runs the rest of the command line with `$1` out of sight: /dev/null over a
# program, an empty folder over a folder.
senza() {
  local nascosto=$1
  shift
  if [ -z "$nascosto" ]; then
    "$@"
  elif [ -d "$nascosto" ]; then
    unshare -rm sh -c 'mount --bind "$0" "$1" && shift && exec "$@"' "$lavoro/vuota" "$nascosto" "$@"
  else
    unshare -rm sh -c 'mount --bind /dev/null "$0" && exec "$@"' "$nascosto" "$@"
  fi
}

case $riga in
valgrind)
  programma=$(command -v valgrind) && programma=$(realpath "$programma")
  uscita=$(senza "${programma:-}" sh -c 'cmake -S "$0" -B "$1" >/dev/null &&
    ctest --test-dir "$1" -R "^valgrind_sessione\$"' "$sorgente" "$lavoro/albero" 2>&1) ||
    fallisci "ctest failed: $uscita"
  atteso="valgrind is not installed (Debian: valgrind)"
  [[ "$uscita" == *"valgrind_sessione ."*"***Skipped"* ]] || fallisci "not skipped: $uscita"
  ;;
adm3a)
  for radice in /etc/terminfo /lib/terminfo /usr/share/terminfo; do
    [ -e "$radice/a/adm3a" ] && break
    radice=
  done
  uscita=$(senza "$radice" "$compilato/tests/prove_terminale" --gtest_filter="*Pulito*adm3a*" 2>&1) ||
    fallisci "the test failed: $uscita"
  atteso="the terminal database has no adm3a (Debian: ncurses-term)"
  [[ "$uscita" == *"[  SKIPPED ]"* ]] || fallisci "not skipped: $uscita"
  ;;
strace)
  programma=$(command -v strace) && programma=$(realpath "$programma")
  uscita=$(senza "${programma:-}" env -u CIFRARIO_SALTO python3 \
    "$sorgente/tests/chiamate.py" "$compilato/cifrario" 2>&1)
  stato=$?
  atteso="strace is not installed (Debian: strace)"
  [ "$stato" -eq 77 ] || fallisci "not skipped (status $stato): $uscita"
  ;;
*)
  fallisci "no such row"
  ;;
esac
[[ "$uscita" == *"$atteso"* ]] || fallisci "skipped without saying \"$atteso\": $uscita"
echo "mancanze $riga: skipped, saying \"$atteso\""
