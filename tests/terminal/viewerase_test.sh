#!/bin/sh
# View and Erase in a real terminal: ztmac in tmux (80 x 25) against
# macpartner. A long file scrolls, a key pauses it, Enter leaves it paused,
# another key resumes it and Esc ends the view without the "Done" line; the
# erase questions read word for word and only a Y erases.
# Usage: viewerase_test.sh BIN_DIR
set -u
bin=$(cd "${1:?usage: viewerase_test.sh BIN_DIR}" && pwd)
for p in ztmac macpartner; do
  [ -x "$bin/$p" ] || { echo "FAIL: $bin/$p not built"; exit 1; }
done
export LC_ALL=C.UTF-8
sock=ztmac_viewerase_$$
work=$(mktemp -d)
failures=0
partner=""
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null
  [ -n "$partner" ] && kill "$partner" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
. "$(dirname "$0")/session.sh"

check() { [ "$failures" = 0 ] || { screen t; exit 1; }; }
keys() { tmux -L "$sock" send-keys -t t "$@"; }
wait_row() {  # wait_row ROW TEXT: until row ROW holds TEXT (5 s at most)
  i=0
  while [ $i -lt 50 ]; do
    row t "$1" | grep -qF -- "$2" && return 0
    sleep 0.1; i=$((i + 1))
  done
  fail "row $1 does not show '$2'"; screen t; exit 1
}

# Drive C: WORK with a long text file, a file and a directory to erase.
mkdir -p "$work/c/work/SUB" "$work/mac/Disk"
awk 'BEGIN { for (i = 1; i <= 400000; i++) printf "line %06d of the long file\r\n", i }' \
  >"$work/c/work/LONG.TXT"
echo old >"$work/c/work/OLD.TXT"

"$bin/macpartner" --root "$work/mac" --pty >"$work/pty" 2>"$work/partner.log" &
partner=$!
i=0
while [ ! -s "$work/pty" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
[ -s "$work/pty" ] || { echo "FAIL: macpartner printed no pseudo-terminal"; exit 1; }
tmux -L "$sock" -f /dev/null new-session -d -s t -x 80 -y 25 \
  "cd '$work/c/work' && ZTMAC_DRIVE_C='$work/c' ZTMAC_COM1='$(head -n 1 "$work/pty")' ZTMAC_COM2=/nonexistent '$bin/ztmac'; sleep 30"
wait_for t 'C:\WORK'
wait_row 2 " Disk"

# The PC pane: . .. SUB LONG.TXT OLD.TXT.
keys Down Down Down v
wait_row 24 "Press Any Key to Start/Stop Scrolling, <ESC> to Exit."
[ "$(row t 24)" = "             Press Any Key to Start/Stop Scrolling, <ESC> to Exit." ] ||
  fail "the hint row reads '$(row t 24)'"
wait_for t "line 0"
keys p
sleep 0.5
paused=$(screen t)
sleep 0.5
[ "$(screen t)" = "$paused" ] || fail "a key did not stop the scrolling"
keys Enter
sleep 0.5
[ "$(screen t)" = "$paused" ] || fail "Enter resumed the scrolling"
echo "$paused" | grep -q '^line [0-9]\{6\} of the long file$' || fail "the lines are not shown whole"
keys r
sleep 0.5
[ "$(screen t)" != "$paused" ] || fail "a second key did not resume the scrolling"
row t 22 | grep -q "^line [0-9]" || fail "not scrolling at the bottom"
check
keys Escape
wait_row 24 "CMDS: "
screen t | grep -q "Done. Press any key" && fail "Esc showed the Done line"
wait_row 1 "MS-DOS Drive"
check

# Erase: the questions word for word; N keeps, Y erases.
keys Up
keys e
wait_row 23 "Ok to Erase  subdirectory SUB?"
[ "$(row t 23)" = "Ok to Erase  subdirectory SUB?  (Y/N) N" ] || fail "question: '$(row t 23)'"
keys n
sleep 0.5
[ -d "$work/c/work/SUB" ] || fail "N erased the directory"
keys Down Down e
wait_row 23 "Ok to Erase OLD.TXT?"
[ "$(row t 23)" = "Ok to Erase OLD.TXT?  (Y/N) N" ] || fail "question: '$(row t 23)'"
keys y
i=0
while [ -e "$work/c/work/OLD.TXT" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
[ -e "$work/c/work/OLD.TXT" ] && fail "Y did not erase OLD.TXT"
sleep 0.5
screen t | grep -q "OLD" && fail "the pane still shows OLD.TXT"
[ -e "$work/c/work/LONG.TXT" ] || fail "LONG.TXT is gone"
check

keys q
wait_row 23 "Ok to quit?"
keys y
[ "$failures" = 0 ] || exit 1
echo "view and erase terminal tests passed"
