# The Debian packages the scripts need, and their installation; sourced by
# scripts/demo and scripts/test.
#
# need_packages WHO PACKAGE[:COMMAND]...: installs the packages that dpkg
# does not have (with apt-get, when run as root; as a normal user it names
# them with the command that installs them, and WHO stops with exit code
# 1), then makes sure every COMMAND is on PATH. Without dpkg (not Debian)
# only the commands are checked, and the missing ones are named.

# What building the programs needs (the demo), and what the tests add.
BUILD_PACKAGES="build-essential:c++ build-essential:make cmake:cmake pkg-config:pkg-config
libncurses-dev bsdutils:script libwpd-dev librevenge-dev"
TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev tmux:tmux clang:clang++ libclang-rt-dev
clang-format:clang-format
libwpd-tools:wpd2text wp2latex:wp2latex macutils:macsave unrtf:unrtf libreoffice-writer-nogui
groff-base:groff bash-completion dpkg-dev:dpkg-shlibdeps lintian:lintian"

# uninstalled_packages PACKAGE[:COMMAND]...: the packages dpkg does not
# have installed, once each; without dpkg, those whose command is missing.
uninstalled_packages() {
  found=""
  for entry in "$@"; do
    p=${entry%%:*}
    case " $found " in *" $p "*) continue ;; esac
    if command -v dpkg-query >/dev/null 2>&1; then
      dpkg-query -W -f '${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || found="$found $p"
    elif [ "$p" != "$entry" ] && ! command -v "${entry#*:}" >/dev/null 2>&1; then
      found="$found $p"
    fi
  done
  echo $found
}

# absent_commands PACKAGE:COMMAND...: "COMMAND (PACKAGE)" for each command
# not on PATH.
absent_commands() {
  for entry in "$@"; do
    [ "${entry%%:*}" = "$entry" ] && continue
    command -v "${entry#*:}" >/dev/null 2>&1 || printf ' %s (%s)' "${entry#*:}" "${entry%%:*}"
  done
  return 0
}

need_packages() {
  who=$1
  shift
  missing=$(uninstalled_packages "$@")
  if [ -n "$missing" ]; then
    if ! command -v apt-get >/dev/null 2>&1 || ! command -v dpkg-query >/dev/null 2>&1; then
      echo "$who: these packages are missing: $missing" >&2
      echo "$who: install them with the system's package manager (the names are Debian's)" >&2
      exit 1
    fi
    if [ "$(id -u)" != 0 ]; then
      echo "$who: these packages are missing: $missing" >&2
      echo "$who: install them (sudo apt-get install $missing) or run $who as root" >&2
      exit 1
    fi
    echo "$who: installing $missing" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q || exit 1
    # shellcheck disable=SC2086
    apt-get install -y -q $missing || exit 1
  fi
  absent=$(absent_commands "$@")
  if [ -n "$absent" ]; then
    echo "$who: not on PATH:$absent" >&2
    exit 1
  fi
}
