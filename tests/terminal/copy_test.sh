#!/bin/sh
# Copy in a real terminal: ztmac in tmux (80 x 25) against macpartner on
# temporary folders, one file each way; the progress, the summary and the
# files that arrive. $1 is the folder of the programs.
set -u
bin=$(cd "${1:?usage: copy_test.sh BIN_DIR}" && pwd)
for p in ztmac macpartner; do
  [ -x "$bin/$p" ] || { echo "FAIL: $bin/$p not built"; exit 1; }
done
export LC_ALL=C.UTF-8

tmp=$(mktemp -d)
sock=copy$$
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
wait_for() {  # wait_for TEXT [TENTHS]
  i=0
  while [ $i -lt "${2:-50}" ]; do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
    i=$((i + 1))
  done
  fail "no \"$1\" on the screen"
}
keys() { tmux -L "$sock" send-keys -t t "$@"; }
# On the Macintosh pane a key typed during a link probe is lost (as on the
# PC): mkey KEY TEXT sends the key until the message line shows TEXT.
mkey() {
  n=0
  while [ $n -lt 3 ]; do
    keys "$1"
    i=0
    while [ $i -lt 20 ]; do
      row 23 | grep -qF -- "$2" && return 0
      sleep 0.1
      i=$((i + 1))
    done
    n=$((n + 1))
  done
  fail "key $1 did not bring \"$2\" to the message line"
}

mkdir -p "$tmp/mac/Disk" "$tmp/c/work"
# A Macintosh text of 40 lines ended by CR, a PC file of 5,000 bytes.
i=0
while [ $i -lt 40 ]; do printf 'Line %02d of the letter\r' $i; i=$((i + 1)); done >"$tmp/mac/Disk/Letter"
head -c 5000 /dev/urandom >"$tmp/c/work/DATA.BIN"

"$bin/macpartner" --root "$tmp/mac" --pty >"$tmp/pty" 2>"$tmp/partner.log" &
partner=$!
i=0
while [ ! -s "$tmp/pty" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
[ -s "$tmp/pty" ] || fail "macpartner printed no pseudo-terminal"
tmux -L "$sock" -f /dev/null new-session -d -s t -x 80 -y 25 \
  "cd '$tmp/c/work' && ZTMAC_DRIVE_C='$tmp/c' ZTMAC_COM1='$(head -n 1 "$tmp/pty")' ZTMAC_COM2=/nonexistent '$bin/ztmac'; sleep 30"

wait_for "MS-DOS Drive"
wait_for "Disk"
# Into the volume, then onto the letter.
mkey Right "Disk"
mkey L "Log to: Disk"
keys Enter
wait_for "Letter"
mkey Down '::'
mkey Down 'Letter'

# 1. Macintosh to PC: the prompt with the DOS name, progress, summary.
mkey c "Copy  Letter  as   LETTER"
keys Enter
wait_for "Copy complete. Press any key to continue..." 100
screen | grep -qF "Ready to receive Letter as LETTER" || fail "no progress line"
screen | grep -qE "^7 blocks$" || fail "no block estimate (880 bytes: 7 blocks)"
screen | grep -qE "^7$" || fail "the last block number is not 7"
screen | grep -qF "1 File(s) Copied 100% Error Free." || fail "no summary"
keys x
wait_for "LETTER" 50
cmp -s "$tmp/mac/Disk/Letter" "$tmp/c/work/LETTER" || fail "LETTER differs from Letter"

# 2. PC to Macintosh, the target name edited at the prompt.
keys Left
sleep 0.5
keys Down Down
sleep 0.5
keys c
wait_for "Copy  DATA.BIN  as   DATA.BIN"
tmux -L "$sock" send-keys -t t -l "Random Data"
keys Enter
wait_for "Copy complete. Press any key to continue..." 100
screen | grep -qF "Ready to send DATA.BIN as Random Data" || fail "no progress line"
screen | grep -qE "^40 blocks$" || fail "no block estimate (5,000 bytes: 40 blocks)"
screen | grep -qF "1 File(s) Copied 100% Error Free." || fail "no summary"
keys x
wait_for "Random Data" 50
cmp -s "$tmp/c/work/DATA.BIN" "$tmp/mac/Disk/Random Data" || fail "Random Data differs from DATA.BIN"

keys q
wait_for "Ok to quit?"
keys y

# 3. Ended by a signal in the middle of a copy from the Macintosh: the PC
# target, not a whole copy, is not left behind.
head -c 8000000 /dev/urandom >"$tmp/mac/Disk/Big"
tmux -L "$sock" kill-session -t t 2>/dev/null
tmux -L "$sock" -f /dev/null new-session -d -s t -x 80 -y 25 \
  "cd '$tmp/c/work' && ZTMAC_DRIVE_C='$tmp/c' ZTMAC_COM1='$(head -n 1 "$tmp/pty")' ZTMAC_COM2=/nonexistent '$bin/ztmac'; echo EXIT=\$?; sleep 30"
wait_for "MS-DOS Drive"
wait_for "Big"  # the partner is still in Disk
mkey Right ':'
mkey Down '::'
mkey Down 'Big'
mkey c "Copy  Big  as   BIG"
keys Enter
wait_for "62501 blocks" 100
sleep 0.5
screen | grep -qF "Copy complete" && fail "the copy ended before the signal"
kill -TERM "$(pgrep -P "$(tmux -L "$sock" display-message -p -t t '#{pane_pid}')" -x ztmac)"
wait_for "EXIT=143"
[ -e "$tmp/c/work/BIG" ] && fail "a partial BIG ($(wc -c <"$tmp/c/work/BIG") bytes) was left behind"
echo "copy terminal tests passed"
