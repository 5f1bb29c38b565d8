#!/usr/bin/env bash
# The README's two commands in a clean room, as Debian builds its packages: a
# minimal Debian 12 root made with debootstrap from the host's own archive,
# holding only what a new development machine holds, with this commit cloned
# into it. There the run command must edit a word with the Left arrow on a
# terminal, the tests must skip naming what is still missing, and the test
# command must install it and run every test. All mounts live in a private
# namespace that dies with its processes, so none outlives the run. The root
# and one log a phase stay in build-pulita/ until the next run.
# Usage: stanzapulita.sh
set -euo pipefail
shopt -s inherit_errexit

# What a new machine holds, installed without recommends so that none hides
# a missing step; and what must not be there, not even as a dependency.
base=(g++ make cmake libgtest-dev libgmock-dev libbenchmark-dev valgrind gdb
  clang-format clang-tidy clangd cppcheck bear heaptrack python3 git tmux
  libncurses-dev libedit2)
esclusi='ncurses-term|wine.*|libwine.*|.*mingw.*|lintian|groff.*|dpkg-dev|man-db'
suite=bookworm

io=$(realpath "$0")
cd "$(dirname "$io")/.."
sorgente=$PWD
cartella=$sorgente/build-pulita
radice=$cartella/radice
dentro=/root/cifrario

# Runs a command in the root, in a mount namespace of its own turned into the
# root with pivot_root: unlike a chroot, this lets the tests make user
# namespaces of their own there. The environment is a login's, no more.
entra=(unshare --mount --propagation private sh -c '
  PATH=/usr/sbin:/usr/bin:/sbin:/bin
  cd "$1" && shift && pivot_root . . && umount -l . && cd "$1" && shift &&
  exec env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"'
  entra "$radice" "$dentro")

# Runs one phase with its output in its log; says how long it took, or shows
# the end of the log. Its subshell must not stand in a condition, where bash
# would ignore set -e all through it.
fase() {
  local nome=$1 inizio=$SECONDS stato
  shift
  registro=$cartella/$nome.log
  set +e
  (set -e; "$@") >"$registro" 2>&1 </dev/null
  stato=$?
  set -e
  if [ "$stato" -eq 0 ]; then
    echo "stanzapulita: $nome: ok, $((SECONDS - inizio)) s"
  else
    echo "stanzapulita: $nome: FAILED after $((SECONDS - inizio)) s; the end of $registro:"
    tail -n 30 "$registro" | sed 's/^/  | /'
    exit 1
  fi
}

# The URIs and components of the host's Debian entries for the suite and its
# -updates and -security, as its apt sees them; other repositories are left
# out. Prints lines "URI SUITE COMPONENT...".
archivio() {
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT) $(ORIGIN)' \
    'Identifier: Packages' |
    awk -v s="$suite" '$4 == "Debian" && ($2 == s || $2 == s "-updates" || $2 == s "-security") {
        if (!(($1, $2) in visti)) { visti[$1, $2] = 1; ordine[++n] = $1 " " $2 }
        if (index(" " comp[$1, $2] " ", " " $3 " ") == 0) comp[$1, $2] = comp[$1, $2] " " $3
      }
      END { for (i = 1; i <= n; i++) { split(ordine[i], k, " "); print ordine[i] comp[k[1], k[2]] } }'
}

# ---- Inside the private namespace, as its first process: when it ends, for
# whatever reason, every process and mount made here goes with it.
if [ "${1:-}" = --dentro ]; then
  sorgenti=$2
  primo=$(awk -v s="$suite" '$2 == s' <<<"$sorgenti")
  specchio=${primo%% *}
  componenti=$(cut -d' ' -f3- <<<"$primo" | tr ' ' ',')
  echo "stanzapulita: a $suite root from $specchio, logs in $cartella/"

  fase debootstrap debootstrap --variant=minbase --components="$componenti" \
    "$suite" "$radice" "$specchio"

  monta() {
    mount --bind "$radice" "$radice"
    mount -t proc proc "$radice/proc"
    # The host's /dev with its /dev/pts: the tests and the run command need
    # pseudo-terminals.
    mount --rbind /dev "$radice/dev"
    cp -L /etc/resolv.conf "$radice/etc/resolv.conf"
    awk '{ printf "deb %s %s", $1, $2; for (i = 3; i <= NF; i++) printf " %s", $i; print "" }' \
      <<<"$sorgenti" >"$radice/etc/apt/sources.list"
    cat "$radice/etc/apt/sources.list"
  }
  fase montaggi monta

  copia() {
    git clone -q --no-checkout "$sorgente" "$radice$dentro"
    git -C "$radice$dentro" checkout -q --detach "$(git -C "$sorgente" rev-parse HEAD)"
    git -C "$radice$dentro" log -1 --format='%H %s'
  }
  fase copia copia

  pacchetti() {
    "${entra[@]}" DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${entra[@]}" DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
      --no-install-recommends "${base[@]}"
    local installati
    installati=$("${entra[@]}" dpkg-query -W -f '${db:Status-Status} ${Package}\n' |
      awk '$1 == "installed" { print $2 }')
    echo "$(wc -l <<<"$installati") packages installed"
    if grep -Ex "$esclusi" <<<"$installati"; then
      echo "these came in, and a new machine has none of them"
      return 1
    fi
  }
  fase pacchetti pacchetti

  # The README's commands, read out of the clone's README.
  leggi() { (cd "$radice$dentro" && .ci/comando.sh "$1"); }
  programma=$(leggi programma)
  prove=$(leggi prove)

  terminale() {
    echo "on a terminal: $programma"
    python3 "$(dirname "$io")/sulterminale.py" "$cartella/terminale.txt" \
      "${entra[@]}" TERM=xterm bash -c "$programma"
  }
  fase programma terminale

  # The block ctest ends with: one line per reason a test skipped.
  saltati() { sed -n '/^Skipped, and why (/,/^[^ ]/p' "$registro" | grep '^  ' || true; }

  # Before the test packages are there, the tests that need them skip and
  # say what is missing.
  senzapacchetti() {
    echo "without the test packages: cmake --workflow --preset prove"
    "${entra[@]}" cmake --workflow --preset prove
    local motivi mancanti=()
    motivi=$(saltati)
    local installazione adm3a
    installazione=$(grep '^  installazione' <<<"$motivi" || true)
    for manca in 'groff (Debian: groff-base)' 'man (Debian: man-db)' '(Debian: dpkg-dev)' \
      'lintian (Debian: lintian)'; do
      [[ "$installazione" == *"$manca"* ]] || mancanti+=("installazione skipped for $manca")
    done
    adm3a=$(grep 'adm3a' <<<"$motivi" || true)
    [[ "$adm3a" == *"the terminal database has no adm3a (Debian: ncurses-term)"* ]] ||
      mancanti+=("the adm3a clear row skipped for ncurses-term")
    if ((${#mancanti[@]})); then
      printf 'no reason given: %s\n' "${mancanti[@]}"
      return 1
    fi
    printf 'skipped, as they should:\n%s\n' "$motivi"
  }
  fase senzapacchetti senzapacchetti

  # The test command as the README gives it: every test runs.
  tutte() {
    echo "the test command: $prove"
    "${entra[@]}" bash -c "$prove"
    if grep -E '^(The following tests did not run:|Skipped, and why)' "$registro" >/dev/null; then
      printf 'skipped on a machine with all it needs:\n%s\n' "$(saltati)"
      return 1
    fi
  }
  fase prove tutte
  echo "stanzapulita: the README's commands work in a clean $suite root, $SECONDS s in all"
  exit 0
fi

# ---- On the host: a fresh root each run, then the namespace.
if awk -v d="$cartella" '$2 == d || index($2, d "/") == 1 { t = 1 } END { exit !t }' /proc/mounts; then
  echo "stanzapulita: something is mounted below $cartella; unmount it first" >&2
  exit 1
fi
debiana() { awk -v s="$suite" '$2 == s { t = 1 } END { exit !t }' <<<"$sorgenti"; }
sorgenti=$(archivio)
if ! debiana; then
  # Before its first update apt cannot tell which entries are Debian's.
  apt-get update -qq >/dev/null || true
  sorgenti=$(archivio)
fi
if ! debiana; then
  echo "stanzapulita: the host's apt has no Debian $suite entry to take the mirror from" >&2
  exit 1
fi
rm -rf --one-file-system "$cartella"
mkdir -p "$cartella"

figlio=
finisci() {
  # Only while it is still our running child, never a reused id. Its own
  # child leads the namespace: killing it ends everything in there.
  if [ -n "$figlio" ] && jobs -rp | grep -qx "$figlio"; then
    kill -KILL "$figlio" 2>/dev/null || true
    wait "$figlio" 2>/dev/null || true
  fi
}
trap finisci EXIT
trap 'echo "stanzapulita: interrupted" >&2; exit 130' INT
trap 'echo "stanzapulita: terminated" >&2; exit 143' TERM
# In a process group of its own (set -m), so that it does not inherit
# SIGINT ignored as a background job would; the host's Ctrl-C ends it here.
set -m
unshare --mount --propagation private --pid --fork --kill-child \
  bash "$io" --dentro "$sorgenti" </dev/null &
figlio=$!
set +m
stato=0
wait "$figlio" || stato=$?
figlio=
exit "$stato"
