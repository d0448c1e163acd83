#!/bin/sh
# The layering check on a copy of the tree: each violation planted alone
# makes it fail and name the planted file, each planted include circle
# makes it fail and name the circle; the layers and module folders still to
# come, and pieces used along several paths, pass. Usage: layering_check_test.sh SOURCE_ROOT
src=$(cd "${1:?source root}" && pwd)
check=$src/tests/layering_check.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cp -r "$src/src" "$src/partner" "$work/"
out=$(sh "$check" "$work") || fail "the tree as it is: $out"

# plant FILE LINE: writes a file holding the line (and its folder).
plant() { mkdir -p "$(dirname "$work/$1")"; printf '%s\n' "$2" >"$work/$1"; }

# refused FILE LINE TEXT: the check fails on the file alone, saying TEXT.
refused() {
  plant "$1" "$2"
  if out=$(sh "$check" "$work"); then
    fail "$1 with '$2' passed"
  else
    case "$out" in
      *"$1"*"$3"*) ;;
      *) fail "$1 with '$2': expected '$3', got: $out" ;;
    esac
  fi
  rm -f "$work/$1"
  rmdir "$(dirname "$work/$1")" 2>/dev/null
}

refused src/core/planted.cpp '#include "gadgets/thing.h"' "unknown folder gadgets/"
refused src/core/planted.cpp '#include "state.h"' "without its folder"
refused src/link/planted.cpp '#include "../core/state.h"' "relative include"
refused src/link/planted.cpp '#include "./packet.h"' "relative include"
refused src/core/planted.cpp '  #include "shell/mainloop.h"' "must stand as"
refused src/core/planted.cpp '# include "shell/mainloop.h"' "must stand as"
refused src/core/planted.cpp '#include HEADER_OF_THE_DAY' "must stand as"
refused src/link/planted.cpp '#include "shell/mainloop.h"' "a layer above link"
refused src/link/planted.cpp '#include "screen/prompts.h"' "link draws nothing"
refused src/link/planted.h '#include "screen/keyinput.h"' "link draws nothing"
refused src/zt/planted.cpp '#include "screen/textscreen.h"' "zt draws nothing"
refused src/platform/planted.cpp '#include "core/state.h"' "a layer above platform"
refused src/shell/planted.cpp '#include "zt/zt.h"' "shell uses zt/"
refused src/zt/planted.cpp '#include "shell/mainloop.h"' "zt uses shell/"
refused src/ztconv/planted.cpp '#include "zt/ztoptions.h"' "ztconv uses zt/"
refused src/zt/planted.cpp '#include "ztconv/convert.h"' "zt uses ztconv/"
refused src/ztconv/planted.cpp '#include "shell/mainloop.h"' "ztconv uses shell/"
refused src/translate/planted.cpp '#include "ztconv/convert.h"' "a layer above translate"
refused src/modules/txtread/planted.cpp '#include <libwpd/libwpd.h>' "system header outside src/platform"
refused src/ztconv/planted.cpp '#include <librevenge/librevenge.h>' "system header outside src/platform"
refused src/core/planted.cpp '#include "modules/common/frame.h"' "uses a translator module"
refused src/modules/wp3read/planted.cpp '#include "modules/wp3write/writer.h"' "another module"
refused src/modules/txtread/planted.cpp '#include "modules/wp3read/reader.h"' "another module"
refused src/modules/common/planted.cpp '#include "core/state.h"' "ZTMAC's layer core/"
refused src/modules/planted.cpp '#include "platform/dosfs.h"' "outside a module folder"
refused src/gadgets/planted.cpp '#include "platform/dosfs.h"' "not a layer"
refused partner/planted.cpp '#include "link/packet.h"' "only its own headers"
refused partner/planted.cpp '#include "platform/uart.h"' "only its own headers"
refused partner/planted.cpp '#include "../src/link/packet.h"' "relative include"
refused src/screen/planted.cpp '#include <unistd.h>' "system header outside src/platform"
refused src/files/planted.cpp '#include <sys/stat.h>' "system header outside src/platform"
refused src/shell/planted.cpp '#include <ncursesw/curses.h>' "system header outside src/platform"
refused src/files/planted.cpp '#include <filesystem>' "system header outside src/platform"
refused src/copy/planted.cpp '#include <csignal>' "system header outside src/platform"
refused src/modules/common/planted.cpp '#include <termios.h>' "system header outside src/platform"

# circle TEXT FILE LINE [FILE LINE...]: the planted files alone make the
# check fail with an include circle that names TEXT.
circle() {
  text=$1
  shift
  planted=
  while [ $# -gt 1 ]; do
    plant "$1" "$2"
    planted="$planted $1"
    shift 2
  done
  if out=$(sh "$check" "$work"); then
    fail "the circle$planted passed"
  else
    case "$out" in
      *"include circle: "*"$text"*) ;;
      *) fail "the circle$planted: expected '$text', got: $out" ;;
    esac
  fi
  for f in $planted; do rm -f "$work/$f"; done
}

# Two pieces whose sources include each other's headers, two headers that
# include each other, three pieces in a ring, and a ring through a part of
# a split piece (dosfs_private.h belongs to dosfs).
circle "src/core/alpha -> src/core/beta -> src/core/alpha" \
  src/core/alpha.cpp '#include "core/beta.h"' src/core/beta.cpp '#include "core/alpha.h"'
circle "src/link/alpha -> src/link/beta -> src/link/alpha" \
  src/link/alpha.h '#include "link/beta.h"' src/link/beta.h '#include "link/alpha.h"'
circle "src/files/alpha -> src/files/beta -> src/files/gamma -> src/files/alpha" \
  src/files/alpha.cpp '#include "files/beta.h"' src/files/beta.h '#include "files/gamma.h"' \
  src/files/gamma.cpp '#include "files/alpha.h"'
circle "src/platform/dosfs -> src/platform/alpha -> src/platform/dosfs" \
  src/platform/alpha.cpp '#include "platform/dosfs_private.h"' \
  src/platform/dosfs_planted.cpp '#include "platform/alpha.h"'
circle "partner/alpha -> partner/beta -> partner/alpha" \
  partner/alpha.cpp '#include "partner/beta.h"' partner/beta.cpp '#include "partner/alpha.h"'
circle "src/modules/txtread/alpha -> src/modules/txtread/beta -> src/modules/txtread/alpha" \
  src/modules/txtread/alpha.cpp '#include "modules/txtread/beta.h"' \
  src/modules/txtread/beta.cpp '#include "modules/txtread/alpha.h"'
out=$(sh "$check" "$work") || fail "the tree after the circles: $out"

# Layers and module folders still to come, used as they may be.
plant src/copy/planted.cpp '#include "files/lists.h"'
plant src/translate/planted.cpp '#include "copy/planted.h"'
plant src/zt/planted.cpp '#include "translate/planted.h"'
plant src/zt/other.cpp '#include <vector>'
plant src/modules/txtread/planted.cpp '#include "modules/common/frame.h"'
plant src/modules/txtread/other.cpp '#include "modules/txtread/planted.h"'
plant src/modules/txtwrite/planted.cpp '#include "platform/dosfs.h"'
plant src/platform/planted.cpp '#include <unistd.h>'
plant src/ztconv/planted.cpp '#include "translate/modulerun.h"'
plant src/modules/wpdread/planted.cpp '#include <libwpd/libwpd.h>'
plant src/modules/wpdread/other.cpp '#include <librevenge-stream/librevenge-stream.h>'
plant partner/planted.cpp '#include <unistd.h>'
# Pieces used along two paths, and files of one piece using each other.
plant src/core/left.cpp '#include "core/bottom.h"'
plant src/core/right.cpp '#include "core/bottom.h"'
plant src/core/top.cpp '#include "core/left.h"'
plant src/core/top.h '#include "core/right.h"'
plant src/core/bottom.h '#include "core/bottom_parts.h"'
plant src/core/bottom_parts.cpp '#include "core/bottom.h"'
out=$(sh "$check" "$work") || fail "layers to come refused: $out"

[ $failures = 0 ] && echo "layering check test ok"
[ $failures = 0 ]
