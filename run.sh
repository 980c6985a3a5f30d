#!/usr/bin/env bash
# Installs what is missing, builds, and starts Korvane in ~/Korvane.
set -u
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$ROOT/scripts/setup.sh"
korvane_install_missing
korvane_build "$ROOT"

WORK="$HOME/Korvane"
mkdir -p "$WORK/Temp" "$WORK/Study Groups" "$WORK/Field Data Files"
cd "$WORK" || exit 1
exec "$ROOT/build/app/korvane" "$@"
