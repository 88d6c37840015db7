#!/usr/bin/env bash
# Builds the program, its delivered database and its pictures (not the tests)
# and starts it in its data directory (default: data/ beside this
# checkout, or $KORVANE_DATA). A fresh data directory gets the delivered database.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh" korvane korvane_database korvane_pictures
data="${KORVANE_DATA:-$root/data}"
mkdir -p "$data/dat"
if [ ! -e "$data/dat/korvane.wdf" ]; then
  cp "$root/build/korvane.wdf" "$data/dat/korvane.wdf"
  rm -f "$data/korvane.chc"
fi
# The help file always comes with the program that runs.
cp "$root/main/help_kv.html" "$data/help_kv.html"
cd "$data"
exec "$root/build/korvane" "$@"
