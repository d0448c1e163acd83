#!/bin/sh
# scripts/package on this build: the Debian package holds the installed
# files and depends on the libraries the programs use; lintian finds no
# error in it; unpacked into a temporary root, its programs run from there
# (the translators found from the installation alone).
# Usage: package_test.sh SOURCE_ROOT BUILD_DIR
src=$(cd "${1:?source root}" && pwd)
build=$(cd "${2:?build dir}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

deb=$("$src/scripts/package" "$build" "$work/out") || { echo "FAIL: scripts/package failed"; exit 1; }
[ -f "$deb" ] || { echo "FAIL: no package at '$deb'"; exit 1; }

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' >"$work/contents"
for f in usr/bin/ztmac usr/bin/zt usr/bin/macpartner usr/bin/ztconv usr/lib/ztmac/QVLWP3F.EXE \
  usr/lib/ztmac/QVLRTFT.EXE usr/lib/ztmac/QVLWPDF.EXE usr/share/ztmac/CONFIG.ZTM \
  usr/share/man/man1/zt.1.gz usr/share/man/man1/ztmac-modules.1.gz \
  usr/share/bash-completion/completions/zt usr/share/doc/ztmac/copyright; do
  grep -qx "$f" "$work/contents" || fail "the package lacks $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libncursesw6 libwpd; do
  case $depends in *"$lib"*) ;; *) fail "Depends names no $lib: $depends" ;; esac
done

# lintian judges release builds; a sanitized build links the sanitizers'
# runtime, which it rightly flags.
if ! ldd "$build/bin/zt" 2>/dev/null | grep -q libasan; then
  lintian --fail-on error "$deb" >"$work/lintian" 2>&1 || fail "lintian: $(cat "$work/lintian")"
fi

root=$work/root
dpkg-deb -x "$deb" "$root"
for p in ztmac zt macpartner ztconv; do
  "$root/usr/bin/$p" --version </dev/null >"$work/v" 2>&1 || fail "$p --version: exit $?"
  grep -q "^$p " "$work/v" || fail "$p --version said: $(cat "$work/v")"
done
"$root/usr/lib/ztmac/wp3read" --help >"$work/h" 2>&1 || fail "wp3read --help: exit $?"
grep -q "^Usage: wp3read" "$work/h" || fail "wp3read --help said: $(cat "$work/h")"
mkdir "$work/docs"
cp "$src/demo/pc/MEMO.WP" "$work/docs/"
(cd "$work/docs" && env -i HOME="$work" PATH="$root/usr/bin" ztconv --to RTF MEMO.WP) \
  >"$work/conv" 2>&1 || fail "ztconv from the package: $(cat "$work/conv")"
cat "$work/docs"/MEMO.[rR][tT][fF] 2>/dev/null | head -c 5 | grep -q '{\\rtf' || fail "ztconv wrote no RTF"

[ "$failures" -eq 0 ] || { echo "package: $failures failure(s)"; exit 1; }
echo "package ok"
