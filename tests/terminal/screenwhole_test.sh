#!/bin/sh
# The main screen stays whole in ztmac (tmux, 80 x 25): a Log answer longer
# than the message line stays on it; a long PC path leaves the frame intact
# when a shorter one follows; a drive alone whose disk is not ready gives
# one box and leaves the previous drive; a Macintosh listing that the
# partner's silence cuts short is reported and the pane follows the link.
# Usage: screenwhole_test.sh BIN_DIR
bin=$(cd "${1:?usage: screenwhole_test.sh BIN_DIR}" && pwd)
. "$(dirname "$0")/session.sh"
need_programs ztmac macpartner
session_begin "screen whole test"

# Drive C: the temporary folder; a folder deep enough for a path of 43
# characters; drive A: a folder that is not there (no disk).
deep=WORK/FOLDER01/FOLDER02/FOLDER03/FOLDER04
mkdir -p "$work/c/$deep"
# The Macintosh side: one volume of 31 entries.
mkdir -p "$work/mac/Disk"
i=100
while [ $i -lt 131 ]; do : >"$work/mac/Disk/Entry $i"; i=$((i + 1)); done
start_partner "$work/mac" --silent-after 800
start_ztmac main "$work/c/WORK" ZTMAC_DRIVE_A="$work/nodisk"
wait_row main 22 'C:\WORK '
title=$(row main 0)
frame=$(row main 1)

# 1. A 260-character answer: the message line shows its end, the title and
#    the frame above stay as they were.
keys main L
wait_row main 23 "Log to:"
answer=$(printf 'x%.0s' $(seq 1 250))ABCDEFGHIJ
text main "$answer"
wait_row main 23 "xABCDE"
[ "$(row main 23)" = "Log to: $(printf 'x%.0s' $(seq 1 66))ABCDE" ] ||
  fail "the message line does not end with the answer's end: '$(row main 23)'"
[ "$(row main 0)" = "$title" ] || fail "the title changed: '$(row main 0)'"
[ "$(row main 1)" = "$frame" ] || fail "the top frame changed: '$(row main 1)'"
row main 24 | grep -q '^CMDS: ' || fail "the command bar changed: '$(row main 24)'"
keys main Escape
wait_row main 23 "COM1"

# 2. A path of 43 characters (the Macintosh field overwrites it from column
#    42), then the root: the frame at columns 39-41 of row 22 is whole again.
keys main L
wait_row main 23 "Log to:"
text main '\WORK\FOLDER01\FOLDER02\FOLDER03\FOLDER04'
keys main Enter
wait_row main 22 'C:\WORK\FOLDER01\FOLDER02\FOLDER03\FOLDE'

keys main L
wait_row main 23 "Log to:"
text main '\'
keys main Enter
wait_row main 22 ' C:\ '
[ "$(row main 22 | sed 's/^.\{39\}\(...\).*/\1/')" = "═╩═" ] ||
  fail "row 22 at columns 39-41: '$(row main 22)'"

# 3. Drive A: alone, its disk not ready: one box; Abort gives the error and
#    C: stays.
keys main L
wait_row main 23 "Log to:"
text main 'A:'
keys main Enter
wait_row main 10 "Drive A: Drive not ready"
keys main a
wait_row main 23 "Directory/Folder does not exist."
row main 10 | grep -q "Drive not ready" && fail "the box came again"
keys main Space
wait_row main 23 "COM1"
wait_row main 1 "MS-DOS Drive (C:)"
wait_row main 22 ' C:\ '

# 4. The volume of 31 entries: the partner falls silent on the way; the
#    error is shown, then the pane shows the link lines. (A wait for an
#    acknowledgement that does not end by itself is ended with Esc.)
mkey main Right "Disk" 5
mkey main L "Log to: Disk" 5
keys main Enter
i=0
while [ $i -lt 150 ] && ! row main 23 | grep -qF "Communication error!"; do
  sleep 0.1; i=$((i + 1))
done
if [ $i -eq 150 ]; then
  keys main Escape
  wait_row main 23 "Copy aborted...."
fi
keys main Space
wait_row main 9 "Attempting link to Macintosh...."
row main 4 | grep -q "Entry" && fail "part of the folder is still shown"

session_end
