#!/usr/bin/env bash
# What cifrario needs from Debian, grouped by what needs it, installed only
# where it is missing. Usage: ./dipendenze.sh GROUP...
#   programma  build the program, with the terminal's description
#   pacchetto  and its Debian package
#   prove      build and run every test (the POSIX ones)
#   windows    cross-build cifrario.exe, try it under wine, rebuild both packages
#   pulita     build a clean Debian root and try the README's commands in it
#   misure     the benchmark, all its columns
#   fuzz       the coverage-guided fuzzer (not run by CI)
set -euo pipefail

programma=(cmake g++ make libncurses-dev)
prove=("${programma[@]}" libgtest-dev valgrind python3 strace tmux ncurses-base ncurses-term
  locales groff-base man-db dpkg-dev file lintian
  xvfb xdotool xsel x11-xserver-utils xterm stterm rxvt-unicode mlterm pterm fonts-dejavu-core)
pacchetto=("${programma[@]}" dpkg-dev)
windows=(cmake mingw-w64 wine wine64 python3 tmux git dpkg-dev faketime)
pulita=(debootstrap git python3)
misure=("${programma[@]}" python3 strace valgrind)
fuzz=("${programma[@]}" afl++)

uso() {
  sed -n '2,10s/^# \{0,1\}//p' "$0" >&2
  exit 2
}

(($#)) || uso
voluti=()
for gruppo in "$@"; do
  case $gruppo in
  programma | pacchetto | prove | windows | pulita | misure | fuzz) ;;
  *) uso ;;
  esac
  declare -n elenco=$gruppo
  voluti+=("${elenco[@]}")
  unset -n elenco
done

if ! command -v dpkg-query >/dev/null; then
  echo "dipendenze: not a Debian system; make sure these, or what your system calls them, are installed:" >&2
  printf '%s\n' "${voluti[@]}" | sort -u | tr '\n' ' ' >&2
  echo >&2
  exit 0
fi

mancanti=()
for pacchetto in $(printf '%s\n' "${voluti[@]}" | sort -u); do
  stato=$(dpkg-query -W -f='${db:Status-Status}' "$pacchetto" 2>/dev/null || true)
  [ "$stato" = installed ] || mancanti+=("$pacchetto")
done
((${#mancanti[@]})) || exit 0

if [ "$(id -u)" -eq 0 ]; then
  come=()
elif command -v sudo >/dev/null; then
  come=(sudo)
else
  echo "dipendenze: missing ${mancanti[*]}; as root, run:" >&2
  echo "  apt-get install -y ${mancanti[*]}" >&2
  exit 1
fi

echo "dipendenze: installing ${mancanti[*]}${come:+ (through sudo)}"
registro=$(mktemp)
trap 'rm -f "$registro"' EXIT
installa() {
  "${come[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@" >>"$registro" 2>&1
}
if ! installa update -q || ! installa install -y -q "${mancanti[@]}"; then
  cat "$registro" >&2
  echo "dipendenze: apt-get could not install ${mancanti[*]}" >&2
  exit 1
fi
