#!/bin/sh
# The Tree command in a real terminal: ztmac in tmux (80 x 25) against
# macpartner on temporary folders; the drawing row by row on both panes,
# Make-folder and Erase-folder reaching the partner's root. $1 is the folder
# of the programs.
set -u
bin=$(cd "${1:?usage: tree_test.sh BIN_DIR}" && pwd)
. "$(dirname "$0")/session.sh"
need_programs ztmac macpartner
session_begin tree
stop_on_failure=1
fail_screen=t

# Drive C: A with the only child X, B, and D; the program starts in A.
mkdir -p "$work/c/A/X" "$work/c/B" "$work/c/D"
echo hello >"$work/c/README.TXT"
# The Macintosh side: one volume with two folders, one of them nested.
mkdir -p "$work/mac/Disk/Letters/Old" "$work/mac/Disk/Projects"

start_partner "$work/mac"
start_ztmac t "$work/c/A"
wait_for t "MS-DOS Drive"
wait_for t "Disk"

# 1. T on the PC pane: the title, the root line, the rows, the tree bar.
keys t T
wait_for t "LOCAL DIRECTORY TREE OF C:"
expect_row t 1 " C:"
expect_row t 2 " ├A────────────X"
expect_row t 3 " ├B"
expect_row t 4 " └D"
row t 24 | grep -qF "Change-drive" || fail "the PC tree bar"
# A refusal with the selection on the root line stays on the message line
# until the next key.
keys t C
wait_for t "Change to drive?"
text t "q"
keys t Enter
sleep 0.5
expect_row t 23 "Invalid drive"

# 2. Make-dir under D: the new directory on D's row, on the disk too.
keys t Down Down Down M
wait_for t "Make new directory:"
text t "new"
keys t Enter
wait_for t "└D────────────NEW"
[ -d "$work/c/D/NEW" ] || fail "D/NEW was not made"
# Erase it again: the question, then the row as before.
keys t E
wait_for t "Ok to erase?"
keys t y
sleep 0.5
expect_row t 4 " └D"
[ -d "$work/c/D/NEW" ] && fail "D/NEW was not removed"

# 3. Q back to the main screen, the PC pane still in A.
keys t Q
wait_for t "MS-DOS Drive"
row t 22 | grep -qF 'C:\A' || fail "the PC pane is not in C:\\A after the tree"

# 4. T on the Macintosh pane at volume level enters the volume under the bar.
keys t Right
sleep 1
keys t T
wait_for t "LOCAL FOLDER TREE OF Disk"
expect_row t 1 " Disk"
expect_row t 2 " ├Letters──────Old"
expect_row t 3 " └Projects"
row t 24 | grep -qF "Make-folder" || fail "the Macintosh tree bar"
keys t Down Down M
wait_for t "Make new folder:"
text t "Drafts"
keys t Enter
wait_for t "└Projects─────Drafts"
[ -d "$work/mac/Disk/Projects/Drafts" ] || fail "the folder Drafts was not made in the partner's root"
keys t E
wait_for t "Ok to erase?"
keys t y
sleep 0.5
expect_row t 3 " └Projects"
[ -d "$work/mac/Disk/Projects/Drafts" ] && fail "the folder Drafts was not removed"
keys t Q
wait_for t "Macintosh"
session_end
