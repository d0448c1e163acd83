#!/bin/sh
# The Options menu and the help screens in a real terminal: ztmac (a copy in
# a temporary folder, found along PATH by Save) in tmux at 80 x 25 against
# macpartner. The menu's rows and attributes; a new sort order re-sorts both
# panes on leaving; Save, quit and start again with the saved options;
# Restore; the primary, Options and Group help pages.
# Usage: options_test.sh BIN_DIR
set -u
bin=$(cd "${1:?usage: options_test.sh BIN_DIR}" && pwd)
. "$(dirname "$0")/session.sh"
need_programs ztmac macpartner
session_begin options
# The steps build on each other: the first failure ends the test.
stop_on_failure=1
fail_screen=t

# names pc|mac FIRST LAST: the names of that pane's rows, blank-separated;
# pc_names / mac_names FIRST LAST the same.
names() {
  _r=$2
  while [ "$_r" -le "$3" ]; do
    "${1}_cell" t "$_r" | cut -c2-13 | tr -s ' ' | sed 's/ $//'
    _r=$((_r + 1))
  done | tr '\n' '|'
}
pc_names() { names pc "$@"; }
mac_names() { names mac "$@"; }

# The PC folder with three files of three sizes, the program in its own
# folder on PATH; a Macintosh volume with three files.
mkdir -p "$work/c/work" "$work/c/prog" "$work/mac/Disk"
cp "$bin/ztmac" "$work/c/prog/ztmac"
chmod 0751 "$work/c/prog/ztmac"
touch -d '2001-02-03 04:05:06' "$work/c/prog/ztmac"
head -c 10 /dev/zero >"$work/c/work/A.DOC"
head -c 300 /dev/zero >"$work/c/work/B.TXT"
head -c 50 /dev/zero >"$work/c/work/C.BAT"
head -c 10 /dev/zero >"$work/mac/Disk/alpha"
head -c 300 /dev/zero >"$work/mac/Disk/beta"
head -c 50 /dev/zero >"$work/mac/Disk/gamma"

start_partner "$work/mac"
# Save writes the options into the program found along PATH.
ztmac_command=ztmac

start_options() {
  if [ "${1:-}" = again ]; then on_server kill-server 2>/dev/null; sleep 0.3; fi
  start_ztmac t "$work/c/work" PATH="$work/c/prog:/usr/bin:/bin"
  wait_row t 22 'C:\WORK'
  # The partner keeps its folder from one start to the next.
  if [ "${1:-}" = again ]; then wait_row t 22 'Disk '; wait_row t 23 'COM1'; return; fi
  wait_row t 2 'Disk'
  # Into the volume, then back to the PC pane.
  keys t Right
  mkey t L "Log to: Disk"
  keys t Enter
  wait_row t 22 'Disk '
  wait_row t 6 'gamma'
  keys t Left
  wait_row t 23 'COM1'
}

start_options
expect "$(pc_names 4 6)" "A .DOC|B .TXT|C .BAT|" "PC pane by name"
expect "$(mac_names 4 6)" "alpha|beta|gamma|" "Macintosh pane by name"

# 1. The menu, row by row, and its attributes.
keys t O
wait_row t 0 "O P T I O N S   M E N U"
cat >"$work/menu" <<'ROWS'
                            O P T I O N S   M E N U
                                  ZANTOR Mac
╔═════════ Copy Options ════════════════╦═════ Communications Parameters ══════╗
║                                       ║                                      ║
║ Creator:  None  MacWrite  MS-Word     ║ Baud: 57600 38400 19200  9600        ║
║   Word Perfect  Excel  PageMaker 2.0  ║                                      ║
║                                       ║ Communications Port:    1   2        ║
║ Transfer Method:   Text    MacBinary  ║                                      ║
║                                       ║                                      ║
║ Convert International Chars:  No  Yes ╠═════ Monochrome and Color Display ═══╣
║ Convert CR/LF:                No  Yes ║                                      ║
║ Convert Files to ASCII:       No  Yes ║ Remove Snow:      No  Yes            ║
║ Copy Newer Files Only:        No  Yes ║                                      ║
║ Confirm before Overwriting:   No  Yes ║ LoLight Color:    7 6 5 4 3 2 1 0    ║
║                                       ║  (displays)       █ █ █ █ █ █ █ █    ║
║ Copy Date Range:  =  >  <  >= <= <>   ║                                      ║
║ Copy Date:  mm/dd/yy                  ║ HiLight Color:    7 6 5 4 3 2 1 0    ║
║                                       ║  (displays)       █ █ █ █ █ █ █ █    ║
╠═════ Directory Options ═══════════════╣                                      ║
║                                       ║ BackGnd Color:    0 1 2 3 4 5 6 7    ║
║ Sort By:     Name .Ext Size Date None ║  (displays)       █ █ █ █ █ █ █ █    ║
║                                       ║                                      ║
╚═══════════════════════════════════════╩══════════════════════════════════════╝

CMDS: Help X-lators Save Restore Quit
ROWS
screen t | sed 's/ *$//' >"$work/shown"
diff "$work/menu" "$work/shown" >"$work/diff" || { fail "the Options screen"; cat "$work/diff"; }
# The current field's label and every chosen item black on white; the
# other labels bright; the command word under the cursor reversed.
has_colours t 4 '[30m~[47mCreator:' "current label not reversed"
has_colours t 4 '[30m~[47m None ~' "chosen creator not reversed"
has_colours t 4 '[97mBaud:' "Baud label not bright"
has_colours t 4 '[30m~[47m57600~' "chosen baud not reversed"
has_colours t 7 '[97mTransfer Method:' "Transfer Method label not bright"
has_colours t 7 '[30m~[47m  Text   ~' "chosen method not reversed"
has_colours t 13 '[30m~[47m7~' "chosen LoLight not reversed"
has_colours t 14 '(displays)       █ ~[33m█ ~[35m█' "LoLight samples"
has_colours t 24 '[30m~[47mHelp~' "Help not the command under the cursor"
keys t Down
sleep 0.3
has_colours t 4 '[97mCreator:' "Creator label not back to bright after Down"
has_colours t 7 '[30m~[47mTransfer Method:' "Down did not reverse the next label"

# 2. A new sort order re-sorts both panes when the menu is left.
i=0
while [ $i -lt 8 ]; do keys t Down; i=$((i + 1)); done
keys t Right Right
sleep 0.3
has_colours t 20 '[30m~[47mSort By:' "Sort By not the current field"
has_colours t 20 '[30m~[47mSize~' "Size not chosen"
keys t q
wait_row t 22 'C:\WORK'
wait_row t 23 'COM1'
expect "$(pc_names 4 6)" "A .DOC|C .BAT|B .TXT|" "PC pane by size"
expect "$(mac_names 4 6)" "alpha|gamma|beta|" "Macintosh pane by size"
expect "$(row t 23)" "  COM1: 57600" "the sort order is no reminder"

# 3. Options changed and saved; the program file keeps its size, mode and
#    date; quit and start again: the options hold.
keys t O
wait_row t 0 "O P T I O N S"
keys t Right Down Right Down Down y Down Down Down y Down Right Right Right Down
text t "051288"
keys t Down Down Right Right
sleep 0.3
keys t S
wait_row t 23 "Ok to save settings?  (Y/N) N"
keys t y
wait_row t 24 "CMDS: Help X-lators Save"
sleep 0.5
expect "$(row t 23)" "" "message line after Save"
expect "$(row t 16)" "║ Copy Date:  05/12/88                  ║ HiLight Color:    7 6 5 4 3 2 1 0    ║" \
  "Copy Date row after Save"
keys t Escape
wait_row t 23 "MacWrite"
expect "$(row t 23)" "  MacWrite >= 05/12/88 MCO COM1: 19200" "message line after leaving"
expect "$(stat -c '%s %a %Y' "$work/c/prog/ztmac")" \
  "$(stat -c %s "$bin/ztmac") 751 $(date -d '2001-02-03 04:05:06' +%s)" "the saved program's size, mode, date"
changed=$(cmp -l "$bin/ztmac" "$work/c/prog/ztmac" | wc -l)
[ "$changed" -ge 1 ] && [ "$changed" -le 36 ] || fail "$changed bytes of the program changed"
keys t q
wait_row t 23 "Ok to quit?"
keys t y
sleep 0.5
start_options again
expect "$(row t 23)" "  MacWrite >= 05/12/88 MCO COM1: 19200" "message line after the new start"
expect "$(pc_names 4 6)" "A .DOC|C .BAT|B .TXT|" "PC pane by size after the new start"

# 4. Restore, then Q: the factory values on the message line and in the
#    sort order.
keys t O
wait_row t 0 "O P T I O N S"
keys t R
wait_row t 23 "Ok to restore default settings?  (Y/N) N"
keys t y
sleep 0.3
expect "$(row t 16)" "║ Copy Date:  mm/dd/yy                  ║ HiLight Color:    7 6 5 4 3 2 1 0    ║" \
  "Copy Date row after Restore"
has_colours t 4 '[30m~[47m None ~' "Restore did not choose None"
keys t q
wait_row t 23 "COM1: 57600"
expect "$(row t 23)" "  COM1: 57600" "message line after Restore"
expect "$(pc_names 4 6)" "A .DOC|B .TXT|C .BAT|" "PC pane by name after Restore"

# 5. The primary help: Esc at the first page-end leaves; any key pages on to
#    the end, where any key leaves.
keys t H
wait_row t 1 "---- PRIMARY COMMANDS ----"
expect "$(row t 3)" "Help      Displays this help menu." "first item"
expect "$(row t 24)" "          Press any key to continue, [Esc] to abort..." "page-end prompt"
keys t Escape
wait_row t 0 "ZANTOR Mac  V("
wait_row t 23 "COM1: 57600"
row t 2 | grep -qF '.' || fail "the PC pane was not redrawn"
keys t H
wait_row t 1 "---- PRIMARY COMMANDS ----"
keys t x
wait_row t 1 "---- PRIMARY COMMANDS (continued)----"
expect "$(row t 22)" "Quit           Quits ZANTOR Mac after you press [Y]." "page 2 last item"
keys t Space
wait_row t 1 "---- OTHER KEYS ----"
expect "$(row t 9)" "[Ctrl]-[Home]  Moves bar cursor to first entry in current directory/folder." "page 3"
keys t Enter
wait_row t 1 "---- REMINDERS IN MESSAGE LINE ----"
expect "$(row t 8)" "          MacWrite  <  12/05/87  MICANO COM1: 57600" "the example line"
expect "$(row t 20)" "              └─Creator set to MacWrite" "the first callout"
expect "$(row t 10)" "              │     │     │      ││││││ │     └─Baud set at 57600" "the last callout"
expect "$(row t 24)" "          Press any key to exit this menu" "the exit prompt"
keys t Escape
wait_row t 0 "ZANTOR Mac  V("
wait_row t 24 "CMDS: Help Log"

# 6. The Options help: Esc at the second page returns to the menu.
keys t O
wait_row t 0 "O P T I O N S"
keys t H
wait_row t 1 "---- COPY OPTIONS ----"
expect "$(row t 12 | cut -c1-15)$(row t 13 | cut -c1-15)$(row t 14 | cut -c1-15)" \
  "Convert         International  Characters    " "a label over three rows"
keys t x
wait_row t 1 "---- COPY OPTIONS (continued)----"
expect "$(row t 16)" "                 <  before date       <> on any date but that specified" "the operators"
keys t Escape
wait_row t 0 "O P T I O N S   M E N U"
wait_row t 24 "CMDS: Help X-lators Save Restore Quit"
expect "$(row t 20)" "║ Sort By:     Name .Ext Size Date None ║  (displays)       █ █ █ █ █ █ █ █    ║" \
  "the menu redrawn"
keys t Escape
wait_row t 23 "COM1"

# 7. The Group help: one page, then the main screen with the group bar.
keys t G
wait_row t 24 "CMDS: Help Copy X-late"
keys t F1
wait_row t 1 "---- GROUP OPTIONS ----"
expect "$(row t 21)" "Quit           Quits the Group command." "the Group page"
# The Copy line says what Confirm before Overwriting does, on or off.
expect "$(row t 5 | sed 's/ *$//')" "               an existing file is replaced as the Copy options say (Confirm" \
  "the Group page's Copy line"
screen t | grep -q "without a" && fail "the Group page promises copies without a question"
keys t x
wait_row t 0 "ZANTOR Mac  V("
wait_row t 24 "CMDS: Help Copy X-late Erase"
keys t Escape
wait_row t 24 "CMDS: Help Log"

session_end
