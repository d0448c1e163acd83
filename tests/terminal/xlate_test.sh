#!/bin/sh
# The translator menu and X-late in a real terminal: ztmac in tmux at 80 x 25
# (COM1 a pseudo-terminal nothing answers), the modules and a CONFIG.ZTM of
# 20 formats on PATH. The menu's moves and scrolling, one line per step;
# then X-late of a WordPerfect 3.0 document with both progress displays and
# the summary line.
# Usage: xlate_test.sh BIN_DIR
set -u
bin=$(cd "${1:?usage: xlate_test.sh BIN_DIR}" && pwd)
. "$(dirname "$0")/session.sh"
need_programs ztmac wp3read txtwrite
session_begin x-late
# The steps build on each other: the first failure ends the test.
stop_on_failure=1
fail_screen=t

# the list line of the menu: columns 24-56 (inside the frame)
list_line() { row t "$1" | sed 's/^ *║//; s/║.*$//; s/ *$//'; }
mark() { list_line "$1" | tr -d ' '; }
down() { n=0; while [ $n -lt "$1" ]; do keys t Down; n=$((n + 1)); done; }

# Formats F00-F17 (no modules), then the two that have modules.
mkdir -p "$work/pc" "$work/bin"
i=0
while [ $i -lt 18 ]; do
  printf 'F%02d\tF%02d\t/I\tF\r\n' $i $i >>"$work/bin/CONFIG.ZTM"
  i=$((i + 1))
done
printf 'WordPerfect 3.0\tWP3\t/I\tWP\r\ntext (plain)\tTXT\t/I\tTXT\r\n' >>"$work/bin/CONFIG.ZTM"
ln -s "$bin/wp3read" "$work/bin/QVLWP3F.EXE"
ln -s "$bin/txtwrite" "$work/bin/QVLTXTT.EXE"
printf 'Dear reader,\nthis is a letter.\n' >"$work/pc/MEMO.WP"

hold_pty
start_ztmac t "$work/pc" PATH="$work/bin:/usr/bin:/bin" ZTMAC_DRIVE_C="$work/pc" ZTMAC_DRIVE_D="$work/bin"
wait_row t 2 'MEMO'
wait_row t 10 'Macintosh not active'
# Keys typed while the start-up still waits on the line are dropped.
n=0
while [ $n -lt 10 ] && ! row t 0 | grep -qF "O P T I O N S"; do keys t O; sleep 0.5; n=$((n + 1)); done

# --- the menu: FROM on F00, TO on F01, 14 lines of 20 -----------------------
wait_row t 0 "O P T I O N S   M E N U"
keys t X
wait_row t 0 "T R A N S L A T O R    M E N U"
expect_row t 1 "                                  ZANTOR Mac"
expect "$(list_line 4)" " FROM ->       F00" "first line"
expect "$(list_line 5)" "               F01       <- TO" "second line"
expect "$(list_line 17)" "               F13" "last line"
expect "$(mark 3)" "" "no mark up at the top"
expect "$(mark 18)" "↓" "mark down"

# TO down to the end: past line 14 the list moves by one line per step.
keys t Right
down 13
wait_row t 17 "<- TO"
expect "$(list_line 17)" "               F14       <- TO" "TO on the first entry past the window"
expect "$(list_line 4)" "               F01" "one line scrolled"
expect "$(mark 3)" "↑" "mark up once scrolled"
down 5
wait_row t 17 "text (plain)"
expect "$(list_line 17)" "          text (plain)   <- TO" "TO on the last entry"
expect "$(list_line 4)" "               F06" "six lines scrolled"
expect "$(mark 18)" "" "no mark down at the end"
# Down at the end moves nothing.
keys t Down
sleep 0.3
expect "$(list_line 17)" "          text (plain)   <- TO" "TO stays on the last entry"

# FROM (back at the top) down to the entry above TO.
keys t Left
wait_row t 4 "F00"
expect "$(list_line 4)" " FROM ->       F00" "the window back at FROM"
down 18
wait_row t 17 "WordPerfect"
expect "$(list_line 17)" " FROM -> WordPerfect 3.0" "FROM above TO"
expect "$(mark 18)" "↓" "TO below the window"

# Help page and back.
keys t H
wait_row t 1 "---- TRANSLATOR SELECTION ----"
expect_row t 3 "     The TRANSLATOR SELECTION menu is used to select the FROM and"
expect_row t 18 "[Esc]          Quits the TRANSLATOR SELECTION menu and returns to the"
keys t Enter
wait_row t 0 "T R A N S L A T O R    M E N U"
expect "$(list_line 17)" " FROM -> WordPerfect 3.0" "help leaves the window as it was"
keys t Escape
wait_row t 0 "O P T I O N S   M E N U"
keys t Q
wait_row t 2 'MEMO'

# --- X-late of MEMO.WP to plain text from the main screen ---------------------
keys t X
wait_row t 23 "Translate WordPerfect 3.0 file MEMO.WP to text (plain) file as   MEMO.TXT"
keys t Enter
wait_row t 9 "File(s) Translated."
dots=$(printf '%51s' '' | tr ' ' .)
expect_row t 1 "Translating from WordPerfect 3.0 file -> MEMO.WP"
expect_row t 2 ">$dots<"
expect_row t 3 "0%           25%          50%          75%        100%"
expect_row t 4 "Translating to text (plain) file -> MEMO.TXT"
expect_row t 5 ">$dots<"
expect_row t 9 "1 File(s) Translated. Press any key to continue..."
expect_row t 24 "                         Press <ESC> to Abort."
keys t Space
wait_row t 2 'MEMO    .TXT'
[ "$(tr -d '\r' <"$work/pc/MEMO.TXT")" = "$(printf 'Dear reader,\nthis is a letter.')" ] ||
  fail "MEMO.TXT: $(cat "$work/pc/MEMO.TXT")"
[ -e "$work/pc/QVL99INT.TMP" ] && fail "the intermediate file stayed"

session_end
