#!/usr/bin/env bash
# Installs what is missing, builds, installs the program into
# ~/Korvane/program and starts it with ~/Korvane as its working folder.
set -u
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$ROOT/scripts/setup.sh"
korvane_install_missing
korvane_build "$ROOT"

WORK="$HOME/Korvane"
PROGRAM="$WORK/program"
mkdir -p "$WORK/Temp" "$WORK/Study Groups" "$WORK/Field Data Files" "$PROGRAM" || exit 1
# The program's settings file lives beside the program, so the program runs
# from a folder of its own that a new build folder does not take away.
cmake --install "$ROOT/build" --prefix "$PROGRAM" >/dev/null || {
  echo "Korvane could not be installed into $PROGRAM." >&2
  exit 1
}
# Earlier versions ran the program from the build folder and kept their
# settings there: they are moved across once.
OLD_SETTINGS="$ROOT/build/app/Korvane.bin"
if [ -f "$OLD_SETTINGS" ] && [ ! -e "$PROGRAM/Korvane.bin" ]; then
  if mv "$OLD_SETTINGS" "$PROGRAM/Korvane.bin"; then
    echo "Moved the settings of the earlier version to $PROGRAM/Korvane.bin."
  else
    echo "The settings of the earlier version could not be moved from $OLD_SETTINGS;" >&2
    echo "Korvane starts with its first-run settings." >&2
  fi
fi

cd "$WORK" || exit 1
exec "$PROGRAM/korvane" "$@"
