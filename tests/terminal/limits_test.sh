#!/bin/sh
# Paths at their limits in a real terminal: ztmac in tmux (80 x 25) against
# macpartner on temporary folders. The PC tree with a symbolic link back to
# its root is scanned to its end, the link shown without children; a
# Macintosh folder path past the 255 characters the pane keeps is refused
# with its message by Log and by the Tree, and the pane stays in the folder
# its path row names. $1 is the folder of the programs.
set -u
bin=$(cd "${1:?usage: limits_test.sh BIN_DIR}" && pwd)
. "$(dirname "$0")/session.sh"
need_programs ztmac macpartner
session_begin limits
stop_on_failure=1
fail_screen=t

# Drive C: A with the child X, and LOOP whose UP leads back to LOOP.
mkdir -p "$work/c/A/X" "$work/c/LOOP"
ln -s .. "$work/c/LOOP/UP"
# The Macintosh side: folders of 31-character names eight deep ("Disk:"
# and seven of them make 229 characters, the eighth 261), and beside the
# eighth a folder "Level", where a path cut at 255 characters could lead.
level() { echo "Level $1 folder name of 31 chars"; }
path="$work/mac/Disk"
answer="Disk"
for n in 1 2 3 4 5 6 7 8; do
  path="$path/$(level $n)"
  mkdir -p "$path"
  [ $n -le 7 ] && answer="$answer:$(level $n)"
  [ $n = 7 ] && mkdir "$path/Level"
done

start_partner "$work/mac"
start_ztmac t "$work/c/A"
wait_for t "MS-DOS Drive"
wait_for t "Disk"

# 1. The PC tree: the scan ends, UP is an entry without children.
keys t T
wait_for t "LOCAL DIRECTORY TREE OF C:"
expect_row t 2 " ├A────────────X"
expect_row t 3 " └LOOP─────────UP"
expect_row t 4 ""
keys t Q
wait_for t "MS-DOS Drive"

# 2. Log onto the seventh level by its whole path, then the eighth: refused.
keys t Right
sleep 1
mkey t L "Log to:"
text t "$answer"
keys t Enter
wait_row t 22 "$(level 7)"
wait_row t 5 "Level        <FOLDR>"
mkey t L "Log to:"
text t "$(level 8)"
keys t Enter
wait_row t 23 "Path or name too long!"
keys t Enter
sleep 0.5
row t 22 | grep -qF "+:$(level 7) " || fail "the path row left the seventh level"
mac_cell t 5 | grep -qF "Level        <FOLDR>" || fail "the pane no longer lists the seventh level"

# 3. The Tree: the eighth level is shown; Log on it is refused as well, and
#    the pane is still in the seventh level afterwards, not in "Level".
keys t T
wait_for t "LOCAL FOLDER TREE OF Disk"
keys t End
sleep 0.3
keys t L
wait_row t 23 "Path or name too long!"
keys t Enter
sleep 0.3
keys t Q
wait_for t "Macintosh"
sleep 1
row t 22 | grep -qF "+:$(level 7) " || fail "after the tree the path row left the seventh level"
mac_cell t 5 | grep -qF "Level        <FOLDR>" || fail "after the tree the pane lists another folder"

session_end
