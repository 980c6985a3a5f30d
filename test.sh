#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
#   ./test.sh             the normal build in ./build
#   ./test.sh --sanitize  program and tests built with AddressSanitizer and
#                         UndefinedBehaviorSanitizer in ./build-sanitize; any
#                         finding fails the run
set -u
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$ROOT/scripts/setup.sh"

SANITIZE=0
for arg in "$@"; do
  case "$arg" in
    --sanitize) SANITIZE=1 ;;
    *) echo "Usage: $0 [--sanitize]" >&2; exit 2 ;;
  esac
done

korvane_install_missing
JOBS="$(korvane_jobs)"
export QT_QPA_PLATFORM=offscreen

# The tests' temporary folders all go into one folder of this run, which
# goes when the run ends: also when it is interrupted (Ctrl-C), hung up or
# terminated, and when a test was killed before it could remove its own.
RUN_TMP="$(mktemp -d "${TMPDIR:-/tmp}/korvane-tests.XXXXXX")" || exit 1
trap 'rm -rf "$RUN_TMP"' EXIT
trap 'exit 130' INT
trap 'exit 129' HUP
trap 'exit 143' TERM
export TMPDIR="$RUN_TMP"

if [ "$SANITIZE" -eq 0 ]; then
  korvane_build "$ROOT"
  cd "$ROOT/build" || exit 1
  ctest -j "$JOBS" --output-on-failure --timeout 300
  exit
fi

# GCC leaves float-to-integer conversions out of -fsanitize=undefined.
SAN_FLAGS="-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$ROOT" -B "$ROOT/build-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVANE_BUILD_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS=$SAN_FLAGS" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" || exit 1
cmake --build "$ROOT/build-sanitize" -j "$JOBS" || exit 1

# Leaks inside Qt's and the system libraries' own start-up are suppressed by
# tests/sanitize/lsan.supp; every other leak and every finding fails its test.
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$ROOT/tests/sanitize/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$ROOT/build-sanitize" || exit 1
ctest -j "$JOBS" --output-on-failure --timeout 900
exit
