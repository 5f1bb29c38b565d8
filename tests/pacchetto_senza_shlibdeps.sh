#!/usr/bin/env bash
# Without dpkg-shlibdeps, `cpack -G DEB` must stop and say what to install,
# not make a package with no Depends:. It is hidden from cpack by ignoring
# every folder that holds it; what else cpack runs from there is given back
# in a folder of its own. Usage: pacchetto_senza_shlibdeps.sh BUILD WORK
set -u
compilato=$1
lavoro=$2

fallisci() { echo "pacchetto_senza_shlibdeps: $*" >&2; exit 1; }

rm -rf "$lavoro" && mkdir -p "$lavoro/programmi" || exit 1
for programma in file dpkg; do
  percorso=$(command -v "$programma") && ln -s "$percorso" "$lavoro/programmi/"
done
ignorati=
IFS=: read -ra cartelle <<<"$PATH"
for cartella in "${cartelle[@]}" /usr/local/bin /usr/bin /bin; do
  [ -x "$cartella/dpkg-shlibdeps" ] && ignorati="$ignorati;$cartella"
done
uscita=$(PATH="$lavoro/programmi:$PATH" cpack -G DEB -B "$lavoro" \
  --config "$compilato/CPackConfig.cmake" -D "CMAKE_IGNORE_PATH=${ignorati#;}" 2>&1) &&
  fallisci "cpack succeeded: $uscita"
[[ "$uscita" == *"needs dpkg-shlibdeps"*"apt-get install dpkg-dev"* ]] ||
  fallisci "cpack failed without saying why: $uscita"
# Without file, cpack's own packager stops too, had the check let it run.
[[ "$uscita" != *"file utility is not available"* ]] ||
  fallisci "cpack went on past the check: $uscita"
! ls "$lavoro"/*.deb >/dev/null 2>&1 || fallisci "a package was made: $(ls "$lavoro")"
echo "pacchetto_senza_shlibdeps: cpack stopped and named dpkg-dev"
