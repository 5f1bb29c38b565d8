#!/usr/bin/env bash
# Builds the packages twice from one commit, with the README's packaging
# commands, as a distributor checking them would, and compares them file by
# file and member by member (confronta_pacchetti.py): two clones in folders
# of different path lengths; the second a month and a half on (libfaketime),
# under umask 077 where the first has 022, in another time zone and locale,
# and as nobody where this runs as root. Every time in the packages must be
# the commit's. COMMIT is HEAD unless given: what is not committed is not
# built. Usage: riproducibile.sh SOURCE WORK [COMMIT]
set -u
sorgente=$1
lavoro=$2
voluto=${3:-HEAD}
qui=$(cd "$(dirname "$0")" && pwd)

fallisci() { echo "riproducibile: $*" >&2; exit 1; }
salta() { exec sh "$qui/salta.sh" "riproducibile: $*"; }

command -v git >/dev/null || salta "git is not installed: no history to build from"
commit=$(git -C "$sorgente" rev-parse --verify -q "$voluto^{commit}" 2>/dev/null) ||
  salta "$sorgente has no git history to build $voluto from"
mancanti=
for coppia in x86_64-w64-mingw32-g++:mingw-w64 g++:g++ make:make dpkg-shlibdeps:dpkg-dev \
  faketime:faketime python3:python3; do
  command -v "${coppia%%:*}" >/dev/null || mancanti="$mancanti ${coppia%%:*} (Debian: ${coppia#*:})"
done
[ -z "$mancanti" ] || salta "missing:$mancanti"
epoca=$(git -C "$sorgente" log -1 --format=%ct "$commit") || fallisci "no time for $commit"

rm -rf "$lavoro" && mkdir -p "$lavoro" || exit 1
# The second build as nobody, where this is root: in a folder it can reach.
# Root in a user namespace may have no nobody to become.
come=()
radice=$lavoro/una
if [ "$(id -u)" -eq 0 ]; then
  come=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
  if ! "${come[@]}" true 2>/dev/null; then
    echo "riproducibile: root cannot become nobody here; the second build runs as root too"
    come=()
  elif ! "${come[@]}" test -x "$lavoro"; then
    # Kept where the builds differ, as the work folder is, to be looked at.
    radice=$(mktemp -d) && chmod 755 "$radice" || exit 1
  fi
fi
primo=$lavoro/a
secondo=$radice/cartella/dal/nome/molto/piu/lungo/cifrario
casa=$radice/casa
for clone in "$primo" "$secondo"; do
  git clone -q --no-checkout "$sorgente" "$clone" && git -C "$clone" checkout -q --detach "$commit" ||
    fallisci "could not clone $commit into $clone"
done

# Italian in UTF-8 for the second build, made for it where the system lacks it.
lingua=it_IT.UTF-8 locali=
if LANG=$lingua locale 2>&1 | grep -q 'Cannot set'; then
  if mkdir -p "$radice/locali" && localedef -i it_IT -f UTF-8 "$radice/locali/$lingua" >/dev/null 2>&1; then
    locali=$radice/locali
  else
    echo "riproducibile: no $lingua can be made (Debian: locales); the second build has LANG=C"
    lingua=C
  fi
fi
mkdir -p "$casa"
if ((${#come[@]})); then
  chown -R nobody: "$radice" || exit 1
fi

# The README's commands: the .deb, then the ZIP.
comandi='cmake --workflow --preset pacchetto &&
cmake --preset windows && cmake --build --preset windows &&
(cd build-windows && cpack -G ZIP)'
# Usage: costruisci NAME FOLDER UMASK [ENVIRONMENT AND COMMAND TO RUN IT IN]
costruisci() {
  local nome=$1 cartella=$2 umask=$3
  shift 3
  local inizio=$SECONDS
  if ! env -u SOURCE_DATE_EPOCH -u LC_ALL -u LANGUAGE -u MAKEFLAGS -u MFLAGS -u MAKELEVEL \
    "$@" bash -c 'umask "$1" && cd "$2" && eval "$3"' costruisci "$umask" "$cartella" "$comandi" \
    >"$lavoro/$nome.log" 2>&1 </dev/null; then
    tail -n 30 "$lavoro/$nome.log" >&2
    fallisci "the $nome build failed; its log is $lavoro/$nome.log"
  fi
  echo "riproducibile: the $nome build, in $cartella: $((SECONDS - inizio)) s"
}

costruisci first "$primo" 022 TZ=UTC LANG=C.UTF-8
costruisci second "$secondo" 077 "${come[@]}" env HOME="$casa" TZ=America/Los_Angeles \
  LANG=$lingua ${locali:+LOCPATH=$locali} FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f +45d

echo "riproducibile: commit $commit, time $epoca; the second build as $("${come[@]}" id -un),"\
  "LANG=$lingua, 45 days on"
python3 "$qui/confronta_pacchetti.py" "$primo" "$secondo" "$epoca" ||
  fallisci "the two builds differ (their trees: $primo and $secondo)"
rm -rf "$primo" "$radice"
echo "riproducibile: the two builds' packages are identical"
