#!/bin/sh
# Group mode in a real terminal: ztmac in tmux (80 x 25) against macpartner
# on temporary folders; three PC files tagged with T, sent with C, the
# summary read line by line, the files compared byte for byte and the tags
# gone. $1 is the folder of the programs.
set -u
bin=$(cd "${1:?usage: groupcopy_test.sh BIN_DIR}" && pwd)
. "$(dirname "$0")/session.sh"
need_programs ztmac macpartner
session_begin groupcopy
stop_on_failure=1
fail_screen=t

mkdir -p "$work/mac/Disk" "$work/c/work"
head -c 3000 /dev/urandom >"$work/c/work/ALPHA.BIN"
head -c 700 /dev/urandom >"$work/c/work/BETA.BIN"
printf 'one\r\ntwo\r\n' >"$work/c/work/GAMMA.TXT"
printf 'left alone' >"$work/c/work/ZETA.TXT"
start_partner "$work/mac"
start_ztmac t "$work/c/work"

wait_for t "MS-DOS Drive"
wait_for t "Disk"
# The Macintosh pane into the volume, then back to the PC pane.
mkey t Right "Disk"
mkey t L "Log to: Disk"
keys t Enter
wait_for t "::"
keys t Left
sleep 0.5
# Group mode: the bar onto ALPHA.BIN (after "." and ".."), three tags.
keys t g
wait_row t 24 "CMDS: Help Copy X-late Erase Tag/untag"
keys t Down Down
sleep 0.3
keys t t t t
settle_row t 23 "    3710 Bytes in 3 Tagged files               0 Bytes in 0 Tagged files"
keys t c
wait_for t "Copy complete. Press any key to continue..." 100
# The summary under the last block number: an empty line, the count line,
# an empty line, the end line.
line=$(screen t | grep -nxF "3 File(s) Copied 100% Error Free." | cut -d: -f1)
[ -n "$line" ] || fail "no summary line"
r=$((line - 1))
expect_row t $((r - 2)) "1"
expect_row t $((r - 1)) ""
expect_row t "$r" "3 File(s) Copied 100% Error Free."
expect_row t $((r + 1)) ""
expect_row t $((r + 2)) "Copy complete. Press any key to continue..."
expect_row t $((r + 3)) ""
screen t | grep -qF "Ready to send GAMMA.TXT as GAMMA.TXT" || fail "no progress line"
keys t x
# Back in Group mode: the copied files have lost their tags.
settle_row t 23 "       0 Bytes in 0 Tagged files               0 Bytes in 0 Tagged files"
wait_row t 24 "CMDS: Help Copy"
for f in ALPHA.BIN BETA.BIN GAMMA.TXT; do
  cmp -s "$work/c/work/$f" "$work/mac/Disk/$f" || fail "$f differs on the Macintosh"
done
[ -e "$work/mac/Disk/ZETA.TXT" ] && fail "an untagged file was copied"
wait_for t "GAMMA.TXT"  # the Macintosh pane reloaded
keys t q
wait_row t 24 "CMDS: Help Log"
keys t q
wait_for t "Ok to quit?"
keys t y
session_end
