#!/bin/sh
# ztmac on terminals and lines that are not what it expects: no TERM or one
# that cannot place the cursor, a regular file or its own terminal named as
# the serial port, keys the terminal type does not name, unknown keys and
# mouse reports, the terminal made too small while it runs, and the
# terminal going away without a hang-up signal reaching the program.
# Usage: startup_odd_test.sh BIN_DIR
bin=$(cd "${1:?usage: startup_odd_test.sh BIN_DIR}" && pwd)
. "$(dirname "$0")/session.sh"
need_programs ztmac
session_begin "odd start-up test"
# The ztmac started on a window's terminal in a session of its own.
session_cleanup_extra() { [ -s "$work/hup.pid" ] && kill -9 "$(cat "$work/hup.pid")" 2>/dev/null; }

hold_pty

start_window main
run() {  # run ENV...: ztmac with the environment changes, then its exit code and the modes
  rm -f "$work/after"
  keys main "clear; stty -g >before; env $* ZTMAC_COM1=$pty ZTMAC_COM2=/nonexistent $bin/ztmac; echo EXIT=\$?; stty -g >after" Enter
}

# --- terminal types it cannot use: refused, the terminal as it was -------------
run -u TERM
wait_for main "EXIT=69"
screen main | grep -qF "ztmac: the terminal type is not set (TERM)." || fail "no message without TERM"
run TERM=dumb
wait_for main "EXIT=69"
settled after
screen main | grep -qF "ztmac: the terminal type dumb cannot place the cursor (TERM)." || fail "no message for TERM=dumb"
cmp -s "$work/before" "$work/after" || fail "TERM=dumb: terminal modes changed"

# --- a regular file named as the port is not a port, and is left alone ---------
printf 'keep\n' >"$work/notaport"
rm -f "$work/after"
keys main "clear; ZTMAC_COM1=$work/notaport ZTMAC_COM2=/nonexistent $bin/ztmac; echo EXIT=\$?" Enter
wait_for main "EXIT=69"
screen main | grep -q "^No Serial Port Found\.\.\.$" || fail "a regular file counted as a serial port"
[ "$(cat "$work/notaport")" = "keep" ] || fail "the regular file was written to"

# Nor is the terminal the program runs on.
run_own() {
  rm -f "$work/after"
  keys main "clear; stty -g >before; ZTMAC_COM1=$1 ZTMAC_COM2=/nonexistent $bin/ztmac; echo EXIT=\$?; stty -g >after" Enter
  wait_for main "EXIT=69"
  settled after
  screen main | grep -q "^No Serial Port Found\.\.\.$" || fail "its own terminal $1 counted as a serial port"
  cmp -s "$work/before" "$work/after" || fail "its own terminal $1 as the port: modes changed"
}
run_own /dev/tty
run_own "$(on_server display -p -t main '#{pane_tty}')"

# --- keys a PC keyboard lacks give nothing ------------------------------------
run
wait_for main "CMDS: Help" || session_end
settle_row main 23 "  COM1: 57600"
# Unknown keys' sequences and mouse reports nobody asked for give no key.
keys main l
wait_for main "Log to:"
keys main -H 1b 5b 4d 20 21 21             # mouse, three bytes
keys main -H 1b 5b 3c 30 3b 31 30 3b 35 4d # mouse, decimal
keys main -H 1b 5b 39 39 7e 1b 4f 51       # unknown keys
keys main F5 a b
settle_row main 23 "Log to: ab"
keys main Escape
settle_row main 23 "  COM1: 57600"

keys main q
wait_for main "Ok to quit?"
keys main y
wait_for main "EXIT=0"

# Keys whose sequences the terminal type does not name still arrive as keys
# (vt100 knows no "Esc [ D" for Left, which removes the last character).
run TERM=vt100
wait_for main "CMDS: Help" || session_end
settle_row main 23 "  COM1: 57600"
keys main l
wait_for main "Log to:"
keys main a b c d
keys main -H 1b 5b 44 1b 5b 34 7e   # Left, End
settle_row main 23 "Log to: abc"
keys main Escape
settle_row main 23 "  COM1: 57600"

# --- too small while running: says so; large enough again: the screen is back --
on_server resize-window -t main -x 60 -y 20
wait_for main "ZTMAC needs a terminal of at least 80 x 25 (this one is 60 x"
on_server resize-window -t main -x 80 -y 25
settle_row main 24 "CMDS: Help Log Tree Copy X-late Wildcopy Group Options View Erase Rename Quit"
settle_row main 23 "  COM1: 57600"
keys main q
wait_for main "Ok to quit?"
keys main y
wait_for main "EXIT=0"

# --- the terminal goes away and no hang-up signal comes: the program ends ----
# (ztmac in a session of its own, on a window's terminal that is then closed)
alive() {  # alive PID: running (an ended process not yet waited for is not)
  st=$(ps -o stat= -p "$1" 2>/dev/null)
  [ -n "$st" ] && [ "${st#Z}" = "$st" ]
}
on_server new-window -d -t main -n gone "tty >$work/gone.tty; exec sleep 600"
wait_file "$work/gone.tty"
gone=$(cat "$work/gone.tty")
TERM=xterm ZTMAC_COM1=$pty ZTMAC_COM2=/nonexistent \
  setsid sh -c "echo \$\$ >$work/hup.pid; exec $bin/ztmac" <"$gone" >"$gone" 2>/dev/null &
wait_file "$work/hup.pid"
sleep 1
hup=$(cat "$work/hup.pid")
alive "$hup" || fail "ztmac did not start on the window's terminal"
on_server kill-window -t main:gone
i=0
while alive "$hup" && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
alive "$hup" && fail "still running 5 s after its terminal went away"

session_end
