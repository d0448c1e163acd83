#!/bin/sh
# The translator menu and X-late in a real terminal: ztmac in tmux at 80 x 25
# (COM1 a pseudo-terminal nothing answers), the modules and a CONFIG.ZTM of
# 20 formats on PATH. The menu's moves and scrolling, one line per step;
# then X-late of a WordPerfect 3.0 document with both progress displays and
# the summary line.
# Usage: xlate_test.sh BIN_DIR
set -u
bin=$(cd "${1:?usage: xlate_test.sh BIN_DIR}" && pwd)
for p in ztmac wp3read txtwrite; do
  [ -x "$bin/$p" ] || { echo "FAIL: $bin/$p not built"; exit 1; }
done
export LC_ALL=C.UTF-8
sock=ztmac_xlate_$$
work=$(mktemp -d)
failures=0
holder=""
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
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
expect_row() {  # expect_row ROW TEXT (trailing blanks ignored)
  got=$(row t "$1" | sed 's/ *$//')
  [ "$got" = "$2" ] || fail "row $1: got '$got', expected '$2'"
}
# the list line of the menu: columns 24-56 (inside the frame)
list_line() { row t "$1" | sed 's/^ *║//; s/║.*$//; s/ *$//'; }
expect() { [ "$1" = "$2" ] || fail "$3: got '$1', expected '$2'"; }
mark() { list_line "$1" | tr -d ' '; }
down() { n=0; while [ $n -lt "$1" ]; do keys Down; n=$((n + 1)); done; }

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
tmux -L "$sock" -f /dev/null new-session -d -s t -x 80 -y 25 \
  "cd '$work/pc' && PATH='$work/bin:/usr/bin:/bin' ZTMAC_DRIVE_C='$work/pc' ZTMAC_DRIVE_D='$work/bin' ZTMAC_COM1='$pty' ZTMAC_COM2=/nonexistent '$bin/ztmac'; sleep 30"
wait_row 2 'MEMO'
wait_row 10 'Macintosh not active'
# Keys typed while the start-up still waits on the line are dropped.
n=0
while [ $n -lt 10 ] && ! row t 0 | grep -qF "O P T I O N S"; do keys O; sleep 0.5; n=$((n + 1)); done

# --- the menu: FROM on F00, TO on F01, 14 lines of 20 -----------------------
wait_row 0 "O P T I O N S   M E N U"
keys X
wait_row 0 "T R A N S L A T O R    M E N U"
expect_row 1 "                                  ZANTOR Mac"
expect "$(list_line 4)" " FROM ->       F00" "first line"
expect "$(list_line 5)" "               F01       <- TO" "second line"
expect "$(list_line 17)" "               F13" "last line"
expect "$(mark 3)" "" "no mark up at the top"
expect "$(mark 18)" "↓" "mark down"
check

# TO down to the end: past line 14 the list moves by one line per step.
keys Right
down 13
wait_row 17 "<- TO"
expect "$(list_line 17)" "               F14       <- TO" "TO on the first entry past the window"
expect "$(list_line 4)" "               F01" "one line scrolled"
expect "$(mark 3)" "↑" "mark up once scrolled"
down 5
wait_row 17 "text (plain)"
expect "$(list_line 17)" "          text (plain)   <- TO" "TO on the last entry"
expect "$(list_line 4)" "               F06" "six lines scrolled"
expect "$(mark 18)" "" "no mark down at the end"
# Down at the end moves nothing.
keys Down
sleep 0.3
expect "$(list_line 17)" "          text (plain)   <- TO" "TO stays on the last entry"
check

# FROM (back at the top) down to the entry above TO.
keys Left
wait_row 4 "F00"
expect "$(list_line 4)" " FROM ->       F00" "the window back at FROM"
down 18
wait_row 17 "WordPerfect"
expect "$(list_line 17)" " FROM -> WordPerfect 3.0" "FROM above TO"
expect "$(mark 18)" "↓" "TO below the window"
check

# Help page and back.
keys H
wait_row 1 "---- TRANSLATOR SELECTION ----"
expect_row 3 "     The TRANSLATOR SELECTION menu is used to select the FROM and"
expect_row 18 "[Esc]          Quits the TRANSLATOR SELECTION menu and returns to the"
keys Enter
wait_row 0 "T R A N S L A T O R    M E N U"
expect "$(list_line 17)" " FROM -> WordPerfect 3.0" "help leaves the window as it was"
keys Escape
wait_row 0 "O P T I O N S   M E N U"
keys Q
wait_row 2 'MEMO'
check

# --- X-late of MEMO.WP to plain text from the main screen ---------------------
keys X
wait_row 23 "Translate WordPerfect 3.0 file MEMO.WP to text (plain) file as   MEMO.TXT"
keys Enter
wait_row 9 "File(s) Translated."
dots=$(printf '%51s' '' | tr ' ' .)
expect_row 1 "Translating from WordPerfect 3.0 file -> MEMO.WP"
expect_row 2 ">$dots<"
expect_row 3 "0%           25%          50%          75%        100%"
expect_row 4 "Translating to text (plain) file -> MEMO.TXT"
expect_row 5 ">$dots<"
expect_row 9 "1 File(s) Translated. Press any key to continue..."
expect_row 24 "                         Press <ESC> to Abort."
keys Space
wait_row 2 'MEMO    .TXT'
[ "$(tr -d '\r' <"$work/pc/MEMO.TXT")" = "$(printf 'Dear reader,\nthis is a letter.')" ] ||
  fail "MEMO.TXT: $(cat "$work/pc/MEMO.TXT")"
[ -e "$work/pc/QVL99INT.TMP" ] && fail "the intermediate file stayed"
check

[ $failures = 0 ] && echo "x-late ok"
exit $failures
