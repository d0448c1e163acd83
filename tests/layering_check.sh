#!/bin/sh
# Checks the direction of the layers in src/ and the independence of
# partner/. Usage: layering_check.sh [SOURCE_ROOT]
#
# Layers, bottom up: platform, core, screen, link, files, copy, translate,
# shell; zt and ztconv are top layers beside shell (each may use every
# layer but shell and the other top layers). The link and zt draw nothing:
# no file of src/link or src/zt includes a screen/ header (they report
# through hooks, and each front end draws).
# A file in src/LAYER includes headers of its own layer and of the layers
# below only. src/modules/common stands on platform; each further
# src/modules/NAME on modules/common and platform only. partner/ includes
# only its own headers (it is written apart from ZTMAC's link code).
#
# Every include of a project header names its folder from the source root
# ("link/packet.h"); a relative include ("../x.h", "./x.h", "x.h"), an
# include that is indented or spelt "# include", or one through a macro is
# refused, since the rules could not see where it leads. Above the platform
# layer, system headers are the C and C++ standard ones only: no POSIX,
# terminal or curses header, no <filesystem>, <csignal>, <cerrno>,
# <clocale> or <cwchar> (signals, host errors, locales and files belong to
# the platform layer). src/modules/wpdread alone includes the headers of
# libwpd and librevenge, the library it reads documents with.
#
# No include circle: a piece is a header with the source files of its name
# (NAME.h, NAME.cpp, and the NAME_PART files it is split into, such as
# dosfs_files.cpp and dosfs_private.h); a piece that includes a header of
# a second one, which through its own includes leads back to the first, is
# refused, so that every piece can be read and changed on top of the ones
# it uses.
root=${1:-.}
cd "$root" || exit 2
[ -d src ] || { echo "layering: no src/ in $root"; exit 2; }

find src partner -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.hpp' -o -name '*.cc' \) 2>/dev/null |
  sort | xargs awk '
BEGIN {
  n = split("platform core screen link files copy translate shell zt ztconv", L, " ")
  for (i = 1; i <= n; i++) rank[L[i]] = i - 1
  rank["zt"] = rank["shell"]
  rank["ztconv"] = rank["shell"]
  top_layer["shell"] = top_layer["zt"] = top_layer["ztconv"] = 1
  split("algorithm any array atomic bit bitset cassert cctype cfloat charconv chrono cinttypes " \
        "climits cmath compare complex concepts cstdarg cstddef cstdint cstdio cstdlib cstring " \
        "ctime cuchar cwctype deque exception format forward_list functional initializer_list " \
        "iomanip ios iosfwd iostream istream iterator limits list map memory memory_resource new " \
        "numbers numeric optional ostream queue random ranges ratio regex set source_location span " \
        "sstream stack stdexcept streambuf string string_view system_error tuple type_traits " \
        "typeindex typeinfo unordered_map unordered_set utility valarray variant vector version " \
        "assert.h ctype.h float.h inttypes.h limits.h math.h stdarg.h stddef.h stdint.h stdio.h " \
        "stdlib.h string.h time.h", S, " ")
  for (i in S) standard[S[i]] = 1
  status = 0
}
function complain(why) {
  printf "%s:%d: %s: %s\n", FILENAME, FNR, why, $0
  status = 1
}
# The piece a file belongs to: its path without the extension and without
# what follows the first "_" of its name.
function piece(path,   dir, name) {
  dir = path; sub(/[^\/]*$/, "", dir)
  name = substr(path, length(dir) + 1)
  sub(/\.[^.]*$/, "", name)
  sub(/_.*$/, "", name)
  return dir name
}
function uses(from, to) {
  if (from == to || ((from, to) in edge)) return
  edge[from, to] = 1
  if (!(from in usedCount)) pieces[++pieceCount] = from
  used[from, ++usedCount[from]] = to
}
# Depth-first walk; a piece met again while it is still on the path closes
# a circle, which is named from that piece round to it again.
function walk(p,   k, q, j, circle) {
  mark[p] = 1
  trail[++depth] = p
  for (k = 1; k <= usedCount[p]; k++) {
    q = used[p, k]
    if (mark[q] == 1) {
      for (j = depth; trail[j] != q; j--) ;
      circle = trail[j]
      for (j++; j <= depth; j++) circle = circle " -> " trail[j]
      printf "%s: an include circle: %s -> %s\n", q, circle, q
      status = 1
    } else if (!mark[q]) {
      walk(q)
    }
  }
  depth--
  mark[p] = 2
}
FNR == 1 {
  split(FILENAME, part, "/")
  top = part[1]; layer = part[2]; module = ""
  if (top == "src" && layer == "modules") module = part[3]
  if (top == "src" && !(layer in rank) && layer != "modules") {
    printf "%s: src/%s is not a layer\n", FILENAME, layer
    status = 1
  }
  if (top == "src" && layer == "modules" && part[4] == "") {
    printf "%s: a module file outside a module folder\n", FILENAME
    status = 1
  }
}
/^[ \t]*#[ \t]*include/ {
  if ($0 !~ /^#include [<"]/) { complain("an include must stand as #include \"folder/file\" or <header> at the start of its line"); next }
  if (match($0, /^#include "[^"]*"/)) {
    target = substr($0, 11, RLENGTH - 11)
    if (target ~ /(^|\/)\.\.?\//) { complain("a relative include"); next }
    if (target !~ /\//) { complain("an include without its folder"); next }
    split(target, t, "/")
    folder = t[1]
    uses(piece(FILENAME), piece((folder == "partner" ? "" : "src/") target))
    if (top == "partner") {
      if (folder != "partner") complain("partner/ includes only its own headers")
      next
    }
    if (folder == "modules") {
      if (layer != "modules") { complain("a layer uses a translator module"); next }
      if (t[2] != module && t[2] != "common") complain("a module uses another module")
      if (t[2] == "common" && t[3] == "") complain("an include without its folder")
      next
    }
    if (!(folder in rank)) { complain("an include of an unknown folder " folder "/"); next }
    if (layer == "modules") {
      if (folder != "platform") complain("a module uses ZTMAC'"'"'s layer " folder "/")
      next
    }
    if ((layer in top_layer) && (folder in top_layer) && folder != layer) {
      complain(layer " uses " folder "/, a layer beside it")
      next
    }
    if (rank[folder] > rank[layer]) complain("includes " folder "/, a layer above " layer)
    else if (folder == "screen" && (layer == "link" || layer == "zt"))
      complain(layer " draws nothing: it reports through hooks, never includes screen/")
    next
  }
  if (match($0, /^#include <[^>]*>/)) {
    header = substr($0, 11, RLENGTH - 11)
    # The libwpd reader alone speaks to libwpd and librevenge.
    if (module == "wpdread" && header ~ /^(libwpd|librevenge(-stream)?)\//) next
    if (top == "src" && layer != "platform" && !(header in standard)) {
      complain("a system header outside src/platform")
    }
    next
  }
  complain("an include this check cannot read")
}
END {
  for (i = 1; i <= pieceCount; i++) if (!mark[pieces[i]]) walk(pieces[i])
  exit status
}
' && { echo "layering ok"; exit 0; }
exit 1
