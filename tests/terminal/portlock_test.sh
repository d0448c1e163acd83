#!/bin/sh
# One program per serial line: ztmac holds its COM1 device alone while it
# runs (flock, a lock file holding its PID), a second ztmac or a zt on the
# same device is refused at once naming the holder, and the lock file goes
# when ztmac quits or a signal ends it; one left by a killed ztmac (its
# process gone) is taken over. Usage: portlock_test.sh BIN_DIR
bin=$(cd "${1:?usage: portlock_test.sh BIN_DIR}" && pwd)
. "$(dirname "$0")/session.sh"
need_programs ztmac zt
session_begin "port lock test"
export ZTMAC_LOCK_DIR="$work/locks"
mkdir -p "$ZTMAC_LOCK_DIR" "$work/c"

hold_pty
lock="$ZTMAC_LOCK_DIR/LCK..$(printf '%s' "${pty#/dev/}" | tr / _)"

hdb() { printf '%10d\n' "$1"; }
# started NAME: ztmac in window NAME on the held pseudo-terminal; its PID in
# NAME.pid once it runs.
started() {
  rm -f "$work/$1.pid"
  ztmac_command="sh -c 'echo \$\$ >\"$work/$1.pid\"; exec \"$bin/ztmac\"'" start_ztmac "$1" "$work"
  wait_file "$work/$1.pid" || fail "$1: no PID"
}
gone() {  # gone PID: until the process has ended (5 s)
  _i=0
  while kill -0 "$1" 2>/dev/null && [ $_i -lt 50 ]; do sleep 0.1; _i=$((_i + 1)); done
  ! kill -0 "$1" 2>/dev/null
}
no_lock() {  # no_lock WHAT: until the lock file has gone (5 s)
  _i=0
  while [ -e "$lock" ] && [ $_i -lt 50 ]; do sleep 0.1; _i=$((_i + 1)); done
  [ -e "$lock" ] && fail "$1: the lock file stayed: $(cat "$lock")"
}

# --- the first holds the line, with a lock file of its PID -------------------
started first
wait_for first "CMDS: Help" || session_end
first=$(cat "$work/first.pid")
[ "$(cat "$lock" 2>/dev/null)" = "$(hdb "$first")" ] || fail "lock file: '$(cat "$lock" 2>/dev/null)'"

# --- a second ztmac treats the port as absent and says who holds it ----------
started second
wait_for second "EXIT=69"
screen second | grep -q "^No Serial Port Found\.\.\.$" || fail "second: no start-up error"
screen second | grep -qF "COM1 $pty: in use by PID $first (ztmac)" || fail "second: the holder is not named"

# --- so is zt, with its own exit code ------------------------------------------
"$bin/zt" --port "$pty" ls >"$work/zt.out" 2>"$work/zt.err"
expect "$?" 3 "zt beside ztmac"
expect "$(cat "$work/zt.err")" "zt: $pty: in use by PID $first" "zt's message"
[ "$(cat "$lock" 2>/dev/null)" = "$(hdb "$first")" ] || fail "the refused ones touched the lock file"

# --- a signal that ends ztmac removes its lock file ------------------------------
kill -TERM "$first"
gone "$first" || fail "ztmac did not end on SIGTERM"
no_lock "after SIGTERM"

# --- a lock file whose process is gone is taken over; killed outright, ztmac
# leaves one ------------------------------------------------------------------------
sh -c 'exit 0' &
dead=$!
wait "$dead"
hdb "$dead" >"$lock"
started third
wait_for third "CMDS: Help" || session_end
third=$(cat "$work/third.pid")
[ "$(cat "$lock" 2>/dev/null)" = "$(hdb "$third")" ] || fail "a dead PID's lock file was not taken over"
kill -KILL "$third"
gone "$third"
[ "$(cat "$lock" 2>/dev/null)" = "$(hdb "$third")" ] || fail "no stale lock after SIGKILL"

# --- Quit gives the line back (on a line of its own: the held pseudo-terminal
# stays exclusive after SIGKILL while its holder keeps it open) -------------------
kill "$holder"
rm -f "$work/pty"
hold_pty
lock="$ZTMAC_LOCK_DIR/LCK..$(printf '%s' "${pty#/dev/}" | tr / _)"
started fourth
wait_for fourth "CMDS: Help" || session_end
fourth=$(cat "$work/fourth.pid")
[ "$(cat "$lock" 2>/dev/null)" = "$(hdb "$fourth")" ] || fail "lock file of the fourth: '$(cat "$lock" 2>/dev/null)'"
keys fourth q
wait_for fourth "Ok to quit?"
keys fourth y
wait_for fourth "EXIT=0"
no_lock "after Quit"

session_end
