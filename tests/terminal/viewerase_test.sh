#!/bin/sh
# View and Erase in a real terminal: ztmac in tmux (80 x 25) against
# macpartner. A long file scrolls, a key pauses it, Enter leaves it paused,
# another key resumes it and Esc ends the view without the "Done" line; the
# erase questions read word for word and only a Y erases.
# Usage: viewerase_test.sh BIN_DIR
set -u
bin=$(cd "${1:?usage: viewerase_test.sh BIN_DIR}" && pwd)
. "$(dirname "$0")/session.sh"
need_programs ztmac macpartner
session_begin "view and erase"
# The steps build on each other: the first failure ends the test.
stop_on_failure=1
fail_screen=t

# Drive C: WORK with a long text file, a file and a directory to erase.
mkdir -p "$work/c/work/SUB" "$work/mac/Disk"
awk 'BEGIN { for (i = 1; i <= 400000; i++) printf "line %06d of the long file\r\n", i }' \
  >"$work/c/work/LONG.TXT"
echo old >"$work/c/work/OLD.TXT"

start_partner "$work/mac"
start_ztmac t "$work/c/work"
wait_for t 'C:\WORK'
wait_row t 2 " Disk"

# The PC pane: . .. SUB LONG.TXT OLD.TXT.
keys t Down Down Down v
wait_row t 24 "Press Any Key to Start/Stop Scrolling, <ESC> to Exit."
[ "$(row t 24)" = "             Press Any Key to Start/Stop Scrolling, <ESC> to Exit." ] ||
  fail "the hint row reads '$(row t 24)'"
wait_for t "line 0"
keys t p
sleep 0.5
paused=$(screen t)
sleep 0.5
[ "$(screen t)" = "$paused" ] || fail "a key did not stop the scrolling"
keys t Enter
sleep 0.5
[ "$(screen t)" = "$paused" ] || fail "Enter resumed the scrolling"
echo "$paused" | grep -q '^line [0-9]\{6\} of the long file$' || fail "the lines are not shown whole"
keys t r
sleep 0.5
[ "$(screen t)" != "$paused" ] || fail "a second key did not resume the scrolling"
row t 22 | grep -q "^line [0-9]" || fail "not scrolling at the bottom"
keys t Escape
wait_row t 24 "CMDS: "
screen t | grep -q "Done. Press any key" && fail "Esc showed the Done line"
wait_row t 1 "MS-DOS Drive"

# Erase: the questions word for word; N keeps, Y erases.
keys t Up
keys t e
wait_row t 23 "Ok to Erase  subdirectory SUB?"
[ "$(row t 23)" = "Ok to Erase  subdirectory SUB?  (Y/N) N" ] || fail "question: '$(row t 23)'"
keys t n
sleep 0.5
[ -d "$work/c/work/SUB" ] || fail "N erased the directory"
keys t Down Down e
wait_row t 23 "Ok to Erase OLD.TXT?"
[ "$(row t 23)" = "Ok to Erase OLD.TXT?  (Y/N) N" ] || fail "question: '$(row t 23)'"
keys t y
i=0
while [ -e "$work/c/work/OLD.TXT" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
[ -e "$work/c/work/OLD.TXT" ] && fail "Y did not erase OLD.TXT"
sleep 0.5
screen t | grep -q "OLD" && fail "the pane still shows OLD.TXT"
[ -e "$work/c/work/LONG.TXT" ] || fail "LONG.TXT is gone"

keys t q
wait_row t 23 "Ok to quit?"
keys t y
session_end
