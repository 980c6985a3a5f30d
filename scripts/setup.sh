# Shared by run.sh and test.sh: install what is missing, then build.
# Needs only bash and root (or sudo) on Debian 12.

KORVANE_PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-serialport-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-liberation
  mdbtools-dev libglib2.0-dev libfreexl-dev libgsf-1-dev poppler-utils
  locales
)

# What a user who cannot install packages asks of someone who can: the
# command on a line of its own, to copy whole.
korvane_ask_someone() {
  echo "Ask someone who may to run this line (as root, or with sudo before it), then run this" >&2
  echo "script again:" >&2
  echo "  apt-get install $*" >&2
}

# Whether sudo says this user may not use it at all. It tells so without
# asking for a password, terminal or not (its own words, so in the C
# locale).
korvane_may_not_sudo() {
  LC_ALL=C sudo -n -v 2>&1 | grep -q "may not run sudo"
}

# Whether sudo refuses this user the command given, asked without a
# password once sudo has accepted the user's (sudo -l names an allowed
# command and fails for one the user's rules do not cover). Where sudo would
# need a password even to answer, it is not taken as refused: running the
# command asks.
korvane_sudo_refuses() {
  local said
  said="$(LC_ALL=C sudo -n -l "$@" 2>&1)" && return 1
  case "$said" in
    *"password is required"*) return 1 ;;
  esac
  return 0
}

korvane_install_missing() {
  local missing=() p
  for p in "${KORVANE_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  # Whether they can be installed is settled before anything says they are.
  local sudo=""
  local install=(env DEBIAN_FRONTEND=noninteractive apt-get install -y -o DPkg::Lock::Timeout=600
                 "${missing[@]}")
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "These Debian packages are missing and this script is neither root nor able to use sudo:" >&2
      echo "  ${missing[*]}" >&2
      korvane_ask_someone "${missing[@]}"
      exit 1
    fi
    # sudo asks for the password on the terminal the script runs in; without
    # one (started from a desktop launcher, cron, or ssh without -t) it
    # cannot ask, which is not the same as not being allowed. A user who may
    # not use sudo at all is told so first, with or without a terminal: sudo
    # would ask such a user for nothing.
    local asked=0
    if sudo -n true 2>/dev/null || sudo -n -v 2>/dev/null; then
      :
    elif korvane_may_not_sudo; then
      echo "These Debian packages are missing, and you may not use sudo here to install them:" >&2
      echo "  ${missing[*]}" >&2
      korvane_ask_someone "${missing[@]}"
      exit 1
    elif ! { : </dev/tty; } 2>/dev/null; then
      echo "These Debian packages are missing: ${missing[*]}" >&2
      echo "sudo needs your password to install them, but this script has no terminal to ask for it on" >&2
      echo "(it was started from a desktop launcher, by cron, or over ssh without -t)." >&2
      echo "Run it again from a terminal, or install the packages first in one:" >&2
      echo "  sudo apt-get install ${missing[*]}" >&2
      exit 1
    else
      asked=1
      echo "These Debian packages are missing: ${missing[*]}"
      echo "sudo now asks for your password to install them."
      # sudo's own messages are shown as they come, and kept to say what
      # happened (in the C locale, so its words are known).
      local said rc
      said="$(LC_ALL=C sudo -v 2>&1 >/dev/tty | tee /dev/stderr; exit "${PIPESTATUS[0]}")"
      rc=$?
      if [ "$rc" -ne 0 ]; then
        case "$said" in
          *"incorrect password attempt"*)
            echo "sudo did not accept the password typed, so nothing was installed. Run this script" >&2
            echo "again and type your own login password when sudo asks for it." >&2
            echo "Or, to have the packages installed for you:" >&2 ;;
          *"may not run sudo"* | *"not in the sudoers file"* | *"not allowed"*)
            echo "You may not use sudo here, so the missing packages cannot be installed:" >&2
            echo "  ${missing[*]}" >&2 ;;
          *)
            echo "sudo stopped (its message is above), so the missing packages cannot be installed:" >&2
            echo "  ${missing[*]}" >&2 ;;
        esac
        korvane_ask_someone "${missing[@]}"
        exit 1
      fi
    fi
    # Using sudo here does not mean it runs apt-get: a user's rules may
    # allow other commands only, or apt-get but not env.
    if korvane_sudo_refuses "${install[@]}"; then
      install=(apt-get install -y -o DPkg::Lock::Timeout=600 "${missing[@]}")
    fi
    if korvane_sudo_refuses apt-get update || korvane_sudo_refuses "${install[@]}"; then
      echo "You may use sudo here, but not to run apt-get, so the missing packages cannot be installed:" >&2
      echo "  ${missing[*]}" >&2
      korvane_ask_someone "${missing[@]}"
      exit 1
    fi
    [ "$asked" -eq 1 ] || echo "These Debian packages are missing and are installed through sudo: ${missing[*]}"
    sudo="sudo"
  fi
  echo "Installing missing packages: ${missing[*]}"
  $sudo apt-get update || { korvane_install_failed "apt-get update failed." "$sudo" "${missing[@]}"; exit 1; }
  $sudo "${install[@]}" || { korvane_install_failed "Installing ${missing[*]} failed." "$sudo" "${missing[@]}"; exit 1; }
}

# What a failed apt-get through sudo leaves the user: its message is above,
# and it may be sudo's own refusal (a password asked again and rules that do
# not cover apt-get, where sudo could not tell beforehand), so the line to
# pass on is printed too.
korvane_install_failed() {
  local what="$1" sudo="$2"
  shift 2
  echo "$what" >&2
  if [ -n "$sudo" ]; then
    echo "If sudo refused to run apt-get for you (its message is above):" >&2
    korvane_ask_someone "$@"
  fi
}

# Parallel jobs for building and testing: every core, or KORVANE_JOBS.
korvane_jobs() {
  echo "${KORVANE_JOBS:-$(nproc 2>/dev/null || echo 2)}"
}

korvane_build() {
  local root="$1"
  local jobs
  jobs="$(korvane_jobs)"
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release || exit 1
  cmake --build "$root/build" -j "$jobs" || exit 1
}
