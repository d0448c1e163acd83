#!/bin/sh
# Checks the direction of the layers: a file in src/LAYER includes headers of
# its own layer or of the layers below only, and nothing outside src/platform
# includes a POSIX, terminal or curses header.
root=${1:-.}
cd "$root/src" || exit 2
layers="platform core screen link files copy translate shell zt"
status=0
rank() { i=0; for l in $layers; do [ "$l" = "$1" ] && { echo $i; return; }; i=$((i+1)); done; echo -1; }
posix='unistd\.h|fcntl\.h|sys/|termios\.h|poll\.h|dirent\.h|pty\.h|curses\.h|ncurses|term\.h|spawn\.h|pthread\.h|dlfcn\.h|pwd\.h|utime\.h|glob\.h|fnmatch\.h|arpa/|netinet/|signal\.h|csignal|wchar\.h|locale\.h|clocale|errno\.h|cerrno'
for f in $(find . -name '*.h' -o -name '*.cpp'); do
  layer=$(echo "$f" | cut -d/ -f2)
  if [ "$layer" != platform ]; then
    if grep -En "^#include <($posix)" "$f"; then
      echo "$f: system header outside src/platform"; status=1
    fi
  fi
  if [ "$layer" = modules ]; then
    if grep -En '^#include "(core|screen|link|files|copy|translate|shell)/' "$f"; then
      echo "$f: a module uses ZTMAC's layers"; status=1
    fi
    continue
  fi
  mine=$(rank "$layer")
  for inc in $(grep -Eo '^#include "[a-z]+/' "$f" | sed 's/#include "//; s#/##'); do
    theirs=$(rank "$inc")
    if [ "$inc" = modules ] || [ "$theirs" -gt "$mine" ]; then
      echo "$f: includes $inc/, a layer above $layer"; status=1
    fi
  done
done
[ $status = 0 ] && echo "layering ok"
exit $status
