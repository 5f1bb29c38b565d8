#!/usr/bin/env bash
# Installs the build into a temporary prefix and packages it as a .deb, then
# checks that what was installed works. Usage: installazione.sh BUILD WORK
set -u
compilato=$1
lavoro=$2

fallisci() { echo "installazione: $*" >&2; exit 1; }

for strumento in groff man dpkg-deb dpkg-shlibdeps cpack; do
  command -v "$strumento" >/dev/null || { echo "installazione: no $strumento, skipped"; exit 77; }
done
rm -rf "$lavoro" && mkdir -p "$lavoro" || exit 1

prefisso=$lavoro/prefisso
cmake --install "$compilato" --prefix "$prefisso" >/dev/null || fallisci "cmake --install failed"
programma=$prefisso/bin/cifrario
pagina=$prefisso/share/man/man1/cifrario.1
[ -x "$programma" ] || fallisci "no $programma"
[ -f "$pagina" ] || fallisci "no $pagina"

uscita=$(printf 'c\nCiao Mondo\ne\n' | "$programma")
[ $? -eq 0 ] || fallisci "the installed program did not exit with 0"
for atteso in "La parola inserita e' : Ciao Mondo" "Programma terminato"; do
  [[ "$uscita" == *"$atteso"* ]] || fallisci "the installed program did not write: $atteso"
done

avvisi=$(groff -man -ww -z "$pagina" 2>&1)
[ -z "$avvisi" ] || fallisci "the manual page has warnings: $avvisi"
for sezione in NOME SINOSSI DESCRIZIONE "STATO DI USCITA"; do
  man -l -P cat "$pagina" 2>/dev/null | grep -q "^$sezione" || fallisci "the manual page lacks $sezione"
done

cpack -G DEB -B "$lavoro/pacchetto" --config "$compilato/CPackConfig.cmake" >/dev/null ||
  fallisci "cpack failed"
deb=$(ls "$lavoro"/pacchetto/*.deb) || fallisci "no .deb"
file=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sort | tr '\n' ' ')
[ "$file" = "./usr/bin/cifrario ./usr/share/man/man1/cifrario.1 " ] ||
  fallisci "the package holds: $file"
[ "$(dpkg-deb -f "$deb" Package)" = cifrario ] || fallisci "wrong package name"
dipende=$(dpkg-deb -f "$deb" Depends)
[[ "$dipende" == *libc6* && "$dipende" == *libstdc++6* ]] || fallisci "Depends is '$dipende'"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fallisci "no Maintainer"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 1 ] || fallisci "no long description"
echo "installazione: installed program, manual page and package are as expected"
