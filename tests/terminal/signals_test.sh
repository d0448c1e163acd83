#!/bin/sh
# ztmac in tmux ended by each signal whose default ends a process: the
# terminal's modes (stty -a) and the serial line's are as before the run;
# SIGPIPE is ignored. Stopped from outside (SIGSTOP) and continued with fg,
# it takes the terminal back: the screen is redrawn and keys work again.
# Usage: signals_test.sh BIN_DIR
bin=$(cd "${1:?bin dir}" && pwd)
sock=ztmac_signals_$$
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

hold_pty
start() {  # start NAME SHELL: a shell in a fresh tmux window, the target from now on
  tmux -L "$sock" new-session -d -s "$1" -x 80 -y 25 -c "$work" "env -u LANG -u LC_ALL PS1='$ ' $2"
  t=$1
  sleep 0.2
}
start sig sh

# run_ztmac [AFTER]: ztmac on COM1 = the held line, then AFTER (by default
# its exit code and the modes).
run_ztmac() {
  rm -f "$work/after" "$work/pid"
  stty -a -F "$pty" >"$work/line.before"
  tmux -L "$sock" send-keys -t "$t" \
    "clear; ulimit -c 0; stty -a >before; ZTMAC_COM1=$pty ZTMAC_COM2=/nonexistent sh -c 'echo \$\$ >pid; exec $bin/ztmac'; ${1:-echo EXIT=\$?; stty -a >after}" Enter
  wait_for "$t" "COM1: 57600" || return 1
  i=0
  while [ ! -s "$work/pid" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
}
# modes_restored WHAT: the terminal's and the line's modes as before the run.
modes_restored() {
  i=0
  while [ ! -s "$work/after" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
  cmp -s "$work/before" "$work/after" || {
    fail "terminal modes not restored after $1: $(diff "$work/before" "$work/after" | tr '\n' ' ')"
    tmux -L "$sock" send-keys -t "$t" "stty sane" C-j  # so that the next cases can run
  }
  stty -a -F "$pty" >"$work/line.after"
  cmp -s "$work/line.before" "$work/line.after" || fail "line modes not restored after $1"
}

# --- each signal ends it, giving the terminal and the line back ----------------
for entry in USR1:10 ALRM:14 USR2:12 VTALRM:26 PROF:27 XCPU:24 XFSZ:25 IO:29 PWR:30 SYS:31 TRAP:5 HUP:1; do
  name=${entry%:*}
  number=${entry#*:}
  run_ztmac || continue
  kill -"$name" "$(cat "$work/pid")"
  wait_for "$t" "EXIT=$((128 + number))" || continue
  modes_restored "SIG$name"
  screen "$t" | grep -q 'CMDS:' && fail "the program's screen was left behind after SIG$name"
done

# --- SIGPIPE is ignored ------------------------------------------------------
run_ztmac
kill -PIPE "$(cat "$work/pid")"
sleep 0.3
tmux -L "$sock" send-keys -t "$t" q
wait_for "$t" "Ok to quit?"
tmux -L "$sock" send-keys -t "$t" y
wait_for "$t" "EXIT=0"
modes_restored "Quit after SIGPIPE"

# --- stopped from outside, then fg: the screen comes back and keys work --------
# Under bash, which sets its own terminal modes while a job is stopped. The
# shell goes on with its command line when the program stops: the modes are
# read after fg and Quit instead.
start stop "bash --norc --noprofile"
run_ztmac 'echo EXIT=$?'
pid=$(cat "$work/pid")
kill -STOP "$pid"
wait_for "$t" "EXIT=$((128 + 19))"
tmux -L "$sock" send-keys -t "$t" "clear; fg" C-j
i=0
while [ $i -lt 50 ] && [ "$(ps -o stat= -p "$pid" | cut -c1)" = T ]; do sleep 0.1; i=$((i + 1)); done
wait_for "$t" "CMDS: Help Log Tree"
wait_for "$t" "COM1: 57600"
tmux -L "$sock" send-keys -t "$t" q
wait_for "$t" "Ok to quit?"
tmux -L "$sock" send-keys -t "$t" y
i=0
while [ $i -lt 50 ] && kill -0 "$pid" 2>/dev/null; do sleep 0.1; i=$((i + 1)); done
kill -0 "$pid" 2>/dev/null && fail "Quit after fg did not end the program"
tmux -L "$sock" send-keys -t "$t" "stty -a >after" Enter
modes_restored "SIGSTOP, fg and Quit"

if [ $failures -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "signals test ok"
