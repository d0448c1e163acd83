#!/bin/sh
# The Macintosh pane after the partner restarts between two link checks:
# the new partner answers at the volume level while the pane still lists
# the folder. Erase (and every other command on the pane) reads the pane
# again and says so instead of acting; the command bar offers what the
# pane shows (Erase in a folder, Eject at the volume level).
# Usage: stalepane_test.sh BIN_DIR
set -u
bin=$(cd "${1:?usage: stalepane_test.sh BIN_DIR}" && pwd)
. "$(dirname "$0")/session.sh"
need_programs ztmac macpartner
session_begin "stale pane"
stop_on_failure=1
fail_screen=t

mkdir -p "$work/c/work" "$work/mac/Disk/Docs"
echo note >"$work/mac/Disk/Docs/note 561"
start_partner "$work/mac"
start_ztmac t "$work/c/work"
wait_for t 'C:\WORK'
wait_row t 2 " Disk"

# Into Disk:Docs, the bar on "note 561".
keys t Right
mkey t l "Log to:"
keys t Enter
wait_row t 4 "Docs"
mkey t Down '::'
mkey t Down 'Docs'
mkey t l "Log to:"
keys t Enter
wait_row t 4 "note 561"
mkey t Down '::'
mkey t Down 'note 561'
row t 24 | grep -q "Erase" || fail "the command bar does not offer Erase in a folder"

# A new partner takes COM1 over, then the old one ends: no probe finds the
# line without a partner, so the pane is not listed again by itself.
old=$partner
"$bin/macpartner" --root "$work/mac" --pty >"$work/partner2.pty" 2>>"$work/partner.log" &
partner=$!
wait_file "$work/partner2.pty"
ln -sfn "$(head -n 1 "$work/partner2.pty")" "$partner_link"
kill "$old"
wait "$old" 2>/dev/null
sleep 4  # a probe or more meets the new partner
mac_cell t 4 | grep -q "note 561" || fail "the pane was read again by itself"
row t 24 | grep -q "Erase" || fail "the command bar stopped offering Erase"

mkey t e "The Macintosh folder has changed. Pane read again."
row t 23 | grep -q "Ok to" && fail "the stale pane asked to act"
mac_cell t 2 | grep -q "Disk" || fail "the pane does not list the volumes"
screen t | grep -q "note 561" && fail "the pane still lists the old folder"
[ -f "$work/mac/Disk/Docs/note 561" ] || fail "note 561 is gone"
keys t Space
wait_row t 24 "Eject"

# Now current: E asks its question about the volume under the bar.
mkey t e "Ok to Eject"
keys t n
sleep 0.3
[ -d "$work/mac/Disk" ] || fail "the volume went"

mkey t q "Ok to quit?"
keys t y
session_end
