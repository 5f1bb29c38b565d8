#!/usr/bin/env bash
# Gets a wine prefix ready inside the build folder, then runs the given
# command in it. Usage: ambiente_wine.sh WORK_FOLDER COMMAND [ARGUMENT...]
set -u
mkdir -p "$1" && lavoro=$(cd "$1" && pwd) || exit 1
shift

fallisci() { echo "ambiente_wine: $*" >&2; exit 1; }

command -v wine >/dev/null ||
  exec sh "$(dirname "$0")/salta.sh" "wine is not installed (Debian: wine wine64)"
# Everything wine writes stays in the build folder.
mkdir -p "$lavoro/casa"
export WINEPREFIX="$lavoro/prefisso" HOME="$lavoro/casa" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"

# The first start builds the prefix and takes a while on a busy machine.
if ! timeout 600 wineboot -i >"$lavoro/wineboot.log" 2>&1; then
  cat "$lavoro/wineboot.log" >&2
  fallisci "wine cannot run here: wineboot failed"
fi

cd "$lavoro" && exec "$@"
