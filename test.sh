#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
set -u
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$ROOT/scripts/setup.sh"
korvane_install_missing
korvane_build "$ROOT"

export QT_QPA_PLATFORM=offscreen
cd "$ROOT/build" || exit 1
ctest -j "${KORVANE_JOBS:-$(nproc 2>/dev/null || echo 2)}" --output-on-failure --timeout 300
