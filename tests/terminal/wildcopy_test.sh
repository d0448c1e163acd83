#!/bin/sh
# Wildcopy from the Macintosh in a real terminal: ztmac in tmux (80 x 25)
# against macpartner on temporary folders. Two names that give one DOS name
# arrive as two files, the second under a name of its own shown on its Ready
# line; a folder of 600 files lists 510 of them (":" and "::" fill the rest
# of the 512), says so on the message row, and the Wildcopy's summary counts
# the 90 left out instead of "100% Error Free". $1 is the folder of the
# programs.
set -u
bin=$(cd "${1:?usage: wildcopy_test.sh BIN_DIR}" && pwd)
. "$(dirname "$0")/session.sh"
need_programs ztmac macpartner
session_begin wildcopy
stop_on_failure=1
fail_screen=t

mkdir -p "$work/mac/Disk/Many" "$work/c/work" "$work/c/many"
printf 'the first' >"$work/mac/Disk/Mac Text"
printf 'the second' >"$work/mac/Disk/Mac Text Renamed"
i=0
while [ $i -lt 600 ]; do
  printf 'file %d' $i >"$work/mac/Disk/Many/File $(printf '%03d' $i)"
  i=$((i + 1))
done
start_partner "$work/mac"
start_ztmac t "$work/c/work"

wait_for t "MS-DOS Drive"
wait_for t "Disk"
mkey t Right "Disk"
mkey t L "Log to: Disk"
keys t Enter
wait_for t "::"
row t 23 | grep -qF "entries listed" && fail "a folder of three entries says it leaves some out"

# 1. The colliding names: MACTEXT, then MACTEX~1.
mkey t W "Wildcopy:"
keys t Enter
wait_for t "Copy complete. Press any key to continue..." 100
screen t | grep -qF "Ready to receive Mac Text as MACTEXT" || fail "no Ready line of the first"
screen t | grep -qF "Ready to receive Mac Text Renamed as MACTEX~1" ||
  fail "the second's Ready line does not show its own name"
screen t | grep -qxF "2 File(s) Copied 100% Error Free." || fail "not two files copied"
keys t x
wait_for t "MACTEX~1"
expect "$(cat "$work/c/work/MACTEXT")" "the first" "MACTEXT"
expect "$(cat "$work/c/work/MACTEX~1")" "the second" "MACTEX~1"

# 2. The folder of 600 files, copied into an empty PC directory.
keys t Left
sleep 0.3
keys t l
wait_row t 23 "Log to:"
text t '..\MANY'
keys t Enter
wait_row t 22 'C:\MANY'
keys t Right
sleep 0.5
mkey t L "Log to:"
text t "Many"
keys t Enter
wait_row t 23 "510 of 600 entries listed" 100
mkey t W "Wildcopy:"
keys t Enter
wait_for t "Copy complete. Press any key to continue..." 900
screen t | grep -qxF "510 File(s) Copied." || fail "the count line is not '510 File(s) Copied.'"
screen t | grep -qF "100% Error Free" && fail "a run that left 90 entries out says 100% Error Free"
screen t | grep -qxF "90 entries not listed (a pane holds 512), so not tried" ||
  fail "no line of the entries left out"
keys t x
wait_row t 23 "510 of 600 entries listed"
n=$(ls "$work/c/many" | wc -l)
expect "$n" "510" "files in C:\\MANY"
keys t Left
sleep 0.3
keys t q
wait_for t "Ok to quit?"
keys t y
session_end
