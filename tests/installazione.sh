#!/usr/bin/env bash
# Installs the build into a temporary prefix and packages it as a .deb, then
# checks that what was installed works and that lintian finds nothing to
# warn about. Usage: installazione.sh BUILD WORK
set -u
compilato=$1
lavoro=$2

fallisci() { echo "installazione: $*" >&2; exit 1; }

mancanti=
for coppia in groff:groff-base man:man-db dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev lintian:lintian; do
  command -v "${coppia%%:*}" >/dev/null || mancanti="$mancanti ${coppia%%:*} (Debian: ${coppia#*:})"
done
[ -z "$mancanti" ] || exec sh "$(dirname "$0")/salta.sh" "installazione: missing:$mancanti"
rm -rf "$lavoro" && mkdir -p "$lavoro" || exit 1

prefisso=$lavoro/prefisso
cmake --install "$compilato" --prefix "$prefisso" --strip >/dev/null || fallisci "cmake --install failed"
programma=$prefisso/bin/cifrario
pagina=$prefisso/share/man/man1/cifrario.1.gz
[ -x "$programma" ] || fallisci "no $programma"
[ -f "$pagina" ] || fallisci "no $pagina"
# As the README installs it: stripped, and nothing of Debian's own.
readelf -S "$programma" | grep -q '\.symtab' && fallisci "the installed program is not stripped"
installati=$(cd "$prefisso" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
[ "$installati" = "./bin/cifrario ./share/doc/cifrario/LEGGIMI.gz ./share/doc/cifrario/changelog.gz ./share/doc/cifrario/copyright ./share/man/man1/cifrario.1.gz " ] ||
  fallisci "the prefix holds: $installati"

uscita=$(printf 'c\nCiao Mondo\ne\n' | "$programma")
[ $? -eq 0 ] || fallisci "the installed program did not exit with 0"
for atteso in "La parola inserita e' : Ciao Mondo" "Programma terminato"; do
  [[ "$uscita" == *"$atteso"* ]] || fallisci "the installed program did not write: $atteso"
done

gzip -dc "$pagina" | gzip -9n | cmp -s - "$pagina" ||
  fallisci "the manual page is not compressed with gzip -9n"
avvisi=$(gzip -dc "$pagina" | groff -man -ww -z 2>&1)
[ -z "$avvisi" ] || fallisci "the manual page has warnings: $avvisi"
for sezione in NOME SINOSSI DESCRIZIONE "STATO DI USCITA"; do
  man -l -P cat "$pagina" 2>/dev/null | grep -q "^$sezione" || fallisci "the manual page lacks $sezione"
done

# The page must tell the shift the program uses: "a" encrypts to the letter
# that many places on.
criptata=$(printf 'c\na\ne\n' | "$programma" | sed -n 's/^ Criptata diventa : //p')
[[ "$criptata" == [b-z] ]] || fallisci "the program encrypted 'a' as '$criptata'"
spostamento=$(($(printf '%d' "'$criptata") - $(printf '%d' "'a")))
posti=posti
[ "$spostamento" -ne 1 ] || posti=posto
testo=$(man -l -P cat "$pagina" 2>/dev/null | tr -s ' \n' '  ')
[[ "$testo" == *"si trova $spostamento $posti pi"* ]] ||
  fallisci "the manual page does not give the shift $spostamento"

# Under a umask that lets the group write, and under one that lets nobody
# else read, neither of which the package may show.
for maschera in 077 002; do
  rm -rf "$lavoro/pacchetto"
  (umask $maschera && cpack -G DEB -B "$lavoro/pacchetto" --config "$compilato/CPackConfig.cmake" >/dev/null) ||
    fallisci "cpack failed"
  deb=$(ls "$lavoro"/pacchetto/*.deb) || fallisci "no .deb"
  (cd "$lavoro/pacchetto" && sha256sum --quiet -c "$(basename "$deb").sha256") ||
    fallisci "no checksum beside the package that sha256sum -c accepts"
  modi=$(ar tv "$deb" | awk '{print $1}' | sort -u | tr '\n' ' ')
  [ "$modi" = "rw-r--r-- " ] || fallisci "under umask $maschera the package's ar members have the modes $modi"
  cartelle=$(dpkg-deb -c "$deb" | awk '/^d/ {print $1}' | sort -u | tr '\n' ' ')
  [ "$cartelle" = "drwxr-xr-x " ] || fallisci "under umask $maschera the package's folders have the modes $cartelle"
done
file=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | LC_ALL=C sort | tr '\n' ' ')
[ "$file" = "./usr/bin/cifrario ./usr/share/doc/cifrario/LEGGIMI.gz ./usr/share/doc/cifrario/changelog.gz ./usr/share/doc/cifrario/copyright ./usr/share/lintian/overrides/cifrario ./usr/share/man/man1/cifrario.1.gz " ] ||
  fallisci "the package holds: $file"

# The Italian guide: UTF-8 with LF line ends and no byte order mark, its
# example worked out with the program's own shift.
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/cifrario/LEGGIMI.gz >"$lavoro/LEGGIMI.gz" ||
  fallisci "no LEGGIMI.gz to read in the package"
gzip -dc "$lavoro/LEGGIMI.gz" | gzip -9n | cmp -s - "$lavoro/LEGGIMI.gz" ||
  fallisci "LEGGIMI is not compressed with gzip -9n"
leggimi=$(gzip -dc "$lavoro/LEGGIMI.gz")
iconv -f UTF-8 -t UTF-8 <<<"$leggimi" >/dev/null 2>&1 || fallisci "LEGGIMI is not UTF-8"
[[ "$leggimi" != *$'\r'* ]] || fallisci "LEGGIMI has a CR"
[[ "$leggimi" != $'\xef\xbb\xbf'* ]] || fallisci "LEGGIMI starts with a byte order mark"
[[ "$leggimi" == *"à"*"è"* ]] || fallisci "LEGGIMI has no accented letters"
esempio=$(printf 'c\nciao mondo\ne\n' | "$programma" | sed -n 's/^ Criptata diventa : //p')
[[ "$leggimi" == *"si sposta di $spostamento $posti"* && "$leggimi" == *"Criptata diventa : $esempio"* ]] ||
  fallisci "LEGGIMI does not give the shift $spostamento and ciao mondo as '$esempio'"
[ "$(dpkg-deb -f "$deb" Package)" = cifrario ] || fallisci "wrong package name"
dipende=$(dpkg-deb -f "$deb" Depends)
[[ "$dipende" == *libc6* && "$dipende" == *libstdc++6* ]] || fallisci "Depends is '$dipende'"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fallisci "no Maintainer"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 1 ] || fallisci "no long description"

# Errors and warnings, and the hardening that only shows among the notes;
# an overridden note is not shown.
rapporto=$(lintian -I "$deb" 2>&1)
grep -E '^(E|W):|^[IN]: [^ ]+ hardening-no-' <<<"$rapporto" &&
  fallisci "lintian: $rapporto"
echo "installazione: installed program, manual page and package are as expected, lintian clean"
