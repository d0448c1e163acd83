#!/bin/sh
# ztmac in tmux at 80 x 25 with COM1 on a pseudo-terminal that nothing
# answers: the main screen's fixed rows, Quit by Q and by Enter on the
# command cursor, the terminal given back (after Quit, a signal and a failed
# start-up), and the start-up refusals (no serial port, a small terminal).
# Usage: startup_test.sh BIN_DIR
bin=$(cd "${1:?usage: startup_test.sh BIN_DIR}" && pwd)
. "$(dirname "$0")/session.sh"
need_programs ztmac
session_begin "startup test"

hold_pty

run_ztmac() {  # run_ztmac NAME COM1 [ARGS]: ztmac, then its exit code and the terminal modes
  t=$1; com1=$2; shift 2
  rm -f "$work/after.$t"
  keys "$t" \
    "stty -g >before.$t; ZTMAC_COM1=$com1 ZTMAC_COM2=/nonexistent sh -c 'echo \$\$ >pid.$t; exec $bin/ztmac $*'; echo EXIT=\$?; stty -g >after.$t" Enter
}

# --- the main screen and Quit by Q -------------------------------------------
start_window main 80 25
run_ztmac main "$pty"
wait_for main "COM1: 57600" || session_end
title=$(row main 0)
case "$title" in
  "ZANTOR Mac  V(2.00)"*) ;;
  *) fail "title: '$title'" ;;
esac
[ "$(printf '%s' "$title" | cut -c74-80 | tr -d ' ')" = "" ] || fail "columns 73-79 of the title are not blank"
r1=$(row main 1)
case "$r1" in
  "$(double_line 5) MS-DOS Drive (C:)"*" Free $(double_line 2)╦$(double_line 6) Macintosh "*" Free $(double_line 7)") ;;
  *) fail "row 1: '$r1'" ;;
esac
r22=$(row main 22)
case "$r22" in
  "═ C:\\"*"╩═  $(double_line 36)") ;;
  *) fail "row 22: '$r22'" ;;
esac
expect_row main 23 "  COM1: 57600"
expect_row main 24 "CMDS: Help Log Tree Copy X-late Wildcopy Group Options View Erase Rename Quit"
# Colours: the selected command word black on light grey, the title bright.
colours main 24 | grep -qE 'CMDS: ~\[(30m~\[47m|30;47m)Help' ||
  fail "selected word not black on grey: $(colours main 24)"
colours main 0 | grep -qE '^~\[(1m|97m|1;37m)' || fail "title not bright: $(colours main 0)"
for r in 2 11 21; do
  [ "$(row main $r | sed "s/^.\{40\}\(.\).*/\1/")" = "║" ] || fail "row $r column 40"
done

keys main q
wait_for main "Ok to quit?  (Y/N) N"
keys main n
settle_row main 23 "  COM1: 57600"
keys main Q
wait_for main "Ok to quit?"
keys main y
wait_for main "EXIT=0"
settled after.main
screen main | grep -q "^\$ *$" || fail "no shell prompt after Quit"
cmp -s "$work/before.main" "$work/after.main" || fail "terminal modes not restored"
screen main | grep -q 'CMDS:' && fail "the program's screen was left behind"

# --- Enter on Quit; Backspace on Help wraps to Quit ------------------------------
keys main clear Enter
run_ztmac main "$pty"
wait_for main "COM1: 57600"
keys main BSpace Enter
wait_for main "Ok to quit?  (Y/N) N"
keys main Escape
settle_row main 23 "  COM1: 57600"
keys main Enter
wait_for main "Ok to quit?"
keys main Y
wait_for main "EXIT=0"

# --- a signal ends it with the terminal given back -----------------------------
keys main clear Enter
run_ztmac main "$pty"
wait_for main "COM1: 57600"
kill -TERM "$(cat "$work/pid.main")"
wait_for main "EXIT=143"
settled after.main
cmp -s "$work/before.main" "$work/after.main" || fail "terminal modes not restored after SIGTERM"
screen main | grep -q 'CMDS:' && fail "the program's screen was left behind after SIGTERM"

# --- no serial port opens: the fatal message and exit code 69 -------------------
keys main clear Enter
run_ztmac main /nonexistent/ttyS0
wait_for main "EXIT=69"
settled after.main
screen main | grep -q "^No Serial Port Found\.\.\.$" || { fail "no serial port message"; screen main; }
cmp -s "$work/before.main" "$work/after.main" || fail "terminal modes not restored after a failed start-up"
screen main | grep -q 'CMDS:' && fail "the program's screen was left behind after a failed start-up"

# --- a terminal smaller than 80 x 25 is refused, left as it was ----------------
start_window small 70 20
run_ztmac small "$pty"
wait_for small "EXIT=69"
settled after.small
screen small | grep -q "at least 80 x 25 (this one is 70 x 20)" || fail "no size message"
cmp -s "$work/before.small" "$work/after.small" || fail "small terminal's modes changed"

# --- --help and --version answer on standard output, the screen untouched ------
keys main clear Enter
run_ztmac main "$pty" --help
wait_for main "EXIT=0"
settled after.main
screen main | grep -qx "Usage: ztmac \[/E\]" || { fail "no usage line"; screen main; }
for text in "ZTMAC moves files between this machine and an Apple Macintosh" "/E   the translators" \
  "ZTMAC_COM1, ZTMAC_COM2" "ZTMAC_DRIVE_A ... _G" "PATH  " "README.md"; do
  screen main | grep -qF -- "$text" || fail "--help does not show '$text'"
done
cmp -s "$work/before.main" "$work/after.main" || fail "terminal modes changed by --help"
screen main | grep -q 'CMDS:' && fail "--help started the full screen"
keys main clear Enter
run_ztmac main "$pty" --version
wait_for main "EXIT=0"
screen main | grep -qx "ztmac 2\.00" || { fail "no version line"; screen main; }
# Without a terminal at all, too (standard input and output not a terminal).
"$bin/ztmac" --version </dev/null >"$work/version.out" 2>&1 || fail "--version without a terminal failed"
[ "$(cat "$work/version.out")" = "ztmac 2.00" ] || fail "--version without a terminal: $(cat "$work/version.out")"
"$bin/ztmac" --help </dev/null 2>&1 | head -n 1 | grep -qx "Usage: ztmac \[/E\]" ||
  fail "--help without a terminal"

session_end
