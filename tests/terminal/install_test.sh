#!/bin/sh
# An installation as its users get it: `cmake --install` of this build into
# a temporary prefix, the files where they belong, the man pages through
# groff with its warnings on, the completion of zt in bash; then the
# installed ztmac in tmux, started from a folder of its own with only the
# prefix's bin on PATH: X-late of a WordPerfect document (the list and the
# modules come from the installation), and Save, which keeps the options of
# an installed program in the user's settings record, not in the program,
# and a new start with them in force.
# Usage: install_test.sh BIN_DIR
set -u
bin=$(cd "${1:?usage: install_test.sh BIN_DIR}" && pwd)
. "$(dirname "$0")/session.sh"
need_programs ztmac zt macpartner wp3read rtfwrite
session_begin install
fail_screen=t

# --- the files of the installation -------------------------------------------
prefix="$work/c/opt/ztmac"
cmake --install "$bin/.." --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install failed"; session_end; }
for f in bin/ztmac bin/zt bin/macpartner bin/ztconv \
  lib/ztmac/QVLWP3F.EXE lib/ztmac/QVLWP3T.EXE lib/ztmac/QVLTXTF.EXE lib/ztmac/QVLTXTT.EXE \
  lib/ztmac/QVLRTFT.EXE lib/ztmac/QVLWPDF.EXE lib/ztmac/wp3read lib/ztmac/wpdread \
  share/ztmac/CONFIG.ZTM "share/ztmac/demo/mac/Macintosh HD" share/ztmac/demo/pc/MEMO.WP \
  share/man/man1/ztmac.1 share/man/man1/zt.1 share/man/man1/macpartner.1 \
  share/man/man1/ztconv.1 share/man/man1/ztmac-modules.1 \
  share/bash-completion/completions/zt; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
for p in ztmac zt macpartner ztconv; do
  [ -x "$prefix/bin/$p" ] || continue
  "$prefix/bin/$p" --version </dev/null >"$work/out" 2>&1 || fail "$p --version exits $?"
  grep -q "^$p " "$work/out" || fail "$p --version: $(cat "$work/out")"
done

# --- man pages: no warning from groff ------------------------------------------
for page in "$prefix"/share/man/man1/*.1; do
  warnings=$(groff -man -ww -Tutf8 -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "groff warns on ${page##*/}: $warnings"
  n=$(groff -man -Tascii -P-cbou "$page" 2>/dev/null |
    grep -cE '^(NAME|SYNOPSIS|DESCRIPTION|EXIT STATUS|EXAMPLES)$')
  [ "$n" -ge 5 ] || fail "${page##*/} lacks a section: $n of 5"
done

# --- bash completion of zt ------------------------------------------------------
# complete WORD...: what the completion offers for the last word.
complete_zt() {
  bash -c '. /usr/share/bash-completion/bash_completion; . "$0"
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    _zt; printf "%s\n" "${COMPREPLY[@]}"' "$prefix/share/bash-completion/completions/zt" "$@" |
    sort | tr '\n' ' '
}
expect "$(complete_zt zt ge)" "get " "a command"
expect "$(complete_zt zt --ba)" "--baud " "an option before the command"
expect "$(complete_zt zt --baud 1)" "19200 " "a line speed"
expect "$(complete_zt zt get --ve)" "--verify --version " "every option zt takes"
offered=" $(complete_zt zt ls -)"
case $offered in *" -l "*) ;; *) fail "ls offers no -l:$offered" ;; esac
case $offered in *" --port "*) ;; *) fail "ls offers no --port:$offered" ;; esac
mkdir -p "$work/hostdir/sub"
touch "$work/hostdir/sub/file.txt"
expect "$(cd "$work/hostdir" && complete_zt zt put su)" "sub " "a host path for put"

# --- the installed ztmac from an empty folder: X-late ---------------------------
mkdir -p "$work/c/docs"
cp "$prefix/share/ztmac/demo/pc/MEMO.WP" "$work/c/docs/MEMO.WP"
hold_pty
ztmac_command=ztmac
start_ztmac t "$work/c/docs" PATH="$prefix/bin"
wait_for t 'MEMO    .WP'
wait_row t 10 'Macintosh not active'
# Keys typed while the start-up still waits on the line are dropped; the
# bar goes to the document, below "." and "..".
wait_row t 23 "COM1: 57600"
n=0
while [ $n -lt 10 ] && ! row t 23 | grep -qF "Translate"; do
  keys t End X
  wait_row t 23 "Translate" 20 2>/dev/null >/dev/null && break
  n=$((n + 1))
done
wait_row t 23 "Translate WordPerfect 3.0 file MEMO.WP to rich text (RTF) file as   MEMO.RTF"
keys t Enter
wait_row t 9 "File(s) Translated." 100
expect_row t 9 "1 File(s) Translated. Press any key to continue..."
keys t Space
wait_for t 'MEMO    .RTF'
head -c 5 "$work/c/docs/MEMO.RTF" | grep -q '{\\rtf' || fail "MEMO.RTF is no RTF document"

# --- Save of an installed program: the user's record, the program unchanged ----
cp "$prefix/bin/ztmac" "$work/ztmac.before"
keys t O
wait_row t 0 "O P T I O N S   M E N U"
# The creator, the first field: one to the right, MacWrite.
keys t Right
sleep 0.3
keys t S
wait_row t 23 "Ok to save settings?  (Y/N) N"
keys t y
wait_row t 24 "CMDS: Help X-lators Save"
sleep 0.5
expect "$(row t 23 | sed 's/ *$//')" "" "message line after Save"
record="$XDG_CONFIG_HOME/ztmac/settings"
[ -f "$record" ] || fail "no settings record at $record"
[ "$(stat -c %s "$record" 2>/dev/null)" = 36 ] || fail "the record is not 36 bytes"
cmp -s "$work/ztmac.before" "$prefix/bin/ztmac" || fail "Save changed the installed program"
keys t Escape
wait_row t 23 "MacWrite  COM1: 57600"
keys t q
wait_row t 23 "Ok to quit?"
keys t y
wait_for t "EXIT=0"
on_server kill-server 2>/dev/null
sleep 0.3
start_ztmac t "$work/c/docs" PATH="$prefix/bin"
wait_for t 'MEMO    .RTF'
wait_row t 23 "MacWrite  COM1: 57600"

# --- ztconv from the installation ----------------------------------------------
rm -f "$work/c/docs"/MEMO.[rR][tT][fF]
(cd "$work/c/docs" && env -i HOME="$HOME" PATH="$prefix/bin" ZTMAC_DRIVE_C="$work/c" \
  ztconv --to RTF MEMO.WP >"$work/conv.out" 2>&1) || fail "ztconv: $(cat "$work/conv.out")"
# ztconv gives the output the TO extension in the case of the document's
# own: either spelling is its output.
cat "$work/c/docs"/MEMO.[rR][tT][fF] 2>/dev/null | head -c 5 | grep -q '{\\rtf' || fail "ztconv wrote no RTF"

session_end
