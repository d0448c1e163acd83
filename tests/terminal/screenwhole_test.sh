#!/bin/sh
# The main screen stays whole in ztmac (tmux, 80 x 25): a Log answer longer
# than the message line stays on it; a long PC path leaves the frame intact
# when a shorter one follows; a drive alone whose disk is not ready gives
# one box and leaves the previous drive; a Macintosh listing that the
# partner's silence cuts short is reported and the pane follows the link.
# Usage: screenwhole_test.sh BIN_DIR
bin=$(cd "${1:?bin dir}" && pwd)
sock=ztmac_whole_$$
export LC_ALL=C.UTF-8
work=$(mktemp -d)
failures=0
partner=

cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null
  [ -n "$partner" ] && kill "$partner" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

. "$(dirname "$0")/session.sh"
# wait_row ROW TEXT [TENTHS]: until row ROW holds TEXT (5 s unless told).
wait_row() {
  i=0
  while [ $i -lt "${3:-50}" ]; do
    row main "$1" | grep -qF -- "$2" && return 0
    sleep 0.1; i=$((i + 1))
  done
  fail "row $1 does not show '$2': '$(row main "$1")'"; return 1
}
keys() { tmux -L "$sock" send-keys -t main "$@"; }
# While the Macintosh pane is active a key typed during a probe may be lost:
# mkey KEY TEXT sends the key until row 23 shows TEXT.
mkey() {
  n=0
  while [ $n -lt 5 ]; do
    keys "$1"
    i=0
    while [ $i -lt 20 ]; do
      row main 23 | grep -qF -- "$2" && return 0
      sleep 0.1; i=$((i + 1))
    done
    n=$((n + 1))
  done
  fail "key $1 did not bring '$2' to row 23"
}

# Drive C: the temporary folder; a folder deep enough for a path of 43
# characters; drive A: a folder that is not there (no disk).
deep=WORK/FOLDER01/FOLDER02/FOLDER03/FOLDER04
mkdir -p "$work/c/$deep"
# The Macintosh side: one volume of 31 entries.
mkdir -p "$work/mac/Disk"
i=100
while [ $i -lt 131 ]; do : >"$work/mac/Disk/Entry $i"; i=$((i + 1)); done
: >"$work/pty"
"$bin/macpartner" --root "$work/mac" --pty --silent-after 800 >"$work/pty" 2>/dev/null &
partner=$!
i=0
while [ ! -s "$work/pty" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
[ -s "$work/pty" ] || { echo "FAIL: macpartner printed no pseudo-terminal"; exit 1; }

tmux -L "$sock" -f /dev/null new-session -d -s main -x 80 -y 25 -c "$work/c/WORK" \
  "env ZTMAC_DRIVE_C=$work/c ZTMAC_DRIVE_A=$work/nodisk ZTMAC_COM1=$(head -n 1 "$work/pty") ZTMAC_COM2=/nonexistent $bin/ztmac; sleep 600"
wait_row 22 'C:\WORK '
title=$(row main 0)
frame=$(row main 1)

# 1. A 260-character answer: the message line shows its end, the title and
#    the frame above stay as they were.
keys L
wait_row 23 "Log to:"
answer=$(printf 'x%.0s' $(seq 1 250))ABCDEFGHIJ
tmux -L "$sock" send-keys -t main -l "$answer"
wait_row 23 "xABCDE"
[ "$(row main 23)" = "Log to: $(printf 'x%.0s' $(seq 1 66))ABCDE" ] ||
  fail "the message line does not end with the answer's end: '$(row main 23)'"
[ "$(row main 0)" = "$title" ] || fail "the title changed: '$(row main 0)'"
[ "$(row main 1)" = "$frame" ] || fail "the top frame changed: '$(row main 1)'"
row main 24 | grep -q '^CMDS: ' || fail "the command bar changed: '$(row main 24)'"
keys Escape
wait_row 23 "COM1"

# 2. A path of 43 characters (the Macintosh field overwrites it from column
#    42), then the root: the frame at columns 39-41 of row 22 is whole again.
keys L
wait_row 23 "Log to:"
tmux -L "$sock" send-keys -t main -l '\WORK\FOLDER01\FOLDER02\FOLDER03\FOLDER04'
keys Enter
wait_row 22 'C:\WORK\FOLDER01\FOLDER02\FOLDER03\FOLDE'

keys L
wait_row 23 "Log to:"
tmux -L "$sock" send-keys -t main -l '\'
keys Enter
wait_row 22 ' C:\ '
[ "$(row main 22 | sed 's/^.\{39\}\(...\).*/\1/')" = "═╩═" ] ||
  fail "row 22 at columns 39-41: '$(row main 22)'"

# 3. Drive A: alone, its disk not ready: one box; Abort gives the error and
#    C: stays.
keys L
wait_row 23 "Log to:"
tmux -L "$sock" send-keys -t main -l 'A:'
keys Enter
wait_row 10 "Drive A: Drive not ready"
keys a
wait_row 23 "Directory/Folder does not exist."
row main 10 | grep -q "Drive not ready" && fail "the box came again"
keys Space
wait_row 23 "COM1"
wait_row 1 "MS-DOS Drive (C:)"
wait_row 22 ' C:\ '

# 4. The volume of 31 entries: the partner falls silent on the way; the
#    error is shown, then the pane shows the link lines. (A wait for an
#    acknowledgement that does not end by itself is ended with Esc.)
mkey Right "Disk"
mkey L "Log to: Disk"
keys Enter
i=0
while [ $i -lt 150 ] && ! row main 23 | grep -qF "Communication error!"; do
  sleep 0.1; i=$((i + 1))
done
if [ $i -eq 150 ]; then
  keys Escape
  wait_row 23 "Copy aborted...."
fi
keys Space
wait_row 9 "Attempting link to Macintosh...."
row main 4 | grep -q "Entry" && fail "part of the folder is still shown"

if [ $failures -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "screen whole test ok"
