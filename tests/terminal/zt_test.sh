#!/bin/sh
# zt on a terminal: the progress bar of a file on standard error while it
# moves (name, bytes, percentage, rate, time left), its finished line and
# the total; without a terminal, and with --quiet on one, nothing but the
# exit status; -i asking before it replaces a file. macpartner paces the
# line so that the bar can be watched.
# $1 is the folder of the programs.
set -u
bin=$(cd "${1:?usage: zt_test.sh BIN_DIR}" && pwd)
. "$(dirname "$0")/session.sh"
need_programs zt macpartner
session_begin zt
fail_screen=t

mkdir -p "$work/mac/Disk" "$work/h" "$work/q" "$work/n"
head -c 12000 /dev/zero | tr '\0' 'z' >"$work/mac/Disk/big"
printf 'small\r' >"$work/mac/Disk/small.txt"
start_partner "$work/mac" --pace --baud 57600
zt="$bin/zt --port $work/com1"

start_window t 100 25
text t "$zt get Disk:big Disk:small.txt $work/h; echo EXIT=\$?"
keys t Enter
wait_for t "/12000 bytes" 80 &&
  screen t | grep -qE '^big +[0-9]+/12000 bytes +[0-9]+%  [0-9.]+ kB/s  [0-9]+:[0-9]{2} left' ||
  fail "no progress bar with bytes, percentage, rate and time left"
wait_exit t
screen t | grep -qE '^big +12000 bytes  100%' || fail "no finished line for big"
screen t | grep -qE '^small.txt +6 bytes  100%' || fail "no finished line for small.txt"
screen t | grep -qE '^2 files, 12006 bytes in [0-9.]+ s' || fail "no total line"
screen t | grep -q '^EXIT=0' || fail "exit status"
cmp -s "$work/mac/Disk/big" "$work/h/big" || fail "big did not arrive whole"

# --quiet on the terminal: the files, and no line of progress.
keys t "clear" Enter
sleep 0.5
text t "$zt --quiet get Disk:small.txt $work/q; echo EXIT=\$?"
keys t Enter
wait_exit t
screen t | grep -q 'bytes' && fail "--quiet drew progress"
screen t | grep -q '^EXIT=0' || fail "--quiet exit status"
[ -f "$work/q/small.txt" ] || fail "--quiet did not receive the file"

# No terminal on standard error: nothing there.
$zt get Disk:small.txt "$work/n" </dev/null >"$work/n.out" 2>"$work/n.err"
status=$?
[ "$status" = 0 ] || fail "without a terminal: exit $status"
[ -s "$work/n.err" ] && fail "without a terminal, stderr holds: $(cat "$work/n.err")"
[ -f "$work/n/small.txt" ] || fail "without a terminal the file did not arrive"

# -i asks on the terminal before it replaces a file: n keeps it, y replaces.
printf 'mine' >"$work/q/small.txt"
keys t "clear" Enter
sleep 0.5
text t "$zt --quiet -i get Disk:small.txt $work/q; echo EXIT=\$?"
keys t Enter
wait_for t "replace $work/q/small.txt? (y/n)" 50
text t "n"
keys t Enter
wait_exit t
[ "$(cat "$work/q/small.txt")" = mine ] || fail "-i with n replaced the file"
keys t "clear" Enter
sleep 0.5
text t "$zt --quiet -i get Disk:small.txt $work/q; echo EXIT=\$?"
keys t Enter
wait_for t "? (y/n)" 50
text t "y"
keys t Enter
wait_exit t
[ "$(cat "$work/q/small.txt")" = "$(printf 'small\r\n')" ] ||
  [ "$(cat "$work/q/small.txt")" = "$(printf 'small\r')" ] || fail "-i with y did not replace the file"

session_end
