#!/bin/sh
# A translator module run alone in a terminal (tmux, 80 x 25): with "/B" it
# asks the terminal where the cursor is and draws its progress bar below it,
# scrolling by five lines when the cursor is low; without "/B" the bar stands
# at its fixed row; with "/N", or without a terminal, nothing is drawn.
# Usage: moduleprogress_test.sh BIN_DIR
bin=$(cd "${1:?usage: moduleprogress_test.sh BIN_DIR}" && pwd)
. "$(dirname "$0")/session.sh"
need_programs wp3read
session_begin "module progress test"

dots=$(printf '%51s' '' | tr ' ' .)
bar=">$dots<"
pad() { printf '%*s%s' "$1" '' "$2"; }
# scale K C1 C2 C3 C4: "0%" at column K, then 25% ... 100% at those columns
scale() {
  printf '%*s0%%%*s25%%%*s50%%%*s75%%%*s100%%' "$1" '' $(($2 - $1 - 2)) '' \
    $(($3 - $2 - 3)) '' $(($4 - $3 - 3)) '' $(($5 - $4 - 3)) ''
}

# A small WordPerfect document: plain text is a document of that format.
printf 'Dear reader,\r\nthis is a letter.\r\n' >"$work/LETTER.WP"

start() {  # start NAME: a shell in a fresh 80 x 25 window, prompt "$ "
  start_window "$1" 80 25 "env -u ZTMAC_VIDEO_FD PS1='$ ' sh"
  keys "$1" "clear" Enter
  wait_for "$1" '$'
}
module() {  # module NAME ARGS: runs wp3read, then prints its exit code
  keys "$1" "$bin/wp3read $2; echo EXIT=\$?" Enter
  wait_exit "$1"
}

# --- "/B" with the cursor high on the screen: the bar right below it ---------
start high
module high "LETTER.WP /B /O"
expect_row high 2 "$bar"
expect_row high 3 "$(scale 0 13 26 39 50)"
expect_row high 4 "EXIT=0"
[ -s "$work/QVL99INT.TMP" ] || fail "no intermediate file"

# --- "/B" with the cursor on row 23: rows 1-23 up by five, the bar on row 20
start low
keys low "i=0; while [ \$i -lt 21 ]; do echo line\$i; i=\$((i+1)); done" Enter
wait_for low "line20"
module low "LETTER.WP /B /O"
expect_row low 0 '$ i=0; while [ $i -lt 21 ]; do echo line$i; i=$((i+1)); done'
expect_row low 1 "line5"
expect_row low 16 "line20"
expect_row low 20 "$bar"
expect_row low 21 "$(scale 0 13 26 39 50)"
expect_row low 22 "EXIT=0"

# --- without "/B": the reader's fixed row 10, columns 16 to 68 --------------
start fixed
module fixed "LETTER.WP /O /V"
expect_row fixed 10 "$(pad 16 "$bar")"
expect_row fixed 11 "$(scale 16 28 40 53 66)"

# --- "/N", and no terminal: nothing drawn -------------------------------------
start none
module none "LETTER.WP /B /N"
screen none | grep -qF '>.' && fail "/N drew a bar"
# (a marker of its own: the screen may still show the EXIT= of the run before)
keys none "clear; $bin/wp3read LETTER.WP /B /O >out.txt; echo PIPED=\$?" Enter
wait_for none "PIPED=0"
screen none | grep -qF '>.' && fail "a bar without a terminal"
[ -s "$work/out.txt" ] && fail "output without a terminal: $(cat "$work/out.txt")"

session_end
