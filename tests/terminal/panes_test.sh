#!/bin/sh
# The two panes in a real terminal: ztmac in tmux (80 x 25) against
# macpartner on temporary folders. $1 is the folder of the programs.
set -u
bin=$(cd "${1:?usage: panes_test.sh BIN_DIR}" && pwd)
. "$(dirname "$0")/session.sh"
need_programs ztmac macpartner
# Each step builds on the one before: the first failure ends the test.
stop_on_failure=1
fail_screen=t
session_begin "panes terminal test"
mkeys() { for k in "$@"; do keys t "$k"; sleep 0.3; done; }
# pc_is ROW NAME SIZE: the tag, name and size columns of a PC pane row.
pc_is() {
  want=$(printf ' %-12s%8s' "$2" "$3")
  [ "$(pc_cell t "$1" | cut -c1-21)" = "$want" ] || fail "PC row $1 is not '$want'"
}
# mac_is ROW NAME SIZE: the same for a Macintosh pane row.
mac_is() {
  want=$(printf ' %-12s%8s' "$2" "$3")
  [ "$(mac_cell t "$1" | cut -c1-21)" = "$want" ] || fail "Macintosh row $1 is not '$want'"
}

# Drive C: a temporary root with the PC folder WORK and a folder of 23 files
# (25 entries with . and ..).
mkdir -p "$work/c/work/many" "$work/c/work/SUB"
echo root >"$work/c/ROOT.TXT"
echo hello >"$work/c/work/README.TXT"
echo '@echo off' >"$work/c/work/AUTOEXEC.BAT"
i=1
while [ $i -le 23 ]; do
  echo $i >"$work/c/work/many/F$(printf %02d $i).TXT"
  i=$((i + 1))
done

# The Macintosh side: two volumes, folders, a name longer than 12.
mkdir -p "$work/mac/Archive" "$work/mac/Disk One/Letters"
printf 'Dear Sir\r' >"$work/mac/Disk One/Letters/To the bank"
printf 'notes\r' >"$work/mac/Disk One/A very long Macintosh name"
printf 'x' >"$work/mac/Disk One/Short"

start_partner "$work/mac"
start_ztmac t "$work/c/work"

# 1. Both panes listed after start-up: the PC directories first, files in
#    the 8.3 column form; the Macintosh volumes.
wait_for t "MS-DOS Drive"
wait_row t 22 'C:\WORK'
pc_is 2 . '<DIR>'
pc_is 3 .. '<DIR>'
pc_is 4 MANY '<DIR>'
pc_is 5 SUB '<DIR>'
pc_is 6 AUTOEXEC.BAT 10
pc_is 7 'README  .TXT' 6
pc_cell t 7 | grep -q ' [01][0-9]-[0-3][0-9]-[0-9][0-9] [ 1][0-9]:[0-5][0-9][ap]$' || fail "README.TXT date and time"
wait_row t 2 "Archive"
mac_is 2 Archive '<VOL>'
mac_is 3 'Disk One' '<VOL>'

# 2. L offers the directory under the bar; Enter logs there.
keys t Down Down Down L
wait_row t 23 "Log to: SUB"
keys t Escape
keys t Up L
wait_row t 23 "Log to: MANY"
keys t Escape
sleep 0.3
row t 22 | grep -qF 'C:\WORK ' || fail "Esc changed the directory"
keys t L Enter
wait_row t 22 'C:\WORK\MANY'

# 3. A pane of 25 entries: the bar scrolls the window by one line at the
#    edges; Ctrl-End redraws with the last entry on the last row.
pc_cell t 2 | grep -q '^ \.  ' || fail ". not first"
pc_cell t 21 | grep -q '^ F18 ' || fail "row 21 is not F18"
i=0
while [ $i -lt 19 ]; do keys t Down; i=$((i + 1)); done
sleep 0.5
pc_cell t 2 | grep -q '^ \.  ' || fail "the window moved before the bar left it"
keys t Down
wait_row t 21 ' F19 '
pc_cell t 2 | grep -q '^ \.\. ' || fail "Down at the last row did not scroll by one line"
pc_cell t 20 | grep -q '^ F18 ' || fail "row 20 is not F18 after the scroll"
keys t Home Up
wait_row t 2 ' .  '
pc_cell t 3 | grep -q '^ \.\. ' || fail "Up at the first row did not scroll by one line"
keys t C-End
wait_row t 21 ' F23 '
pc_cell t 2 | grep -q '^ F04 ' || fail "Ctrl-End did not put the last entry on the last row"
# PgUp from the last entry stops on the first shown row without scrolling;
# the next PgUp scrolls line by line to the top. End then Down scrolls one.
keys t PgUp
sleep 0.3
pc_cell t 2 | grep -q '^ F04 ' || fail "PgUp within the window scrolled"
keys t PgUp
wait_row t 2 ' .  '
pc_cell t 21 | grep -q '^ F18 ' || fail "PgUp to the top did not show the first window"
keys t End Down
wait_row t 2 ' ..  '
keys t C-Home
wait_row t 2 ' .  '
keys t PgDn
sleep 0.3
pc_cell t 2 | grep -q '^ \.  ' || fail "PgDn within the window scrolled"
keys t PgDn
wait_row t 2 ' F04 '

# 4. Log "." goes to the root of the drive; "H:" is refused.
keys t L
text t "."
keys t Enter
wait_row t 22 ' C:\ '
pc_is 2 WORK '<DIR>'
pc_is 3 'ROOT    .TXT' 5
keys t L
text t "h:"
keys t Enter
wait_row t 23 "Directory/Folder does not exist."
keys t Space
wait_row t 23 "COM1"
row t 22 | grep -qF ' C:\ ' || fail "the refused drive changed the directory"
pc_cell t 2 | grep -q '^ WORK ' || fail "the refused drive changed the list"

# 5. Right, Down, L and Enter enter a volume: ":" and "::" come first.
mkey t Right "Archive"
mkey t Down "Disk One"
mkey t L "Log to: Disk One"
keys t Enter
wait_row t 22 '═ Disk One ═'
mac_cell t 2 | grep -q '^ :              <VOL> 00-00-80 12:00a$' || fail "no volume-level entry"
mac_cell t 3 | grep -q '^ ::           <FOLDR> 00-00-80 12:00a$' || fail "no parent entry"
mac_is 4 Letters '<FOLDR>'
mac_is 5 'A very long' 6
mac_is 6 Short 1

# 6. A folder that does not exist is refused; the pane stays where the
#    partner is.
mkey t L "Log to: :"
text t "Nope"
keys t Enter
wait_row t 23 "Directory/Folder does not exist."
keys t Space
wait_row t 23 "COM1"
row t 22 | grep -qF '═ Disk One ═' || fail "the refused folder changed the Macintosh path"
mac_is 4 Letters '<FOLDR>'

# 7. The message line shows the whole long name under the bar.
mkey t Down '::'
mkey t Down 'Letters'
mkey t Down 'A very long Macintosh name'
row t 23 | grep -q 'A very long Macintosh name *$' || fail "long name not at the end of the message line"

# 8. The Macintosh pane follows the partner: stopped, the pane empties and
#    shows the link lines; L does nothing; started again, the volumes are
#    back.
stop_partner
wait_row t 9 "Attempting link to Macintosh...." 80
wait_row t 10 "Macintosh not active...."
mac_cell t 4 | grep -q '^ *$' || fail "the pane was not blanked"
mkeys L
row t 23 | grep -q "Log to" && fail "Log ran on the Macintosh pane without a link"
start_partner "$work/mac"
wait_row t 2 "Archive" 80
mac_is 3 'Disk One' '<VOL>'
row t 9 | grep -q "Attempting" && fail "the link lines stayed"

mkey t q "Ok to quit?"
keys t y
session_end
