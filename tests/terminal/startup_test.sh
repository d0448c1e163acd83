#!/bin/sh
# ztmac in tmux at 80 x 25 with COM1 on a pseudo-terminal that nothing
# answers: the main screen's fixed rows, Quit by Q and by Enter on the
# command cursor, the terminal given back (after Quit, a signal and a failed
# start-up), and the start-up refusals (no serial port, a small terminal).
# Usage: startup_test.sh BIN_DIR
bin=$(cd "${1:?bin dir}" && pwd)
sock=ztmac_startup_$$
export LC_ALL=C.UTF-8
work=$(mktemp -d)
failures=0
holder=

cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

. "$(dirname "$0")/session.sh"
expect_row() {
  got=$(row "$1" "$2")
  [ "$got" = "$3" ] || fail "row $2: got '$got', expected '$3'"
}
# settle_row TARGET ROW TEXT: until the row reads TEXT (5 s at most), then as expect_row.
settle_row() {
  i=0
  while [ $i -lt 50 ] && [ "$(row "$1" "$2")" != "$3" ]; do sleep 0.1; i=$((i + 1)); done
  expect_row "$@"
}

hold_pty

start() {  # start NAME COLUMNS ROWS: a shell in a fresh tmux window
  tmux -L "$sock" new-session -d -s "$1" -x "$2" -y "$3" -c "$work" \
    "env -u LANG -u LC_ALL PS1='$ ' sh"
  sleep 0.2
}
run_ztmac() {  # run_ztmac NAME COM1 [ARGS]: ztmac, then its exit code and the terminal modes
  t=$1; com1=$2; shift 2
  rm -f "$work/after.$t"
  tmux -L "$sock" send-keys -t "$t" \
    "stty -g >before.$t; ZTMAC_COM1=$com1 ZTMAC_COM2=/nonexistent sh -c 'echo \$\$ >pid.$t; exec $bin/ztmac $*'; echo EXIT=\$?; stty -g >after.$t" Enter
}

# settled FILE: until the shell has written FILE (the modes after the run).
settled() {
  i=0
  while [ $i -lt 50 ] && [ ! -s "$work/$1" ]; do sleep 0.1; i=$((i + 1)); done
  sleep 0.1
}
line() { printf '%*s' "$1" '' | sed 's/ /═/g'; }

# --- the main screen and Quit by Q -------------------------------------------
start main 80 25
run_ztmac main "$pty"
wait_for main "COM1: 57600" || exit 1
title=$(row main 0)
case "$title" in
  "ZANTOR Mac  V(2.00)"*) ;;
  *) fail "title: '$title'" ;;
esac
[ "$(printf '%s' "$title" | cut -c74-80 | tr -d ' ')" = "" ] || fail "columns 73-79 of the title are not blank"
r1=$(row main 1)
case "$r1" in
  "$(line 5) MS-DOS Drive (C:)"*" Free $(line 2)╦$(line 6) Macintosh "*" Free $(line 7)") ;;
  *) fail "row 1: '$r1'" ;;
esac
r22=$(row main 22)
case "$r22" in
  "═ C:\\"*"╩═  $(line 36)") ;;
  *) fail "row 22: '$r22'" ;;
esac
expect_row main 23 "  COM1: 57600"
expect_row main 24 "CMDS: Help Log Tree Copy X-late Wildcopy Group Options View Erase Rename Quit"
# Colours: the selected command word black on light grey, the title bright.
esc=$(printf '\033')
colours=$(tmux -L "$sock" capture-pane -e -p -t main)
printf '%s\n' "$colours" | sed -n 25p | grep -qE "CMDS: ${esc}\[(30m${esc}\[47m|30;47m)Help" ||
  fail "selected word not black on grey: $(printf '%s\n' "$colours" | sed -n 25p | cat -v)"
printf '%s\n' "$colours" | sed -n 1p | grep -qE "^${esc}\[(1m|97m|1;37m)" ||
  fail "title not bright: $(printf '%s\n' "$colours" | sed -n 1p | cat -v)"
for r in 2 11 21; do
  [ "$(row main $r | sed "s/^.\{40\}\(.\).*/\1/")" = "║" ] || fail "row $r column 40"
done

tmux -L "$sock" send-keys -t main q
wait_for main "Ok to quit?  (Y/N) N"
tmux -L "$sock" send-keys -t main n
settle_row main 23 "  COM1: 57600"
tmux -L "$sock" send-keys -t main Q
wait_for main "Ok to quit?"
tmux -L "$sock" send-keys -t main y
wait_for main "EXIT=0"
settled after.main
screen main | grep -q "^\$ *$" || fail "no shell prompt after Quit"
cmp -s "$work/before.main" "$work/after.main" || fail "terminal modes not restored"
screen main | grep -q 'CMDS:' && fail "the program's screen was left behind"

# --- Enter on Quit; Backspace on Help wraps to Quit ------------------------------
tmux -L "$sock" send-keys -t main clear Enter
run_ztmac main "$pty"
wait_for main "COM1: 57600"
tmux -L "$sock" send-keys -t main BSpace Enter
wait_for main "Ok to quit?  (Y/N) N"
tmux -L "$sock" send-keys -t main Escape
settle_row main 23 "  COM1: 57600"
tmux -L "$sock" send-keys -t main Enter
wait_for main "Ok to quit?"
tmux -L "$sock" send-keys -t main Y
wait_for main "EXIT=0"

# --- a signal ends it with the terminal given back -----------------------------
tmux -L "$sock" send-keys -t main clear Enter
run_ztmac main "$pty"
wait_for main "COM1: 57600"
kill -TERM "$(cat "$work/pid.main")"
wait_for main "EXIT=143"
settled after.main
cmp -s "$work/before.main" "$work/after.main" || fail "terminal modes not restored after SIGTERM"
screen main | grep -q 'CMDS:' && fail "the program's screen was left behind after SIGTERM"

# --- no serial port opens: the fatal message and exit code 69 -------------------
tmux -L "$sock" send-keys -t main clear Enter
run_ztmac main /nonexistent/ttyS0
wait_for main "EXIT=69"
settled after.main
screen main | grep -q "^No Serial Port Found\.\.\.$" || { fail "no serial port message"; screen main; }
cmp -s "$work/before.main" "$work/after.main" || fail "terminal modes not restored after a failed start-up"
screen main | grep -q 'CMDS:' && fail "the program's screen was left behind after a failed start-up"

# --- a terminal smaller than 80 x 25 is refused, left as it was ----------------
start small 70 20
run_ztmac small "$pty"
wait_for small "EXIT=69"
settled after.small
screen small | grep -q "at least 80 x 25 (this one is 70 x 20)" || fail "no size message"
cmp -s "$work/before.small" "$work/after.small" || fail "small terminal's modes changed"

if [ $failures -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "startup test ok"
