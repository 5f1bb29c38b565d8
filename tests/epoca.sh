#!/usr/bin/env bash
# The build's one date, SOURCE_DATE_EPOCH, as each kind of tree gets it, seen
# in what configuring writes: the changelog's date and the time cpack is to
# give the packages. Given in the environment it wins over git; a clone has
# its last commit's; a tree that git archive made, without .git, its commit's;
# a copy with neither the configure step's clock, with a warning; a value
# that is no number stops configuring. Usage: epoca.sh SOURCE WORK
set -u
sorgente=$1
lavoro=$2

fallisci() { echo "epoca: $*" >&2; exit 1; }

command -v git >/dev/null && git -C "$sorgente" rev-parse -q --verify HEAD >/dev/null 2>&1 ||
  exec sh "$(dirname "$0")/salta.sh" "epoca: $sorgente has no git history (or git is missing)"
rm -rf "$lavoro" && mkdir -p "$lavoro" || exit 1

# A copy of the tree as it stands, without .git; and, from a repository of
# its own holding the files git archive fills in, what git archive writes
# into them, for a commit at a known time.
copia=$lavoro/copia
mkdir -p "$copia" "$lavoro/archivio"
(cd "$sorgente" && git ls-files -z | xargs -0 tar -cf - --) | tar -xf - -C "$copia" ||
  fallisci "could not copy the tree"
archiviato=1000000000
(
  cd "$lavoro/archivio" && git -c init.defaultBranch=prova init -q &&
    tar -cf - -C "$sorgente" .gitattributes cmake/epoca | tar -xf - && git add -A &&
    GIT_COMMITTER_DATE="@$archiviato +0000" git -c user.name=prova -c user.email=prova@example.org \
      commit -q -m archivio
) || fallisci "could not make the archive's repository"
mkdir -p "$lavoro/archiviato"
cp -R "$copia/." "$lavoro/archiviato/"
git -C "$lavoro/archivio" archive HEAD | tar -xf - -C "$lavoro/archiviato" ||
  fallisci "git archive failed"

commit=$(git -C "$sorgente" log -1 --format=%ct)
anno=31536000 # 1971-01-01
# Each row: a name, the tree, SOURCE_DATE_EPOCH (- for none), the time
# expected ("ora" for the clock's, - for none), and a pattern for its output
# ("" for no warning at all).
righe=(
  ambiente "$sorgente" "$anno" "$anno" ""
  git "$sorgente" - "$commit" ""
  archivio "$lavoro/archiviato" - "$archiviato" ""
  copia "$copia" - ora "CMake Warning*No SOURCE_DATE_EPOCH, no git history and no date from git archive"
  sbagliata "$sorgente" ieri - "CMake Error*SOURCE_DATE_EPOCH is 'ieri': it must be a count of seconds"
)
for ((i = 0; i < ${#righe[@]}; i += 5)); do
  nome=${righe[i]} albero=${righe[i + 1]} data=${righe[i + 2]} attesa=${righe[i + 3]}
  messaggio=${righe[i + 4]}
  ambiente=(env -u SOURCE_DATE_EPOCH)
  [ "$data" = - ] || ambiente+=("SOURCE_DATE_EPOCH=$data")
  prima=$(date +%s)
  uscita=$("${ambiente[@]}" cmake -S "$albero" -B "$lavoro/$nome" -DBUILD_TESTING=OFF 2>&1)
  stato=$?
  dopo=$(date +%s)
  if [ -n "$messaggio" ]; then
    [[ "$uscita" == *$messaggio* ]] || fallisci "$nome: the output does not say '$messaggio': $uscita"
  elif [[ "$uscita" == *Warning* ]]; then
    fallisci "$nome: a warning: $uscita"
  fi
  if [ "$attesa" = - ]; then
    [ "$stato" -ne 0 ] || fallisci "$nome: configuring did not stop"
    continue
  fi
  [ "$stato" -eq 0 ] || fallisci "$nome: configuring failed: $uscita"
  epoca=$(sed -n 's/^set(CPACK_CIFRARIO_EPOCA "\(.*\)")$/\1/p' "$lavoro/$nome/CPackConfig.cmake")
  if [ "$attesa" = ora ]; then
    [ -n "$epoca" ] && [ "$epoca" -ge "$prima" ] && [ "$epoca" -le "$dopo" ] ||
      fallisci "$nome: the time is '$epoca', not the clock's"
  else
    [ "$epoca" = "$attesa" ] || fallisci "$nome: the time is '$epoca', not $attesa"
  fi
  data_changelog=$(LC_ALL=C date -u -d "@$epoca" '+%a, %d %b %Y %H:%M:%S +0000')
  grep -q -- "-- .*  $data_changelog\$" "$lavoro/$nome/changelog" ||
    fallisci "$nome: the changelog is not dated $data_changelog: $(cat "$lavoro/$nome/changelog")"
done
rm -rf "$lavoro"
echo "epoca: the environment's, the commit's, git archive's, the clock's with a warning, a wrong one refused"
