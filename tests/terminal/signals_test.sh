#!/bin/sh
# ztmac in tmux ended by each signal whose default ends a process: the
# terminal's modes (stty -a) and the serial line's are as before the run;
# SIGPIPE is ignored. Stopped from outside (SIGSTOP) and continued with fg,
# it takes the terminal back: the screen is redrawn and keys work again.
# Usage: signals_test.sh BIN_DIR
bin=$(cd "${1:?usage: signals_test.sh BIN_DIR}" && pwd)
. "$(dirname "$0")/session.sh"
need_programs ztmac
session_begin "signals test"

hold_pty
# t: the window the cases run in, a shell with the prompt "$ ".
start_window sig
t=sig

# run_ztmac [AFTER]: ztmac on COM1 = the held line, then AFTER (by default
# its exit code and the modes).
run_ztmac() {
  rm -f "$work/after" "$work/pid"
  stty -a -F "$pty" >"$work/line.before"
  keys "$t" \
    "clear; ulimit -c 0; stty -a >before; ZTMAC_COM1=$pty ZTMAC_COM2=/nonexistent sh -c 'echo \$\$ >pid; exec $bin/ztmac'; ${1:-echo EXIT=\$?; stty -a >after}" Enter
  wait_for "$t" "COM1: 57600" || return 1
  wait_file "$work/pid"
}
# modes_restored WHAT: the terminal's and the line's modes as before the run.
modes_restored() {
  wait_file "$work/after"
  cmp -s "$work/before" "$work/after" || {
    fail "terminal modes not restored after $1: $(diff "$work/before" "$work/after" | tr '\n' ' ')"
    keys "$t" "stty sane" C-j  # so that the next cases can run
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
keys "$t" q
wait_for "$t" "Ok to quit?"
keys "$t" y
wait_for "$t" "EXIT=0"
modes_restored "Quit after SIGPIPE"

# --- stopped from outside, then fg: the screen comes back and keys work --------
# Under bash, which sets its own terminal modes while a job is stopped. The
# shell goes on with its command line when the program stops: the modes are
# read after fg and Quit instead.
start_window stop 80 25 "env -u LANG -u LC_ALL PS1='$ ' bash --norc --noprofile"
t=stop
run_ztmac 'echo EXIT=$?'
pid=$(cat "$work/pid")
kill -STOP "$pid"
wait_for "$t" "EXIT=$((128 + 19))"
keys "$t" "clear; fg" C-j
i=0
while [ $i -lt 50 ] && [ "$(ps -o stat= -p "$pid" | cut -c1)" = T ]; do sleep 0.1; i=$((i + 1)); done
wait_for "$t" "CMDS: Help Log Tree"
wait_for "$t" "COM1: 57600"
keys "$t" q
wait_for "$t" "Ok to quit?"
keys "$t" y
i=0
while [ $i -lt 50 ] && kill -0 "$pid" 2>/dev/null; do sleep 0.1; i=$((i + 1)); done
kill -0 "$pid" 2>/dev/null && fail "Quit after fg did not end the program"
keys "$t" "stty -a >after" Enter
modes_restored "SIGSTOP, fg and Quit"

session_end
