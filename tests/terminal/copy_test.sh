#!/bin/sh
# Copy in a real terminal: ztmac in tmux (80 x 25) against macpartner on
# temporary folders, one file each way; the progress, the summary and the
# files that arrive. $1 is the folder of the programs.
set -u
bin=$(cd "${1:?usage: copy_test.sh BIN_DIR}" && pwd)
. "$(dirname "$0")/session.sh"
need_programs ztmac macpartner
session_begin copy
stop_on_failure=1
fail_screen=t

mkdir -p "$work/mac/Disk" "$work/c/work"
# A Macintosh text of 40 lines ended by CR, a PC file of 5,000 bytes.
i=0
while [ $i -lt 40 ]; do printf 'Line %02d of the letter\r' $i; i=$((i + 1)); done >"$work/mac/Disk/Letter"
head -c 5000 /dev/urandom >"$work/c/work/DATA.BIN"

start_partner "$work/mac"
start_ztmac t "$work/c/work"

wait_for t "MS-DOS Drive"
wait_for t "Disk"
# Into the volume, then onto the letter.
mkey t Right "Disk"
mkey t L "Log to: Disk"
keys t Enter
wait_for t "Letter"
mkey t Down '::'
mkey t Down 'Letter'

# 1. Macintosh to PC: the prompt with the DOS name, progress, summary.
mkey t c "Copy  Letter  as   LETTER"
keys t Enter
wait_for t "Copy complete. Press any key to continue..." 100
screen t | grep -qF "Ready to receive Letter as LETTER" || fail "no progress line"
screen t | grep -qE "^7 blocks$" || fail "no block estimate (880 bytes: 7 blocks)"
screen t | grep -qE "^7$" || fail "the last block number is not 7"
screen t | grep -qF "1 File(s) Copied 100% Error Free." || fail "no summary"
keys t x
wait_for t "LETTER" 50
cmp -s "$work/mac/Disk/Letter" "$work/c/work/LETTER" || fail "LETTER differs from Letter"

# 2. PC to Macintosh, the target name edited at the prompt.
keys t Left
sleep 0.5
keys t Down Down
sleep 0.5
keys t c
wait_for t "Copy  DATA.BIN  as   DATA.BIN"
text t "Random Data"
keys t Enter
wait_for t "Copy complete. Press any key to continue..." 100
screen t | grep -qF "Ready to send DATA.BIN as Random Data" || fail "no progress line"
screen t | grep -qE "^40 blocks$" || fail "no block estimate (5,000 bytes: 40 blocks)"
screen t | grep -qF "1 File(s) Copied 100% Error Free." || fail "no summary"
keys t x
wait_for t "Random Data" 50
cmp -s "$work/c/work/DATA.BIN" "$work/mac/Disk/Random Data" || fail "Random Data differs from DATA.BIN"

keys t q
wait_for t "Ok to quit?"
keys t y

# 3. Ended by a signal in the middle of a copy from the Macintosh onto an
# existing PC file (no question: confirm-overwrite is off here): the old
# file stays as it was and nothing of the unfinished copy is left beside it.
head -c 8000000 /dev/urandom >"$work/mac/Disk/Big"
printf 'the old BIG\r\n' >"$work/c/work/BIG"
touch -d '1999-01-02 03:04:06' "$work/c/work/BIG"
old_state=$(stat -c '%s %a %Y' "$work/c/work/BIG")
on_server kill-session -t t 2>/dev/null
start_ztmac t "$work/c/work"
wait_for t "MS-DOS Drive"
wait_for t "Big"  # the partner is still in Disk
mkey t Right ':'
mkey t Down '::'
mkey t Down 'Big'
mkey t c "Copy  Big  as   BIG"
keys t Enter
wait_for t "62501 blocks" 100
sleep 0.5
screen t | grep -qF "Copy complete" && fail "the copy ended before the signal"
kill -TERM "$(pgrep -P "$(on_server display-message -p -t t '#{pane_pid}')" -x ztmac)"
wait_for t "EXIT=143"
[ "$(stat -c '%s %a %Y' "$work/c/work/BIG")" = "$old_state" ] || fail "BIG changed: $(stat -c '%s %a %Y' "$work/c/work/BIG")"
[ "$(cat "$work/c/work/BIG")" = "$(printf 'the old BIG\r\n')" ] || fail "BIG lost its contents"
left=$(ls -A "$work/c/work" | grep '^\.BIG' || true)
[ -z "$left" ] || fail "the unfinished copy was left behind: $left"
session_end
