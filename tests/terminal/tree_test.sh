#!/bin/sh
# The Tree command in a real terminal: ztmac in tmux (80 x 25) against
# macpartner on temporary folders; the drawing row by row on both panes,
# Make-folder and Erase-folder reaching the partner's root. $1 is the folder
# of the programs.
set -u
bin=$(cd "${1:?usage: tree_test.sh BIN_DIR}" && pwd)
for p in ztmac macpartner; do
  [ -x "$bin/$p" ] || { echo "FAIL: $bin/$p not built"; exit 1; }
done
export LC_ALL=C.UTF-8

tmp=$(mktemp -d)
sock=tree$$
partner=""
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null
  [ -n "$partner" ] && kill "$partner" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT INT TERM

screen() { tmux -L "$sock" capture-pane -p -t t 2>/dev/null; }
row() { screen | sed -n "$(($1 + 1))p"; }
fail() {
  echo "FAIL: $*"
  echo "---- screen"
  screen
  echo "----"
  exit 1
}
wait_for() {
  i=0
  while [ $i -lt "${2:-50}" ]; do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
    i=$((i + 1))
  done
  fail "no \"$1\" on the screen"
}
# row_is ROW TEXT: row ROW, trailing blanks left out, is TEXT.
row_is() {
  [ "$(row "$1" | sed 's/ *$//')" = "$2" ] || fail "row $1 is not '$2'"
}
keys() { tmux -L "$sock" send-keys -t t "$@"; }
text() { tmux -L "$sock" send-keys -t t -l "$1"; }

# Drive C: A with the only child X, B, and D; the program starts in A.
mkdir -p "$tmp/c/A/X" "$tmp/c/B" "$tmp/c/D"
echo hello >"$tmp/c/README.TXT"
# The Macintosh side: one volume with two folders, one of them nested.
mkdir -p "$tmp/mac/Disk/Letters/Old" "$tmp/mac/Disk/Projects"

"$bin/macpartner" --root "$tmp/mac" --pty >"$tmp/pty" 2>"$tmp/partner.log" &
partner=$!
i=0
while [ ! -s "$tmp/pty" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
[ -s "$tmp/pty" ] || fail "macpartner printed no pseudo-terminal"
ln -sfn "$(head -n 1 "$tmp/pty")" "$tmp/com1"

tmux -L "$sock" -f /dev/null new-session -d -s t -x 80 -y 25 \
  "cd '$tmp/c/A' && ZTMAC_DRIVE_C='$tmp/c' ZTMAC_COM1='$tmp/com1' ZTMAC_COM2=/nonexistent '$bin/ztmac'; sleep 30"
wait_for "MS-DOS Drive"
wait_for "Disk"

# 1. T on the PC pane: the title, the root line, the rows, the tree bar.
keys T
wait_for "LOCAL DIRECTORY TREE OF C:"
row_is 1 " C:"
row_is 2 " ├A────────────X"
row_is 3 " ├B"
row_is 4 " └D"
row 24 | grep -qF "Change-drive" || fail "the PC tree bar"
# A refusal with the selection on the root line stays on the message line
# until the next key.
keys C
wait_for "Change to drive?"
text "q"
keys Enter
sleep 0.5
row_is 23 "Invalid drive"

# 2. Make-dir under D: the new directory on D's row, on the disk too.
keys Down Down Down M
wait_for "Make new directory:"
text "new"
keys Enter
wait_for "└D────────────NEW"
[ -d "$tmp/c/D/NEW" ] || fail "D/NEW was not made"
# Erase it again: the question, then the row as before.
keys E
wait_for "Ok to erase?"
keys y
sleep 0.5
row_is 4 " └D"
[ -d "$tmp/c/D/NEW" ] && fail "D/NEW was not removed"

# 3. Q back to the main screen, the PC pane still in A.
keys Q
wait_for "MS-DOS Drive"
row 22 | grep -qF 'C:\A' || fail "the PC pane is not in C:\\A after the tree"

# 4. T on the Macintosh pane at volume level enters the volume under the bar.
keys Right
sleep 1
keys T
wait_for "LOCAL FOLDER TREE OF Disk"
row_is 1 " Disk"
row_is 2 " ├Letters──────Old"
row_is 3 " └Projects"
row 24 | grep -qF "Make-folder" || fail "the Macintosh tree bar"
keys Down Down M
wait_for "Make new folder:"
text "Drafts"
keys Enter
wait_for "└Projects─────Drafts"
[ -d "$tmp/mac/Disk/Projects/Drafts" ] || fail "the folder Drafts was not made in the partner's root"
keys E
wait_for "Ok to erase?"
keys y
sleep 0.5
row_is 3 " └Projects"
[ -d "$tmp/mac/Disk/Projects/Drafts" ] && fail "the folder Drafts was not removed"
keys Q
wait_for "Macintosh"
exit 0
