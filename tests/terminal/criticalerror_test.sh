#!/bin/sh
# The critical-error box in ztmac (tmux, 80 x 25): Log to A:\ with drive A:
# mapped to a folder that is not there (a drive with its door open). The
# box names the drive and the error, a key other than A, R or I is echoed
# after the question, Retry asks again, Abort fails the directory change
# with its message, and the screen is as it was before the box.
# Usage: criticalerror_test.sh BIN_DIR
bin=$(cd "${1:?usage: criticalerror_test.sh BIN_DIR}" && pwd)
. "$(dirname "$0")/session.sh"
need_programs ztmac
session_begin "critical error test"
# box ROW TEXT: the row holds TEXT from column 25 on, after blank cells
# (the pane holds fewer entries); 5 s at most.
pad=$(printf '%25s' '')
on_row() { case "$(row main "$1")" in "$pad$2"*) return 0 ;; esac; return 1; }
box() {
  i=0
  while [ $i -lt 50 ] && ! on_row "$1" "$2"; do sleep 0.1; i=$((i + 1)); done
  on_row "$1" "$2" || { fail "box row $1: got '$(row main "$1")', expected '$2'"; screen main; }
}

hold_pty

mkdir "$work/pc"
: >"$work/pc/notes.txt"
start_window main 80 25 \
  "cd $work/pc && env ZTMAC_COM1=$pty ZTMAC_COM2=/nonexistent ZTMAC_DRIVE_A=$work/nodisk $bin/ztmac; sleep 600"
settle_row main 24 "CMDS: Help Log Tree Copy X-late Wildcopy Group Options View Erase Rename Quit"
settle_row main 23 "  COM1: 57600"
before=$(screen main | sed -n 1,23p)

keys main L
settle_row main 23 "Log to: ."
keys main 'A:\' Enter
box 8 "╒$(double_line 31)╕"
box 9 "│                               │"
box 10 "│ Drive A: Drive not ready      │"
box 11 "│ A)bort R)etry I)gnore         │"
box 12 "│                               │"
box 13 "╘$(double_line 31)╛"
keys main x
box 11 "│ A)bort R)etry I)gnore X       │"
keys main 7
box 11 "│ A)bort R)etry I)gnore 7       │"
keys main r       # the door is still open: asked again
box 11 "│ A)bort R)etry I)gnore         │"
box 10 "│ Drive A: Drive not ready      │"
keys main a
settle_row main 23 " Directory/Folder does not exist. Press any key..."
after=$(screen main | sed -n 1,23p)
[ "$before" = "$after" ] || { fail "the screen under the box was not restored"; screen main; }

session_end
