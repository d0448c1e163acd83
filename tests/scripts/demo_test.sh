#!/bin/sh
# scripts/demo on a machine without cmake: a PATH that holds every command
# of this one but cmake, with dpkg saying that cmake is not installed, and
# apt-get and id played by small scripts (nothing is really installed). As
# a normal user the demo names the package and how to install it; as root
# it installs it and goes on to build with it; a package installed whose
# command stays off PATH is named too. Usage: demo_test.sh SOURCE_ROOT
src=$(cd "${1:?source root}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A copy of the scripts in a tree of their own: the build goes there.
mkdir -p "$work/repo/scripts" "$work/bin"
cp "$src/scripts/demo" "$src/scripts/packages.sh" "$work/repo/scripts/"
for d in /usr/local/bin /usr/bin /bin /usr/sbin /sbin; do
  for f in "$d"/*; do
    n=${f##*/}
    case $n in cmake | apt-get | id | dpkg-query) continue ;; esac
    [ -x "$f" ] && [ ! -e "$work/bin/$n" ] && ln -s "$f" "$work/bin/$n"
  done
done
# dpkg: every package installed but those listed in $work/absent.
cat >"$work/bin/dpkg-query" <<STUB
#!/bin/sh
for p; do :; done
grep -qx "\$p" "$work/absent" && { echo "unknown ok not-installed"; exit 0; }
echo "install ok installed"
STUB
# id -u: the user in $work/uid.
printf '#!/bin/sh\ncat "%s/uid"\n' "$work" >"$work/bin/id"
# apt-get: logs its arguments; an install puts in a cmake that logs its own
# (unless $work/broken says the package leaves its command off PATH).
cat >"$work/bin/apt-get" <<STUB
#!/bin/sh
echo "apt-get \$*" >>"$work/log"
case "\$1" in install) ;; *) exit 0 ;; esac
[ -e "$work/broken" ] && exit 0
printf '#!/bin/sh\necho "cmake \$*" >>"%s/log"\nexit 1\n' "$work" >"$work/bin/cmake"
chmod +x "$work/bin/cmake"
: >"$work/absent"
STUB
chmod +x "$work/bin/dpkg-query" "$work/bin/id" "$work/bin/apt-get"

# demo UID: runs the demo as that user, from a fresh start; its status.
demo() {
  echo cmake >"$work/absent"
  echo "$1" >"$work/uid"
  rm -f "$work/log" "$work/bin/cmake"
  PATH=$work/bin sh "$work/repo/scripts/demo" </dev/null >"$work/out" 2>&1
}

# --- a normal user is told what to install, and nothing runs ----------------
demo 1000 && fail "the demo went on without cmake"
grep -q "scripts/demo: these packages are missing: cmake$" "$work/out" || fail "no list: $(cat "$work/out")"
grep -qF "sudo apt-get install cmake" "$work/out" || fail "no way to install: $(cat "$work/out")"
[ -e "$work/log" ] && fail "something was run: $(cat "$work/log")"
[ -e "$work/repo/build-demo" ] && fail "a build was started"

# --- root installs it and builds with it ------------------------------------
demo 0
grep -qx "apt-get update -q" "$work/log" || fail "no apt-get update: $(cat "$work/log")"
grep -qx "apt-get install -y -q cmake" "$work/log" || fail "cmake not installed: $(cat "$work/log")"
grep -q "^cmake -S . -B build-demo" "$work/log" || fail "the build did not follow: $(cat "$work/log")"
grep -q "missing" "$work/out" && fail "still reported missing: $(cat "$work/out")"

# --- installed, but still no cmake on PATH: said so -------------------------
: >"$work/broken"
demo 0 && fail "the demo went on without cmake on PATH"
grep -qF "scripts/demo: not on PATH: cmake (cmake)" "$work/out" || fail "not named: $(cat "$work/out")"
rm -f "$work/broken"

[ $failures = 0 ] && echo "demo test ok"
[ $failures = 0 ]
